#pragma once
// One generator job on a thread of its own, with its own engine and OpenGL context. The owner
// starts it, may ask it to stop, and joins it once it has finished; the worker itself never
// touches its thread handle.
#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Vector2.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace rux {

namespace tessly {
// The engine's settings for one job.
struct JobSettings {
    bool exportPng = true;
    bool exportFrame = false;
    int evolutionCount = 500;
    int generationCount = 3;
    sf::Vector2i rotation{0, 360};
    bool constantRotation = false;
    bool constantSize = false;
    int totalShapes = 500;
    int minSize = 3;
    int maxSize = 512;
    unsigned saveFlags = 0;
};
} // namespace tessly

class TesslyInAThread {
public:
    // The job converts `target` into `output` (+ ".png" / ".tyu"); `shape` is read while the
    // job starts and is kept alive by the worker until it has finished.
    TesslyInAThread(const tessly::JobSettings& settings, std::string target, std::string output,
                    std::shared_ptr<const sf::Image> shape);
    // Asks a running job to stop and waits for it.
    ~TesslyInAThread();
    TesslyInAThread(const TesslyInAThread&) = delete;
    TesslyInAThread& operator=(const TesslyInAThread&) = delete;

    // Runs start() on the worker thread; once only.
    void Launch();
    // Asks the job to end after its current shape attempt, writing nothing.
    void RequestStop() { m_stopRequested.store(true); }
    // True once the job has ended (its last act); then Join() does not wait.
    bool finished() const { return m_finished.load(std::memory_order_acquire); }
    void Join();

    // Valid once finished: the target did not load, the job could not run or its files were not written.
    bool failed() const { return m_failed; }
    // Whether the job ended because it was asked to.
    bool stopped() const { return m_stopRequested.load(); }
    int shapesPlaced() const { return m_shapesPlaced.load(std::memory_order_relaxed); }
    const std::string& target() const { return m_target; }

private:
    // The thread body: builds the engine, starts it and updates it until it ends or is stopped.
    void start();

    tessly::JobSettings m_settings;
    std::string m_target;
    std::string m_output;
    std::shared_ptr<const sf::Image> m_shape;
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<int> m_shapesPlaced{0};
    // Written by the worker before m_finished; read after it.
    bool m_failed = false;
    std::thread m_thread;
};

} // namespace rux
