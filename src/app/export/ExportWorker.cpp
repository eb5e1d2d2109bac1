/*
 * Runs one export job on its own thread. Start resets the shared progress, done flag and result,
 * then launches the job; the job's text (an exception's message if it throws) is stored before
 * done is published. Finish or Wait then join on the caller's thread, handing over or dropping
 * that text.
 */
#include "app/export/ExportWorker.hpp"

#include <exception>

namespace rux {

ExportWorker::~ExportWorker() { Wait(); }

bool ExportWorker::Start(Job job) {
    // A joinable handle means a job not yet collected, finished or not.
    if (thread.joinable())
        return false;
    progressValue.store(0.f);
    finished.store(false);
    result.clear();
    thread = std::thread([this, job = std::move(job)] {
        std::string outcome;
        try {
            outcome = job(progressValue);
        } catch (const std::exception& e) {
            outcome = e.what();
        } catch (...) {
            outcome = "unknown failure";
        }
        result = std::move(outcome);
        progressValue.store(1.f);
        // The worker never touches `thread`: the main thread joins it once this is set.
        finished.store(true, std::memory_order_release);
    });
    return true;
}

std::string ExportWorker::Finish() {
    if (thread.joinable())
        thread.join();
    std::string out = std::move(result);
    result.clear();
    return out;
}

void ExportWorker::Wait() {
    if (thread.joinable())
        thread.join();
    result.clear();
}

} // namespace rux
