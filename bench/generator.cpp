// Tessly generator speed and quality at the command line's defaults (500 candidates,
// 3 generations, sizes 3..512, any rotation, the white square) on three 256 x 256 photographs
// in bench/images: a rocket at dusk, a cup of coffee and a cat (all public domain or CC0).
//   bench_generator --benchmark_filter=Shapes     wall time, process CPU time and RMSE at 100 and 300 shapes
//   bench_generator --benchmark_filter='ByPixels|Disc'   the square scored by pixels, and a textured disc
//   bench_generator --benchmark_filter=Reach      shapes and time until the rocket's RMSE reaches 10.2
//   bench_generator --benchmark_filter=Split      time per generation by step
//   bench_generator --benchmark_filter=Clip       a 10-second clip, 200 shapes a frame (as video_clip.sh, no files out)
// Run under Xvfb; on Mesa's llvmpipe the numbers are those of a software rasteriser, whose
// threads are counted in the process CPU time.
#include "generator/RUXtyu.hpp"
#include "generator/VideoJob.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace
{
    const std::string c_images = std::string(RUX_SOURCE_DIR) + "/bench/images/";
    const char* const c_names[] = {"rocket", "coffee", "chelsea"};

    std::string ImagePath(const char* name) { return c_images + name + "-256.png"; }

    double Rmse(const sf::Image& a, const sf::Image& b)
    {
        double sum = 0;
        for (unsigned y = 0; y < a.getSize().y; ++y)
            for (unsigned x = 0; x < a.getSize().x; ++x)
            {
                const sf::Color p = a.getPixel(x, y), q = b.getPixel(x, y);
                sum += std::pow(p.r - q.r, 2) + std::pow(p.g - q.g, 2) + std::pow(p.b - q.b, 2);
            }
        return std::sqrt(sum / (3.0 * a.getSize().x * a.getSize().y));
    }

    sf::Image Square()
    {
        sf::Image image;
        image.create(16, 16, sf::Color::White);
        return image;
    }

    // CPU seconds of the whole process: ours and the software rasteriser's threads.
    double ProcessSeconds()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }

    // A disc with a soft edge: a shape texture that is not one colour, so every pixel is scored.
    sf::Image Disc()
    {
        sf::Image image;
        image.create(32, 32);
        for (unsigned y = 0; y < 32; ++y)
            for (unsigned x = 0; x < 32; ++x)
            {
                const float d = std::hypot(float(x) - 15.5f, float(y) - 15.5f) / 16.f;
                image.setPixel(x, y, sf::Color(255, 255, 255, sf::Uint8(255 * std::clamp(1.5f - 1.5f * d, 0.f, 1.f))));
            }
        return image;
    }

    enum class Shape { Square, SquareByPixels, Disc };

    void Shapes(benchmark::State& state, const char* name, Shape kind)
    {
        const std::string target = ImagePath(name);
        const int shapes = int(state.range(0));
        double rmse = 0, cpu = 0;
        for (auto _ : state)
        {
            const double cpuStart = ProcessSeconds();
            rux::Tesslify::RUXtyu job(true, false, 500, 3, {0, 360}, false, false, 1);
            job.allowRowScoring(kind == Shape::Square);
            job.Start(target, "bench_out", kind == Shape::Disc ? Disc() : Square(), shapes, 3, 512, 0);
            while (!job.Update(false))
            {
            }
            cpu = ProcessSeconds() - cpuStart;
            state.PauseTiming();
            sf::Image reference, out;
            reference.loadFromFile(target);
            out.loadFromFile("bench_out.png");
            rmse = Rmse(out, reference);
            state.ResumeTiming();
        }
        state.counters["rmse"] = rmse;
        state.counters["cpu_s"] = cpu;
    }

    // Shapes, time and process CPU time until the rocket's RMSE first reaches 10.2, the reference
    // figure for 100 shapes. The error checks after each shape are not timed.
    void Reach(benchmark::State& state)
    {
        const std::string target = ImagePath("rocket");
        sf::Image reference;
        reference.loadFromFile(target);
        double rmse = 0, cpu = 0;
        int shapes = 0;
        for (auto _ : state)
        {
            double checking = 0;
            const double cpuStart = ProcessSeconds();
            rux::Tesslify::RUXtyu job(false, false, 500, 3, {0, 360}, false, false, 1);
            job.Start(target, "bench_reach", Square(), 2000, 3, 512, 0);
            int checked = 0;
            while (!job.Update(false))
            {
                if (job.shapesPlaced() == checked)
                    continue;
                checked = job.shapesPlaced();
                state.PauseTiming();
                const double checkStart = ProcessSeconds();
                sf::Image current;
                job.currentImage().copyToImage(current);
                current.flipVertically();
                rmse = Rmse(current, reference);
                checking += ProcessSeconds() - checkStart;
                state.ResumeTiming();
                if (rmse <= 10.2)
                    break;
            }
            shapes = job.shapesPlaced();
            cpu = ProcessSeconds() - cpuStart - checking;
        }
        state.counters["shapes"] = shapes;
        state.counters["rmse"] = rmse;
        state.counters["cpu_s"] = cpu;
    }
    BENCHMARK(Reach)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

    // Where a generation's time goes, over the first 50 shapes of the rocket.
    void Split(benchmark::State& state)
    {
        rux::Tesslify::RUXtyu::Timings t;
        for (auto _ : state)
        {
            rux::Tesslify::RUXtyu job(false, false, 500, 3, {0, 360}, false, false, 1);
            job.setProfiling(true);
            job.Start(ImagePath("rocket"), "bench_split", Square(), 50, 3, 512, 0);
            while (!job.Update(false))
            {
            }
            t = job.timings();
        }
        // Per evaluation (a generation or a batch of nudges), except the per-shape refine time.
        const double evaluations = std::max(1, t.generations + t.refineRounds);
        state.counters["upload_ms"] = t.upload.asSeconds() * 1000 / std::max(1, t.generations);
        state.counters["score_ms"] = t.scorePass.asSeconds() * 1000 / evaluations;
        state.counters["readback_ms"] = t.readBack.asSeconds() * 1000 / evaluations;
        state.counters["refresh_ms_per_shape"] = t.imageRefresh.asSeconds() * 1000 / 50;
        state.counters["refine_ms_per_shape"] = t.refine.asSeconds() * 1000 / 50;
        state.counters["reshape_ms_per_shape"] = t.reshape.asSeconds() * 1000 / 50;
        state.counters["rounds_per_shape"] = t.refineRounds / 50.0;
    }
    BENCHMARK(Split)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

    // The clip of bench/video_clip.sh as a numbered PNG sequence: the rocket at 25 frames a
    // second for 10 seconds, an orange square crossing it from second 3 to second 6. Every
    // frame approximated with 200 shapes, each starting from the frame before; unchanged frames
    // keep their picture. Only the approximation is timed.
    void Clip(benchmark::State& state)
    {
        const std::string folder = (std::filesystem::temp_directory_path() / "rux-bench-clip").string();
        std::filesystem::create_directories(folder);
        sf::Image rocket;
        rocket.loadFromFile(ImagePath("rocket"));
        for (int f = 0; f < 250; ++f)
        {
            const double t = f / 25.0;
            const int x = t < 3 ? 20 : t < 6 ? 20 + int((t - 3) * 60) : 200;
            sf::Image frame = rocket;
            for (unsigned y = 150; y < 186; ++y)
                for (unsigned dx = 0; dx < 36; ++dx)
                    frame.setPixel(unsigned(x) + dx, y, sf::Color(255, 165, 0));
            char name[16];
            std::snprintf(name, sizeof name, "/%04d.png", f + 1);
            frame.saveToFile(folder + name);
        }
        double cpu = 0;
        int frames = 0;
        for (auto _ : state)
        {
            const double cpuStart = ProcessSeconds();
            rux::tessly::VideoJobSettings settings;
            settings.shapeCount = 200;
            settings.seed = 1;
            rux::tessly::VideoJob video;
            std::string why;
            if (!video.Start(folder, settings, Square(), why))
            {
                state.SkipWithError(why.c_str());
                break;
            }
            while (video.Step(why))
            {
            }
            frames = video.framesDone();
            cpu = ProcessSeconds() - cpuStart;
        }
        std::filesystem::remove_all(folder);
        state.counters["frames"] = frames;
        state.counters["cpu_s"] = cpu;
    }
    BENCHMARK(Clip)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

    const bool c_registered = [] {
        for (const char* name : c_names)
            benchmark::RegisterBenchmark((std::string("Shapes/") + name).c_str(), Shapes, name, Shape::Square)
                ->Arg(100)
                ->Arg(300)
                ->Iterations(1)
                ->Unit(benchmark::kSecond)
                ->UseRealTime();
        // The same square scored pixel by pixel, as every textured shape is, and a textured shape.
        for (const char* name : c_names)
            benchmark::RegisterBenchmark((std::string("ByPixels/") + name).c_str(), Shapes, name, Shape::SquareByPixels)
                ->Arg(100)
                ->Iterations(1)
                ->Unit(benchmark::kSecond)
                ->UseRealTime();
        benchmark::RegisterBenchmark("Disc/rocket", Shapes, "rocket", Shape::Disc)
            ->Arg(100)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
        return true;
    }();
}
