#pragma once
// Runs the update check on a thread of its own, so the frame loop never waits for the
// server; the frame loop polls for the reply once a frame.
#include "env/UpdateAvailable.hpp"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace rux {

class UpdateCheck {
public:
    UpdateCheck() = default;
    // Waits for a running check, which ends by its deadline.
    ~UpdateCheck();
    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    // Starts a check of `host` (and `path` there, the built-in one when empty); false while an
    // earlier one has not been taken.
    bool Start(const std::string& host, std::chrono::milliseconds timeout = std::chrono::milliseconds(2000),
               const std::string& path = {});
    // True from Start until Take() handed the reply over: the frame loop keeps drawing meanwhile.
    bool running() const { return thread.joinable(); }
    // The reply once it has arrived (joining the finished thread), else nothing.
    std::optional<UpdateAvailable::Reply> Take();

private:
    std::thread thread;
    std::atomic<bool> arrived{false};
    // Written by the thread before `arrived`; read only after joining.
    UpdateAvailable::Reply reply;
};

} // namespace rux
