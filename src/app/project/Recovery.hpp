#pragma once
// Crash recovery: while the open level has changes that are not saved, the editor keeps a
// copy of its level and side file images in Backups/N/recovery, never over the user's files,
// and beside them the texts of code editors with unsaved changes. A save or a deliberate quit
// removes the copy; a killed editor leaves it for the next start.
#include "app/project/Project.hpp"
#include "code/CodeTextImage.hpp"

#include <atomic>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace rux {

struct RecoveryFiles {
    std::filesystem::path folder;  // Backups/N/recovery

    std::filesystem::path level() const { return folder / "level.rux"; }
    std::filesystem::path side() const { return folder / "level.led"; }
    // The unsaved code editor texts (see SerializeCodeTexts); absent when there are none.
    std::filesystem::path code() const { return folder / "code.txt"; }
    // The project folder the image belongs to: recovery folders are kept by project name, and
    // a project of the same name elsewhere must never be offered another's changes.
    std::filesystem::path origin() const { return folder / "origin.txt"; }
    bool exists() const;
    static RecoveryFiles Of(const std::filesystem::path& backups, const std::string& projectName);
};

// What to do with a recovery image found when a project opens.
struct RecoveryCheck {
    enum Kind {
        None,       // no image (or one of another project)
        Older,      // the level file was written after it: not offered
        Identical,  // holds what the level file holds: stale
        Offer       // newer than the level file and different: ask the user
    } kind = None;
    std::tm written{};  // local time the image was written
    // Whether the level part is worth recovering; false when only code texts are.
    bool levelChanged = false;
    // Unsaved code editor texts the image holds: offered whatever the level part is.
    std::vector<CodeTextImage> code;
};

// `imageWhenMissing` is the level as opened, the comparison when there is no level file yet.
RecoveryCheck CheckRecovery(const RecoveryFiles& files, const ProjectPaths& project, std::string_view imageWhenMissing);

// Removes the image's files and the folder; false (with the reason) when one stays behind.
bool RemoveRecovery(const RecoveryFiles& files, std::string* error = nullptr);

// Keeps the recovery image of one project up to date. Images are serialised by the caller
// (on the main thread, where the scene lives) and written here on a worker thread, each file
// through the atomic writer, so the frame never waits for the disk.
class RecoveryKeeper {
public:
    explicit RecoveryKeeper(std::filesystem::path backups = "Backups") : backups(std::move(backups)) {}
    ~RecoveryKeeper();
    RecoveryKeeper(const RecoveryKeeper&) = delete;
    RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

    // The project whose changes are kept; forgets what was written for the one before.
    void SetProject(const ProjectPaths& project);
    const RecoveryFiles& files() const { return recovery; }

    // Writes the images when they differ from the last ones written; `code` is the code texts
    // file (empty: none, and an older one is removed). False when nothing was started:
    // unchanged, no project, or the previous write still running (try again later).
    bool Keep(std::string level, std::string side, std::string code = {});
    // The images the recovery files hold already (after recovering them), so they are not
    // written again until something changes.
    void Remember(std::string level, std::string side, std::string code = {});
    // The changes were saved or deliberately dropped: waits for a write in flight, then
    // removes the files. False (with the reason) when they could not be removed.
    bool Discard(std::string* error = nullptr);

    bool writing() const { return worker.joinable() && !done.load(std::memory_order_acquire); }
    // Waits for a write in flight; its failure, if any, is returned (and forgotten).
    std::string Wait();

private:
    std::filesystem::path backups;
    RecoveryFiles recovery;
    std::string origin;
    std::string lastLevel, lastSide, lastCode;
    bool remembered = false;
    std::thread worker;
    std::atomic<bool> done{true};
    std::string failure;  // written by the worker before `done`, read after joining
};

} // namespace rux
