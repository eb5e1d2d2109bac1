#pragma once
// Where the editor finds its resources and keeps the user's files. A build folder or an
// unpacked archive holds Res/ beside the executable and is writable: everything lives there,
// as one portable folder. An installed editor (in /usr/bin, /opt/.../bin, ...) reads its
// resources from ../share/rux/Res and keeps each user's files in the XDG base folders.
#include <filesystem>
#include <string>

namespace rux {

enum class RunMode { Portable, Installed };

// The environment values the choice depends on; empty when unset.
struct UserEnvironment {
    std::string home;
    std::string configHome;   // XDG_CONFIG_HOME
    std::string dataHome;     // XDG_DATA_HOME
    std::string cacheHome;    // XDG_CACHE_HOME
    std::string runtimeDir;   // XDG_RUNTIME_DIR

    // The process's own values; HOME falls back to the password database.
    static UserEnvironment FromProcess();
};

// The default is the portable layout relative to the working directory, so code and tests
// that never choose keep the paths they always had.
struct UserDirs {
    RunMode mode = RunMode::Portable;
    std::filesystem::path working;              // made the current directory at start; empty: unchanged
    std::filesystem::path resources = "Res";    // the built-in resource files
    std::filesystem::path config;               // settings and window layouts
    std::filesystem::path cache = "Cache";      // the thumbnail cache lives below it
    std::filesystem::path runtime;              // the heartbeat and the focus request
    // True when runtime had to fall back because XDG_RUNTIME_DIR is unset or not absolute.
    bool runtimeFallback = false;

    std::filesystem::path settingsFile() const { return config / "sett.json"; }
    std::filesystem::path thumbnails() const { return cache / "Thumbnails"; }
    std::filesystem::path heartbeatFile() const { return runtime / "pdo.pdo"; }
    std::filesystem::path focusRequestFile() const { return runtime / "pdo"; }
};

// The folder of the running executable (from /proc/self/exe); empty when it cannot be read.
std::filesystem::path ExecutableFolder();

// True when `exeFolder` holds a Res folder and this user may write into `exeFolder`.
bool IsPortableFolder(const std::filesystem::path& exeFolder);

// The folders for an executable in `exeFolder`. Projects, backups and recovery images stay
// relative to `working`: the executable's folder when portable, the data folder
// ($XDG_DATA_HOME/rux) when installed. XDG values that are not absolute are ignored, as the
// base-directory rules ask, and fall back to ~/.config, ~/.local/share and ~/.cache; without
// a runtime folder the heartbeat goes to the cache folder, which is private to the user too.
UserDirs ChooseUserDirs(const std::filesystem::path& exeFolder, RunMode mode, const UserEnvironment& env);

// The process-wide choice; the portable default until UseUserDirs is called.
const UserDirs& ActiveUserDirs();
void UseUserDirs(const UserDirs& dirs);

// Creates the folders the editor writes into (not resources); false with `error` set when one
// cannot be made.
bool CreateUserDirs(const UserDirs& dirs, std::string& error);

} // namespace rux
