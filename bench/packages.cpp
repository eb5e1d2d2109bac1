// Package throughput: a 64 MB project (eight 8 MB files of random bytes, a level and a side
// file) packed into one file and unpacked into another project, both through a temporary file
// and a rename with a sync, as the editor and `rux-level pack/unpack` do. Reported as bytes
// per second of project data.
#include "package/PackageReader.hpp"
#include "package/PackageSelection.hpp"
#include "package/PackageWriter.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each chunk file holds 8u << 20 = 8,388,608 bytes, so the eight chunks make 64 MiB. The level and
// side file add 4,096 + 64 bytes.
constexpr std::size_t c_fileBytes = 8u << 20;
constexpr int c_files = 8;

// Builds the fixture on the first call only, through the static's initialiser. The folder name
// carries the process id, so concurrent runs keep apart. Whatever a run of the same pid left
// behind is removed first.
const fs::path& Root() {
    static const fs::path root = [] {
        const fs::path r = fs::temp_directory_path() / ("rux-bench-packages-" + std::to_string(::getpid()));
        fs::remove_all(r);
        fs::create_directories(r / "L" / "Big" / "data");
        // The fixed seed gives the same chunk contents on every run. Each 32-bit draw is cut to
        // its low byte by the cast.
        std::mt19937 random(1);
        std::string bytes(c_fileBytes, '\0');
        for (int f = 0; f < c_files; ++f) {
            for (char& c : bytes)
                c = static_cast<char>(random());
            // The temporary stream is flushed and closed at the end of the statement, so each
            // chunk is complete before the next one is generated.
            std::ofstream(r / "L" / "Big" / "data" / ("chunk" + std::to_string(f) + ".bin"), std::ios::binary) << bytes;
        }
        std::ofstream(r / "L" / "Big.rux", std::ios::binary) << std::string(4096, 'r');
        std::ofstream(r / "L" / "Big.led", std::ios::binary) << std::string(64, 's');
        return r;
    }();
    return root;
}

// Builds a fresh selection for the project, marks the whole folder selected and returns the
// resulting file list. Both benchmarks call it outside their timed loops.
std::vector<fs::path> AllFiles(const fs::path& project) {
    rux::PackageStorage storage;
    rux::PrepareSaveSelection(storage, project);
    rux::SetFolderSelected(storage, project, true, true);
    return rux::SelectedFiles(storage);
}

void BM_Pack64MB(benchmark::State& state) {
    const fs::path project = Root() / "L" / "Big";
    const auto files = AllFiles(project);
    for (auto _ : state) {
        // Every iteration writes over the same big.rpk.
        const rux::PackReport report = rux::WritePackage(Root() / "big.rpk", files, project);
        if (!report.created)
            state.SkipWithError(report.error.c_str());
    }
    // Throughput is the size of the last package written times the iteration count. For example, 5
    // iterations of a file of about 64 MiB count about 320 MiB.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(Root() / "big.rpk")));
}
BENCHMARK(BM_Pack64MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_Unpack64MB(benchmark::State& state) {
    const fs::path package = Root() / "big.rpk";
    // Reuses the package BM_Pack64MB left behind, or writes one here before timing starts.
    if (!fs::exists(package))
        rux::WritePackage(package, AllFiles(Root() / "L" / "Big"), Root() / "L" / "Big");
    for (auto _ : state) {
        // Every iteration unpacks into the same Copy folder.
        const rux::UnpackReport report = rux::UnpackPackage(package, Root() / "L" / "Copy");
        if (!report.ok())
            state.SkipWithError("unpacking failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(package)));
}
BENCHMARK(BM_Unpack64MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Its destructor runs at static destruction after main. It recomputes the path rather than calling
// Root(), so exit never builds the fixture. The error_code overload keeps a failed removal from
// throwing.
struct Cleanup {
    ~Cleanup() {
        std::error_code ec;
        fs::remove_all(fs::temp_directory_path() / ("rux-bench-packages-" + std::to_string(::getpid())), ec);
    }
} g_cleanup;

} // namespace
