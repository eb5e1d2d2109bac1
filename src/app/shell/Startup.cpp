#include "app/shell/Startup.hpp"

#include "level/AtomicFile.hpp"

#include <chrono>
#include <fstream>
#include <system_error>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rux {

ModeChoice SelectMode(const std::vector<std::string>& args, const fs::path& launchDir) {
    ModeChoice choice;
    if (args.size() <= 1)
        return choice;
    if (args.size() == 2) {
        std::error_code ec;
        const fs::path arg = args[1];
        const auto status = fs::status(arg, ec);
        const bool exists = !ec && status.type() != fs::file_type::not_found;
        if (exists && (fs::is_directory(status) || arg.extension() == ".rux")) {
            choice.project = (launchDir / arg).lexically_normal();
            choice.fromCommandLine = true;
            return choice;
        }
    }
    choice.mode = StartMode::Tools;
    return choice;
}

InstanceState CheckInstance(const fs::path& heartbeat, std::time_t now) {
    std::error_code ec;
    const auto written = fs::last_write_time(heartbeat, ec);
    if (ec)
        return InstanceState::Missing;
    const auto sys = std::chrono::file_clock::to_sys(written);
    const std::time_t mtime = std::chrono::system_clock::to_time_t(sys);
    const long long age = static_cast<long long>(now) - static_cast<long long>(mtime);
    // A date in the future is as good as a stale file; otherwise a wrong clock would
    // block every start until the clock caught up.
    if (age < 0 || age > 5)
        return InstanceState::Stale;
    // A fresh heartbeat of an editor that was killed or crashed a moment ago must not send
    // the user's next start into the void: the file names its writer, who must still exist.
    long long pid = 0;
    std::ifstream in(heartbeat);
    if (in >> pid && pid > 0 && pid <= INT32_MAX &&
        (pid == ::getpid() || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)))
        return InstanceState::Stale;
    return InstanceState::Alive;
}

bool WriteHeartbeat(const fs::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << ::getpid();
    return static_cast<bool>(out);
}

bool TouchFile(const fs::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(out);
}

bool WriteFocusRequest(const fs::path& file, const fs::path& project) {
    return WriteFileAtomically(file, project.empty() ? std::string() : project.string() + "\n");
}

bool TakeFocusRequest(const fs::path& file, fs::path& project) {
    project.clear();
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return false;
    std::ifstream in(file, std::ios::binary);
    std::string text;
    // A path, not a document: anything longer is not a request of ours.
    text.resize(64 * 1024);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    fs::remove(file, ec);
    const std::size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos)
        text.resize(end);
    if (!text.empty() && text.find('\0') == std::string::npos && fs::path(text).is_absolute())
        project = text;
    return true;
}

std::string HandOverLine(const fs::path& project) {
    if (project.empty())
        return "RUX is already running: its window was brought to the front.";
    return "RUX is already running: " + project.string() + " was handed to it and opens there.";
}

} // namespace rux
