// Tessly against primitive's figures on the four photographs of bench/images, at the command
// line's defaults (500 candidates, 3 generations, sizes 3..512, any rotation, the white
// square): the RMSE (RGB, 0..255) at 100 and 300 shapes, the mean over three seeds, and the
// time until each seed's picture first reaches primitive's 100-shape RMSE (the error checks
// after each shape are not timed; CPU time counts the software rasteriser's threads).
//   bench_photographs [SEED...] [NAME...]    seeds 7 8 9 and all four photographs unless given
// Run under Xvfb. Photographs missing from bench/images are skipped with a note.
#include "generator/RUXtyu.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Clock.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{
    struct Photograph
    {
        const char* name;
        // The reference RMSE that primitive reached at 100 and 300 shapes on this photograph.
        double primitive100, primitive300;   // primitive mode 5, alpha 128, 256 px
    };

    // Rows are run and printed in this order.
    const Photograph c_photographs[] = {
        {"rocket", 10.26, 8.05},
        {"coffee", 19.89, 15.02},
        {"astronaut", 30.54, 22.7},
        {"chelsea", 15.41, 12.44},
    };

    // Primitive's time for 100 shapes; the goal is a fifth of it.
    constexpr double c_primitiveSeconds = 8.0;

    // Compares only R, G and B: the stride is 4 and alpha is skipped. It reads a's size for both
    // images, so b must be at least as large. For example, if every channel differs by 2, each
    // term is 4, the mean is 4 and the result is 2.
    double Rmse(const sf::Image& a, const sf::Image& b)
    {
        const std::size_t bytes = std::size_t(a.getSize().x) * a.getSize().y * 4;
        const sf::Uint8* p = a.getPixelsPtr();
        const sf::Uint8* q = b.getPixelsPtr();
        double sum = 0;
        for (std::size_t i = 0; i < bytes; i += 4)
            for (int k = 0; k < 3; ++k)
                sum += double((int(p[i + k]) - int(q[i + k])) * (int(p[i + k]) - int(q[i + k])));
        // The divisor is the channel count, 3 per pixel. A 256 x 256 picture gives 196,608.
        return std::sqrt(sum / (3.0 * double(bytes / 4)));
    }

    // Adds user and system CPU time of the whole process, so every thread counts. Seconds and
    // microseconds are summed separately and then combined.
    double ProcessSeconds()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }

    struct Outcome
    {
        double rmse100 = 0, rmse300 = 0;
        // A value of -1 means no check up to the last shape reached the goal.
        double reachWall = -1, reachCpu = -1;   // negative: never reached within 300 shapes
        double wall300 = 0, cpu300 = 0;
    };

    // Runs one 300-shape job for a seed. The wall and CPU time spent on error checks is subtracted
    // from every reported time. If Start fails, the default Outcome is returned: zeros, with reach
    // left at -1.
    Outcome RunOne(const std::string& path, const sf::Image& reference, double goal, std::uint32_t seed)
    {
        Outcome outcome;
        sf::Image square;
        square.create(16, 16, sf::Color::White);
        rux::Tesslify::RUXtyu job(false, false, 500, 3, {0, 360}, false, false, seed);
        double checking = 0, checkingCpu = 0;
        sf::Clock wall;
        const double cpuStart = ProcessSeconds();
        if (!job.Start(path, "bench_photographs", square, 300, 3, 512, 0))
            return outcome;
        int checked = 0;
        // Runs until Update reports the end. Frames that placed no new shape are skipped without a
        // check.
        for (bool ended = false; !ended;)
        {
            ended = job.Update(false);
            if (job.shapesPlaced() == checked)
                continue;
            checked = job.shapesPlaced();
            // Once the goal is reached, only shape 100 and the final shape still need an RMSE, so
            // checks at other shapes are skipped to save time.
            if (outcome.reachWall >= 0 && checked != 100 && !ended)
                continue;
            const sf::Time checkStart = wall.getElapsedTime();
            const double cpuCheckStart = ProcessSeconds();
            sf::Image current;
            job.currentImage().copyToImage(current);
            // Flipped so its rows line up with the reference before comparing.
            current.flipVertically();
            const double rmse = Rmse(current, reference);
            checking += (wall.getElapsedTime() - checkStart).asSeconds();
            checkingCpu += ProcessSeconds() - cpuCheckStart;
            if (outcome.reachWall < 0 && rmse <= goal)
            {
                // The reach time excludes every check made so far, this one included.
                outcome.reachWall = wall.getElapsedTime().asSeconds() - checking;
                outcome.reachCpu = ProcessSeconds() - cpuStart - checkingCpu;
            }
            if (checked == 100)
                outcome.rmse100 = rmse;
            // rmse300 comes from the check at the shape count held when Update ends.
            if (ended)
                outcome.rmse300 = rmse;
        }
        outcome.wall300 = wall.getElapsedTime().asSeconds() - checking;
        outcome.cpu300 = ProcessSeconds() - cpuStart - checkingCpu;
        return outcome;
    }

    std::string Reach(double mean, double slowest)
    {
        char text[48];
        std::snprintf(text, sizeof text, "%.2f (slowest %.2f)", mean, slowest);
        return text;
    }

    // Returns an empty string when ours is no worse than theirs. For example, ours 12.0 against
    // theirs 10.0 gives " (+20%)".
    std::string Percent(double ours, double theirs)
    {
        if (ours <= theirs)
            return "";
        char text[16];
        std::snprintf(text, sizeof text, " (+%.0f%%)", 100.0 * (ours / theirs - 1.0));
        return text;
    }
}

