#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace rux {

// Writes bytes to a temporary file beside `file`, flushes and syncs it, then renames it
// into place, so a reader sees either the old file or the whole new one. On failure the
// old file is untouched, false is returned and `error` (when given) says why.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr);

// The same, writing at most `chunk` bytes at a time and calling beforeChunk(written, total)
// before each, so a long write can show its progress.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::size_t chunk,
                         const std::function<void(std::size_t written, std::size_t total)>& beforeChunk,
                         std::string* error = nullptr);

// The same for a file written in pieces: everything goes to a temporary file beside `file`,
// which Commit() syncs and renames into place. Destroyed uncommitted, it removes the
// temporary file and leaves the old file as it was. After the first failure every call
// returns false and error() says why.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::filesystem::path& file);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // True while nothing has failed.
    bool ok() const { return m_fd >= 0 && m_error.empty(); }
    // Why the last call failed; empty while ok().
    const std::string& error() const { return m_error; }
    // Appends `size` bytes.
    bool Write(const void* data, std::size_t size);
    // The number of bytes written so far.
    std::uint64_t Position() const { return m_flushed + m_buffer.size(); }
    // Drops everything after the first `size` bytes, so a piece can be taken back.
    bool Truncate(std::uint64_t size);
    // Overwrites bytes written earlier, from `offset` on; does not extend the file.
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    // Syncs the temporary file and renames it over the target. Without `sync` the rename still
    // replaces the file whole for every reader, but a crash of the system may leave it empty:
    // for caches that can be made again.
    bool Commit(bool sync = true);

private:
    bool Flush();
    bool Fail(const std::string& what);

    std::filesystem::path m_file;
    std::string m_temp;
    int m_fd = -1;
    bool m_committed = false;
    std::uint64_t m_flushed = 0;
    std::string m_buffer;
    std::string m_error;
};

} // namespace rux
