/*
 * Writes, checks and removes the crash recovery image kept in Backups/N/recovery. CheckRecovery
 * decides, when a project opens, whether an image belongs to that project (through its origin
 * file) and whether it is newer than the level file and differs from it. RecoveryKeeper remembers
 * the last images written and runs at most one worker thread. Keep starts a write, and Wait joins
 * the worker and collects its failure; SetProject, Remember, Discard and the destructor all call
 * Wait first, so no write is running while they change the keeper's state.
 */
#include "app/project/Recovery.hpp"

#include "level/AtomicFile.hpp"
#include "level/FileIO.hpp"

#include <SFML/System/Err.hpp>

#include <chrono>
#include <system_error>

namespace fs = std::filesystem;

namespace rux {

namespace {
std::string OriginOf(const ProjectPaths& project) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(project.folder, ec);
    // If the absolute path fails, the folder is used as given; normalising it makes "L/./N" and
    // "L/N" compare equal.
    return (ec ? project.folder : absolute).lexically_normal().string();
}

std::tm LocalTime(fs::file_time_type when) {
    // The file time is moved onto the system clock by the difference between the two clocks'
    // current times, which is close but not exact, and then cut to whole seconds.
    const auto system = std::chrono::time_point_cast<std::chrono::seconds>(
        when - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
    const std::time_t t = std::chrono::system_clock::to_time_t(system);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}
} // namespace

bool RecoveryFiles::exists() const {
    std::error_code ec;
    return fs::is_regular_file(level(), ec);
}

RecoveryFiles RecoveryFiles::Of(const fs::path& backups, const std::string& projectName) {
    return {backups / projectName / "recovery"};
}

RecoveryCheck CheckRecovery(const RecoveryFiles& files, const ProjectPaths& project, std::string_view imageWhenMissing) {
    RecoveryCheck check;
    std::error_code ec;
    const fs::file_time_type written = fs::last_write_time(files.level(), ec);
    if (ec)
        return check;
    std::string origin, image;
    // A missing or mismatched origin leaves the kind None, so an image from another project's
    // folder with the same name is never offered.
    if (!ReadWholeFile(files.origin(), origin) || origin != OriginOf(project) || !ReadWholeFile(files.level(), image))
        return check;
    check.written = LocalTime(written);
    // A damaged texts file offers no texts; the level part is judged on its own.
    std::string code;
    if (ReadWholeFile(files.code(), code))
        ParseCodeTexts(code, check.code);
    const fs::file_time_type saved = fs::last_write_time(project.levelFile(), ec);
    // If the level file's time cannot be read (for example, there is no level yet), the image is
    // compared by content instead of by time.
    if (!ec && written <= saved) {
        check.kind = RecoveryCheck::Older;
    } else {
        std::string onDisk;
        // `ec` still holds the time error, so the level file is read only when its time was
        // available.
        const bool levelExists = !ec && ReadWholeFile(project.levelFile(), onDisk);
        const bool same = image == (levelExists ? std::string_view(onDisk) : imageWhenMissing);
        check.kind = same ? RecoveryCheck::Identical : RecoveryCheck::Offer;
    }
    // Recorded before the code texts can raise the kind to Offer, so it reflects the level part
    // alone.
    check.levelChanged = check.kind == RecoveryCheck::Offer;
    // Code editor texts are saved apart from the level: a level saved since changes nothing for them.
    if (!check.code.empty())
        check.kind = RecoveryCheck::Offer;
    return check;
}

bool RemoveRecovery(const RecoveryFiles& files, std::string* error) {
    bool ok = true;
    // Every file is tried even after a failure, and `error` keeps the last reason; removing a file
    // that is absent is not an error.
    for (const fs::path& file : {files.level(), files.side(), files.code(), files.origin()}) {
        std::error_code ec;
        fs::remove(file, ec);
        if (ec) {
            ok = false;
            if (error)
                *error = "cannot remove " + file.string() + ": " + ec.message();
        }
    }
    std::error_code ec;
    fs::remove(files.folder, ec);  // only when empty; a user's own file there stays
    return ok;
}

RecoveryKeeper::~RecoveryKeeper() { Wait(); }

void RecoveryKeeper::SetProject(const ProjectPaths& project) {
    Wait();
    // Without a project the folder is empty, and Keep then refuses to write.
    recovery = project.open() ? RecoveryFiles::Of(backups, project.name) : RecoveryFiles{};
    origin = project.open() ? OriginOf(project) : std::string();
    lastLevel.clear();
    lastSide.clear();
    lastCode.clear();
    remembered = false;
}

bool RecoveryKeeper::Keep(std::string level, std::string side, std::string code) {
    // Checking whether a write is running first means there is never more than one worker; the
    // caller tries again later.
    if (recovery.folder.empty() || writing())
        return false;
    if (remembered && level == lastLevel && side == lastSide && code == lastCode)
        return false;
    // Assigning to a thread that is still joinable would call std::terminate, so the finished
    // worker is joined first.
    Wait();  // collects the previous, finished write
    lastLevel = level;
    lastSide = side;
    lastCode = code;
    remembered = true;
    // Set before the thread starts, so writing() is true from now until the worker finishes.
    done.store(false);
    // The lambda captures copies of the files, origin and images, and uses `this` only for
    // `failure` and `done`.
    worker = std::thread([this, files = recovery, origin = origin, level = std::move(level), side = std::move(side),
                          code = std::move(code)] {
        std::string error;
        std::error_code ec;
        fs::create_directories(files.folder, ec);
        // The level goes last: its time stamp is what marks the image as newer than a save.
        if (ec) {
            error = "cannot create " + files.folder.string() + ": " + ec.message();
        } else if (WriteFileAtomically(files.origin(), origin, &error) && WriteFileAtomically(files.side(), side, &error)) {
            bool codeKept = true;
            if (!code.empty()) {
                codeKept = WriteFileAtomically(files.code(), code, &error);
            } else if (fs::remove(files.code(), ec); ec) {  // texts saved since: never offer them again
                error = "cannot remove " + files.code().string() + ": " + ec.message();
                codeKept = false;
            }
            if (codeKept)
                WriteFileAtomically(files.level(), level, &error);
        }
        // `failure` is written before the release store; Wait reads it only after joining.
        failure = std::move(error);
        done.store(true, std::memory_order_release);
    });
    return true;
}

void RecoveryKeeper::Remember(std::string level, std::string side, std::string code) {
    Wait();
    lastLevel = std::move(level);
    lastSide = std::move(side);
    lastCode = std::move(code);
    remembered = true;
}

bool RecoveryKeeper::Discard(std::string* error) {
    Wait();
    lastLevel.clear();
    lastSide.clear();
    lastCode.clear();
    remembered = false;
    // The remembered images are forgotten even when there is no folder to remove.
    if (recovery.folder.empty())
        return true;
    std::error_code ec;
    // An error while checking counts as nothing to remove.
    if (!fs::exists(recovery.folder, ec))
        return true;
    return RemoveRecovery(recovery, error);
}

std::string RecoveryKeeper::Wait() {
    if (worker.joinable())
        worker.join();
    // The failure is moved out and cleared, so each one is logged and returned only once.
    std::string out = std::move(failure);
    failure.clear();
    if (!out.empty()) {
        remembered = false;  // written in part or not at all: write again next time
        sf::err() << "Recovery image not written: " << out << std::endl;
    }
    return out;
}

} // namespace rux
