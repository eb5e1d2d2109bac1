#include "env/UserDirs.hpp"

#include <cstdlib>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rux {

namespace {

std::string EnvValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// An XDG value counts only when it is an absolute path; otherwise home joined with `fallback`.
fs::path BaseFolder(const std::string& value, const fs::path& home, const char* fallback) {
    const fs::path path(value);
    if (!value.empty() && path.is_absolute())
        return path;
    return home / fallback;
}

UserDirs& Active() {
    static UserDirs dirs;
    return dirs;
}

} // namespace

UserEnvironment UserEnvironment::FromProcess() {
    UserEnvironment env;
    env.home = EnvValue("HOME");
    if (env.home.empty() || !fs::path(env.home).is_absolute()) {
        // A service or a stripped environment may lack HOME; the account still has a home.
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
            env.home = entry->pw_dir;
    }
    if (env.home.empty() || !fs::path(env.home).is_absolute()) {
        std::error_code ec;
        env.home = fs::current_path(ec).string();
    }
    env.configHome = EnvValue("XDG_CONFIG_HOME");
    env.dataHome = EnvValue("XDG_DATA_HOME");
    env.cacheHome = EnvValue("XDG_CACHE_HOME");
    env.runtimeDir = EnvValue("XDG_RUNTIME_DIR");
    return env;
}

fs::path ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

bool IsPortableFolder(const fs::path& exeFolder) {
    std::error_code ec;
    if (!fs::is_directory(exeFolder / "Res", ec))
        return false;
    return ::access(exeFolder.c_str(), W_OK) == 0;
}

UserDirs ChooseUserDirs(const fs::path& exeFolder, RunMode mode, const UserEnvironment& env) {
    UserDirs dirs;
    dirs.mode = mode;
    if (mode == RunMode::Portable) {
        dirs.working = exeFolder;
        return dirs;
    }
    const fs::path home(env.home);
    // Relative to the executable, so an installed tree can be moved as a whole.
    dirs.resources = (exeFolder / ".." / "share" / "rux" / "Res").lexically_normal();
    dirs.config = BaseFolder(env.configHome, home, ".config") / "rux";
    dirs.working = BaseFolder(env.dataHome, home, ".local/share") / "rux";
    dirs.cache = BaseFolder(env.cacheHome, home, ".cache") / "rux";
    const fs::path runtime(env.runtimeDir);
    dirs.runtimeFallback = env.runtimeDir.empty() || !runtime.is_absolute();
    dirs.runtime = dirs.runtimeFallback ? dirs.cache : runtime / "rux";
    return dirs;
}

const UserDirs& ActiveUserDirs() {
    return Active();
}

void UseUserDirs(const UserDirs& dirs) {
    Active() = dirs;
}

bool CreateUserDirs(const UserDirs& dirs, std::string& error) {
    for (const fs::path& dir : {dirs.working, dirs.config, dirs.cache, dirs.thumbnails(), dirs.runtime}) {
        if (dir.empty())
            continue;
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) {
            error = dir.string() + ": " + ec.message();
            return false;
        }
    }
    // The heartbeat folder may sit in a shared runtime folder: only its owner reads it.
    if (dirs.mode == RunMode::Installed) {
        std::error_code ec;
        fs::permissions(dirs.runtime, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return true;
}

} // namespace rux
