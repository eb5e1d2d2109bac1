/*
 * Runs one generator job on a worker thread. Launch starts start(), which builds the job, steps it
 * until it ends or a stop is asked for, and publishes progress and the result. The destructor asks
 * for a stop and joins.
 */
#include "generator/TesslyInAThread.hpp"

#include "generator/RUXtyu.hpp"

namespace rux {

TesslyInAThread::TesslyInAThread(const tessly::JobSettings& settings, std::string target, std::string output,
                                 std::shared_ptr<const sf::Image> shape)
    : m_settings(settings), m_target(std::move(target)), m_output(std::move(output)), m_shape(std::move(shape)) {}

// Stopping first keeps the destructor from waiting out a whole job; joining keeps the thread from
// outliving the captured this.
TesslyInAThread::~TesslyInAThread() {
    RequestStop();
    Join();
}

// Does nothing when a thread already exists or the job has ended.
void TesslyInAThread::Launch() {
    if (!m_thread.joinable() && !finished())
        m_thread = std::thread([this] { start(); });
}

void TesslyInAThread::Join() {
    if (m_thread.joinable())
        m_thread.join();
}

void TesslyInAThread::start() {
    bool failed = false;
    {
        const tessly::JobSettings& s = m_settings;
        // The job lives in this block, so it is destroyed before m_finished is set.
        Tesslify::RUXtyu job(s.exportPng, s.exportFrame, s.evolutionCount, s.generationCount, s.rotation,
                             s.constantRotation, s.constantSize);
        if (!job.Start(m_target, m_output, *m_shape, s.totalShapes, s.minSize, s.maxSize, s.saveFlags))
            failed = true;
        else {
            // Update returns true once the job is done, and progress is stored after each step.
            while (!m_stopRequested.load() && !job.Update(false))
                m_shapesPlaced.store(job.shapesPlaced(), std::memory_order_relaxed);
            m_shapesPlaced.store(job.shapesPlaced(), std::memory_order_relaxed);
            failed = job.writeFailed();
        }
        // The engine and its context go here, on the thread that made them.
    }
    // Written before the release store, so a caller that sees finished() through its acquire load
    // also sees this value.
    m_failed = failed;
    m_finished.store(true, std::memory_order_release);
}

} // namespace rux
