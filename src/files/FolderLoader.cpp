/*
 * Lists one folder and makes its image thumbnails on the loader's own thread, handing the results
 * to the main thread. Run sorts the listing, publishes it through m_listed, then adds thumbnails
 * one image at a time to the locked m_thumbnails. The main thread polls TakeEntries and
 * TakeThumbnails each frame, and uses drained() to tell when a stopped loader has nothing left to
 * give.
 */
#include "files/FolderLoader.hpp"

#include "files/Thumbnails.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace rux {

// m_thread is declared last, so it is built last and Run starts only once m_job and the flags
// exist; members are built in declaration order, not in the order this list gives.
FolderLoader::FolderLoader(Job job) : m_job(std::move(job)), m_thread([this] { Run(); }) {}

// Joining here is required: destroying a std::thread that is still joinable calls std::terminate.
FolderLoader::~FolderLoader() { Stop(); }

void FolderLoader::Stop() {
    RequestStop();
    if (m_thread.joinable())
        m_thread.join();
}

std::optional<std::vector<FolderEntry>> FolderLoader::TakeEntries() {
    // m_entriesTaken is only touched by the main thread; the acquire load pairs with the release
    // store in Run, so the moved list is complete when it is read.
    if (m_entriesTaken || !m_listed.load(std::memory_order_acquire))
        return std::nullopt;
    m_entriesTaken = true;
    return std::move(m_entries);
}

std::vector<ThumbnailResult> FolderLoader::TakeThumbnails() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_thumbnails, {});
}

bool FolderLoader::drained() {
    if (!finished() || (m_listed.load(std::memory_order_acquire) && !m_entriesTaken))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_thumbnails.empty();
}

void FolderLoader::Run() {
    std::vector<FolderEntry> entries;
    std::error_code ec;
    // Any error ends the listing quietly; a folder that cannot be opened gives an empty list,
    // which is still published.
    for (fs::directory_iterator it(m_job.folder, ec), end; !ec && it != end && !m_stop.load(); it.increment(ec)) {
        // With the error-code overload, is_directory gives false on failure, so such an entry is
        // sorted as a file.
        std::error_code typeEc;
        const std::string name = it->path().filename().string();
        entries.push_back({EntryKindOf(name, it->is_directory(typeEc)), name});
    }
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        const bool aFolder = a.kind.type == FileType::Folder, bFolder = b.kind.type == FileType::Folder;
        // Folders come first, then plain byte order, so upper case sorts before lower case:
        // "B.png" before "a.png".
        return aFolder != bFolder ? aFolder : a.name < b.name;
    });
    // The thread keeps what it needs for the thumbnails; the list itself changes hands whole.
    std::vector<std::pair<std::size_t, std::string>> images;
    // Indices are taken after sorting, so each ThumbnailResult::entry matches the order of the
    // published list.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].kind.type == FileType::Image)
            images.emplace_back(i, entries[i].name);
    m_entries = std::move(entries);
    m_listed.store(true, std::memory_order_release);

    if (m_job.thumbnails) {
        for (const auto& [index, name] : images) {
            if (m_stop.load())
                break;
            if (auto picture = LoadThumbnail(m_job.folder / name, m_job.cache, m_job.maxSide)) {
                // The lock covers only the push, not the decoding, so TakeThumbnails never waits
                // for an image to load.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_thumbnails.push_back({index, std::move(*picture)});
            }
        }
    }
    m_finished.store(true, std::memory_order_release);
}

} // namespace rux
