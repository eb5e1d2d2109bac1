// Generator throughput in the dialog's multiple mode: four small pictures (quarters of the
// public rocket photograph, 128 x 128 each) converted by the main job alone or with workers,
// stepped as the frame loop does (50 ms of main job per frame, worker slots tended once a
// second). Reports images per minute.
//   xvfb-run -a build/bench/bench/bench_tesslyrun
#include "generator/TesslyRun.hpp"

#include <benchmark/benchmark.h>

#include <SFML/System/Clock.hpp>

#include <filesystem>

namespace
{
    const char* const c_photo = "/work/shared/bench-images/rocket-256.png";

    bool WriteQuarters()
    {
        sf::Image photo;
        if (!photo.loadFromFile(c_photo) && !photo.loadFromFile("rocket-256.png"))
            return false;
        const sf::Vector2u half(photo.getSize().x / 2, photo.getSize().y / 2);
        std::filesystem::create_directories("tesslyrun");
        for (unsigned i = 0; i < 4; ++i)
        {
            sf::Image part;
            part.create(half.x, half.y);
            part.copy(photo, 0, 0, sf::IntRect(int(half.x * (i % 2)), int(half.y * (i / 2)), int(half.x), int(half.y)));
            if (!part.saveToFile("tesslyrun/" + std::to_string(i + 1) + ".png"))
                return false;
        }
        return true;
    }

    void ImagesPerMinute(benchmark::State& state)
    {
        if (!WriteQuarters())
        {
            state.SkipWithError("the rocket photograph is missing");
            return;
        }
        auto shape = std::make_shared<sf::Image>();
        shape->create(16, 16, sf::Color::White);
        rux::tessly::Run::Settings s;
        s.multiple = true;
        s.target = "tesslyrun/*.png";
        s.output = "tesslyrun/out";
        s.range = {1, 4};
        s.threadCount = int(state.range(0));
        s.job.exportPng = true;
        s.job.evolutionCount = 200;
        s.job.generationCount = 3;
        s.job.totalShapes = 150;
        int images = 0;
        sf::Clock clock;
        for (auto _ : state)
        {
            rux::tessly::Run run;
            std::string why;
            if (!run.Start(s, shape, why))
            {
                state.SkipWithError(why.c_str());
                return;
            }
            while (run.processing())
                run.Step(sf::milliseconds(50));
            images += run.finishedCount();
        }
        state.counters["images_per_minute"] = images * 60.0 / clock.getElapsedTime().asSeconds();
    }
}

// Threads in all: 1 = the main job alone, 2 = with one worker, 3 = with two.
BENCHMARK(ImagesPerMinute)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