int main(int argc, char** argv)
{
    std::vector<std::uint32_t> seeds;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i)
    {
        char* end = nullptr;
        // A non-empty argument made only of digits is a seed: "7" is a seed, while "7x" and
        // "rocket" are names. Giving no seeds selects 7, 8 and 9.
        const unsigned long seed = std::strtoul(argv[i], &end, 10);
        if (*argv[i] != 0 && *end == 0)
            seeds.push_back(std::uint32_t(seed));
        else
            names.push_back(argv[i]);
    }
    if (seeds.empty())
        seeds = {7, 8, 9};
    const std::string folder = std::string(RUX_SOURCE_DIR) + "/bench/images/";

    std::printf("| photograph | primitive 100 | Tessly 100 | primitive 300 | Tessly 300 | reach s (wall) | reach s (CPU) | 300 shapes s (wall) | 300 shapes s (CPU) |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    // Turns false when a photograph is skipped or misses any criterion, which makes the exit
    // status 1.
    bool all = true;
    for (const Photograph& photo : c_photographs)
    {
        if (!names.empty() && std::find(names.begin(), names.end(), photo.name) == names.end())
            continue;
        const std::string path = folder + photo.name + "-256.png";
        sf::Image reference;
        if (!std::filesystem::exists(path) || !reference.loadFromFile(path))
        {
            std::printf("| %s | skipped: no %s |\n", photo.name, path.c_str());
            all = false;
            continue;
        }
        Outcome mean;
        // The reach fields start at 0 because Outcome defaults them to -1, which would bias the
        // sums.
        mean.reachWall = mean.reachCpu = 0;
        double slowest = 0;
        bool reached = true;
        for (const std::uint32_t seed : seeds)
        {
            const Outcome o = RunOne(path, reference, photo.primitive100, seed);
            std::fprintf(stderr, "%s seed %u: %.2f %.2f reach %.2f s wall, %.2f s CPU, 300 shapes %.2f s wall, %.2f s CPU\n",
                         photo.name, seed, o.rmse100, o.rmse300, o.reachWall, o.reachCpu, o.wall300, o.cpu300);
            mean.rmse100 += o.rmse100 / double(seeds.size());
            mean.rmse300 += o.rmse300 / double(seeds.size());
            mean.reachCpu += o.reachCpu / double(seeds.size());
            mean.wall300 += o.wall300 / double(seeds.size());
            mean.cpu300 += o.cpu300 / double(seeds.size());
            // Reaching requires every seed to reach the goal. A seed that never reaches still adds
            // its -1 to the wall mean, but then "not reached" is printed instead.
            reached = reached && o.reachWall >= 0;
            slowest = std::max(slowest, o.reachWall);
            mean.reachWall += o.reachWall / double(seeds.size());
        }
        // Holds when the mean RMSE at 100 and at 300 shapes is at or below primitive's, every seed
        // reached the goal, and the slowest wall reach is within 8 / 5 = 1.6 s.
        const bool holds = mean.rmse100 <= photo.primitive100 && mean.rmse300 <= photo.primitive300 && reached &&
                           slowest <= c_primitiveSeconds / 5;
        all = all && holds;
        std::printf("| %s | %.2f | %.2f%s | %.2f | %.2f%s | %s | %.2f | %.2f | %.2f |\n", photo.name, photo.primitive100,
                    mean.rmse100, Percent(mean.rmse100, photo.primitive100).c_str(), photo.primitive300, mean.rmse300,
                    Percent(mean.rmse300, photo.primitive300).c_str(),
                    reached ? Reach(mean.reachWall, slowest).c_str() : "not reached",
                    mean.reachCpu, mean.wall300, mean.cpu300);
    }
    std::printf("\nMeans over %zu seeds; reach: time to primitive's 100-shape RMSE, at most %.1f s wanted.\n",
                seeds.size(), c_primitiveSeconds / 5);
    return all ? 0 : 1;
}
