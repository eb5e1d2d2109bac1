#pragma once
// The files panel's background loader: lists one folder, then makes the thumbnails of its
// images, on a thread of its own.
//
// Hand-over: the entry list is written by the thread and published whole by an atomic flag;
// from then on only the main thread touches it. Thumbnails pass through a locked list as they
// are made. The thread never touches its own handle: its last act is the atomic `finished`,
// and the main thread joins it in Stop() (also on destruction) before the loader goes away.
#include "files/FileType.hpp"

#include <SFML/Graphics/Image.hpp>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace rux {

struct FolderEntry {
    EntryKind kind;
    std::string name;
};

struct ThumbnailResult {
    std::size_t entry = 0;  // index into the entry list
    sf::Image image;
};

class FolderLoader {
public:
    struct Job {
        std::filesystem::path folder;
        bool thumbnails = true;                        // make thumbnails of images
        std::filesystem::path cache = "Cache/Thumbnails";
        unsigned maxSide = 4096;                       // largest image side to decode
    };

    // Starts the thread.
    explicit FolderLoader(Job job);
    // Stops the thread and waits for it.
    ~FolderLoader();
    FolderLoader(const FolderLoader&) = delete;
    FolderLoader& operator=(const FolderLoader&) = delete;

    // Asks the thread to stop after the entry it works on, and waits until it has ended.
    void Stop();
    // Asks the thread to stop and returns at once; Stop() or destruction joins it later.
    void RequestStop() { m_stop.store(true); }
    // The thread has done its last act; what it made may still wait to be taken.
    bool finished() const { return m_finished.load(std::memory_order_acquire); }
    // The folder's entries, folders first, each group by name: once, as soon as they are listed.
    std::optional<std::vector<FolderEntry>> TakeEntries();
    // The thumbnails made since the last call.
    std::vector<ThumbnailResult> TakeThumbnails();
    // Everything the thread made has been taken.
    bool drained();

private:
    void Run();

    const Job m_job;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_listed{false};
    std::atomic<bool> m_finished{false};
    std::vector<FolderEntry> m_entries;  // the thread's until m_listed, then the main thread's
    bool m_entriesTaken = false;
    std::mutex m_mutex;
    std::vector<ThumbnailResult> m_thumbnails;  // guarded by m_mutex
    std::thread m_thread;                       // last: starts once everything above exists
};

} // namespace rux
