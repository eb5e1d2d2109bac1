// The files panel's loader on a folder of 200 images (256 x 256 PNG pictures, each different):
// the first visit hashes, decodes, shrinks and caches every one; a later visit hashes each
// file and reads its 64 x 64 JPEG from the cache. Timed from the loader's start until the
// last thumbnail is handed over.
#include "files/FolderLoader.hpp"

#include <SFML/Graphics/Image.hpp>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path& Root() {
    static const fs::path root = [] {
        const fs::path r = fs::temp_directory_path() / ("rux-bench-thumbnails-" + std::to_string(::getpid()));
        fs::remove_all(r);
        fs::create_directories(r / "images");
        for (unsigned i = 0; i < 200; ++i) {
            sf::Image image;
            image.create(256, 256);
            for (unsigned y = 0; y < 256; ++y)
                for (unsigned x = 0; x < 256; ++x)
                    image.setPixel(x, y, sf::Color(static_cast<sf::Uint8>(x + i), static_cast<sf::Uint8>(y * i),
                                                   static_cast<sf::Uint8>((x ^ y) + i)));
            image.saveToFile((r / "images" / ("image" + std::to_string(i) + ".png")).string());
        }
        return r;
    }();
    return root;
}

std::size_t Visit(const fs::path& cache) {
    rux::FolderLoader loader({Root() / "images", true, cache, 4096});
    std::size_t thumbnails = 0;
    while (!loader.drained()) {
        loader.TakeEntries();
        thumbnails += loader.TakeThumbnails().size();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return thumbnails;
}

void BM_ThumbnailsFirstVisit(benchmark::State& state) {
    const fs::path cache = Root() / "first-cache";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(cache);
        state.ResumeTiming();
        if (Visit(cache) != 200)
            state.SkipWithError("missing thumbnails");
    }
}
BENCHMARK(BM_ThumbnailsFirstVisit)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ThumbnailsCachedVisit(benchmark::State& state) {
    const fs::path cache = Root() / "cache";
    Visit(cache);
    for (auto _ : state)
        if (Visit(cache) != 200)
            state.SkipWithError("missing thumbnails");
}
BENCHMARK(BM_ThumbnailsCachedVisit)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

struct Cleanup {
    ~Cleanup() {
        std::error_code ec;
        fs::remove_all(fs::temp_directory_path() / ("rux-bench-thumbnails-" + std::to_string(::getpid())), ec);
    }
} g_cleanup;

} // namespace
