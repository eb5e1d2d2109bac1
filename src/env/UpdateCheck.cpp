/*
 * Runs UpdateAvailable::Check on one worker thread. The reply is written before `arrived` is
 * stored with release; Take loads it with acquire, joins, and moves the reply out, which also lets
 * Start run again.
 */
#include "env/UpdateCheck.hpp"

namespace rux {

UpdateCheck::~UpdateCheck() {
    if (thread.joinable())
        thread.join();
}

bool UpdateCheck::Start(const std::string& host, std::chrono::milliseconds timeout, const std::string& path) {
    if (thread.joinable())
        return false;
    arrived.store(false);
    thread = std::thread([this, host, timeout, path] {
        reply = path.empty() ? UpdateAvailable::Check(host, timeout) : UpdateAvailable::Check(host, path, timeout);
        arrived.store(true, std::memory_order_release);
    });
    return true;
}

std::optional<UpdateAvailable::Reply> UpdateCheck::Take() {
    if (!thread.joinable() || !arrived.load(std::memory_order_acquire))
        return std::nullopt;
    thread.join();
    return std::move(reply);
}

} // namespace rux
