#include "platform/OpenExternal.hpp"

#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace rux::platform {

bool SpawnDetached(const std::string& program, const std::string& target, std::string* error) {
    // An argument vector, never a command line: "$(...)" or quotes in a path stay text.
    std::string prog = program;
    std::string arg = target;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        if (error)
            *error = program + ": " + std::strerror(rc);
        return false;
    }
    // Reap the child when it ends so it never lingers as a zombie; the editor does not wait.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

bool OpenExternal(const std::string& target, std::string* error) {
    return SpawnDetached("xdg-open", target, error);
}

} // namespace rux::platform
