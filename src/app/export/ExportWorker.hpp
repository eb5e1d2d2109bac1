#pragma once
// The export worker: one background job at a time (a camera render being encoded, a package
// being written) with a progress value the frame loop reads every frame.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace rux {

class ExportWorker {
public:
    // The job reports progress in 0..1 and returns an empty text on success, else the reason.
    using Job = std::function<std::string(std::atomic<float>& progress)>;

    ExportWorker() = default;
    ~ExportWorker();
    ExportWorker(const ExportWorker&) = delete;
    ExportWorker& operator=(const ExportWorker&) = delete;

    // Starts `job` on its own thread. Refused (false) while an earlier job has not been
    // collected by Finish(), so a handle is never replaced under a running thread.
    bool Start(Job job);
    // True from Start until Finish collected the job.
    bool busy() const { return thread.joinable(); }
    // True once the job has returned (its last act); the thread may still be unwinding.
    bool done() const { return finished.load(std::memory_order_acquire); }
    // 0..1; exactly 1 once the job is done.
    float progress() const { return progressValue.load(std::memory_order_relaxed); }
    // Joins a finished job and hands over its result (empty on success). Call only when
    // done(); returns the empty text when nothing ran.
    std::string Finish();
    // Waits for a running job (quitting, restarting) and drops its result.
    void Wait();

private:
    std::thread thread;
    std::atomic<float> progressValue{0.f};
    std::atomic<bool> finished{false};
    // Written by the worker before `finished`; read by the main thread only after joining.
    std::string result;
};

} // namespace rux
