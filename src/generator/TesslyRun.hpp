#pragma once
// A generator run as the editor's dialog drives it: one image, or a numbered series spread
// over the main thread's job and up to seven workers. The main job advances within a time
// budget per frame, so the window stays responsive; the workers run on their own threads.
#include "generator/Tesslify.hpp"
#include "generator/TesslyInAThread.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Time.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rux::tessly {

// The number of a series image as text: "7", or "0007" with zeros added.
std::string SeriesNumber(int number, bool addZeros);
// The pattern with its first "*" replaced by `text`.
std::string SeriesPath(const std::string& pattern, const std::string& text);

class Run {
public:
    struct Settings {
        bool multiple = false;
        // Single mode: the image. Multiple mode: a path with "*" where the number goes.
        std::string target;
        // Single mode: the output without extension. Multiple mode: followed by the number.
        std::string output;
        sf::Vector2i range{1, 1};
        bool addZeros = false;
        int threadCount = 1; // multiple mode: the main job and threadCount - 1 workers
        JobSettings job;
    };

    Run();
    // Stops every worker and waits for all of them.
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Starts converting. False, with the reason, when nothing can start (a run is still
    // going, the single image does not exist, the pattern has no "*", the range is empty
    // or holds no existing image). Workers of a stopped run may still be ending.
    bool Start(const Settings& settings, std::shared_ptr<const sf::Image> shape, std::string& why);
    // The main thread's share of one frame: the main job advances until `budget` has
    // passed; in multiple mode, at most once per workerInterval, finished workers are
    // collected and one empty slot gets a worker. Leaves the last job's context current.
    void Step(sf::Time budget);
    // Ends the run; with `save` the main job writes what it has first. Stopped workers
    // write nothing and are collected once they have finished.
    void Stop(bool save);

    bool processing() const { return m_processing; }
    // Processing, or stopped workers still ending.
    bool busy() const;

    // Progress for the dialog.
    int imageNumber() const { return m_mainNumber; }
    int imageCount() const;
    int finishedCount() const { return m_finished; }
    int shapesPlaced() const;
    int totalShapes() const { return m_settings.job.totalShapes; }
    sf::Time elapsed() const { return m_measure.getElapsedTime(); }
    sf::Time lastTime() const { return m_lastTime; }
    int workersRunning() const;
    // The time left, from the images finished so far; nothing before the first.
    std::optional<sf::Time> estimate() const;
    // The main thread's job, for its preview; null between jobs.
    const Tesslify::RUXtyu* mainJob() const { return m_main.get(); }

    // Targets that could not be converted since the last call.
    std::vector<std::string> TakeFailures() { return std::exchange(m_failures, {}); }

    // How often the worker slots are looked after.
    sf::Time workerInterval = sf::seconds(1);

private:
    // The next existing series image from the cursor on; false once the range is used up.
    bool NextInput(std::string& target, std::string& output, int& number);
    bool StartMainJob();
    void MainJobEnded();
    void TendWorkers();
    void CollectRetired();
    void Finish(bool failed, const std::string& target);

    Settings m_settings;
    std::shared_ptr<const sf::Image> m_shape;
    std::unique_ptr<Tesslify::RUXtyu> m_main;
    std::string m_mainTarget;
    int m_mainNumber = 0;
    std::vector<std::unique_ptr<TesslyInAThread>> m_slots;
    // Workers of stopped runs, kept until they have finished.
    std::vector<std::unique_ptr<TesslyInAThread>> m_retired;
    int m_next = 0;     // the next series number to look at
    int m_finished = 0; // images done (converted or failed)
    int m_skipped = 0;  // numbers without an image
    bool m_processing = false;
    sf::Clock m_measure;
    sf::Clock m_sinceCompletion;
    sf::Clock m_activateThreads;
    sf::Time m_lastTime;
    std::vector<std::string> m_failures;
};

} // namespace rux::tessly
