/*
 * Writes pass through a 64 KiB buffer into a temporary file made by mkstemp. m_flushed counts the
 * bytes already in the file and m_buffer holds the rest, so Position is their sum. Truncate and
 * WriteAt reach back into bytes already written. Commit flushes, sets permissions, syncs, closes
 * and renames. Fail keeps only the first error, and ok() then stops every later call.
 */
#include "level/AtomicFile.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rux {

namespace {
// Large pieces keep the system calls few when callers write small ones.
constexpr std::size_t c_bufferSize = 1 << 16;

// Loops because write may take fewer bytes than asked, and retries when a signal interrupts it.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}
} // namespace

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& file) : m_file(file), m_temp(file.string() + ".tmpXXXXXX") {
    // mkstemp rewrites the X's in m_temp in place, so m_temp then names the real temporary file.
    m_fd = ::mkstemp(m_temp.data());
    if (m_fd < 0)
        Fail("cannot create a temporary file beside " + file.string());
    m_buffer.reserve(c_bufferSize);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (m_fd >= 0)
        ::close(m_fd);
    // Commit sets m_fd to -1, so after any Commit this does nothing and Commit removes the
    // temporary file itself when it fails.
    if (!m_committed && m_fd >= 0)
        ::unlink(m_temp.c_str());
}

bool AtomicFileWriter::Fail(const std::string& what) {
    // Reads errno, so no other call may change errno between the failing call and this one.
    if (m_error.empty())
        m_error = what + ": " + std::strerror(errno);
    return false;
}

bool AtomicFileWriter::Flush() {
    if (!ok())
        return false;
    if (!WriteAll(m_fd, m_buffer.data(), m_buffer.size()))
        return Fail("cannot write " + m_file.string());
    m_flushed += m_buffer.size();
    m_buffer.clear();
    return true;
}

bool AtomicFileWriter::Write(const void* data, std::size_t size) {
    if (!ok())
        return false;
    // With 60 KiB buffered, a 10 KiB write flushes first and then buffers. Flushing before a large
    // direct write also keeps the bytes in order.
    if (m_buffer.size() + size > c_bufferSize && !Flush())
        return false;
    if (size >= c_bufferSize) {
        if (!WriteAll(m_fd, static_cast<const char*>(data), size))
            return Fail("cannot write " + m_file.string());
        m_flushed += size;
        return true;
    }
    m_buffer.append(static_cast<const char*>(data), size);
    return true;
}

bool AtomicFileWriter::Truncate(std::uint64_t size) {
    if (!ok())
        return false;
    // With 100 bytes flushed and 20 buffered, Truncate(110) only shortens the buffer to 10 bytes.
    // Truncate(50) drops the buffer, cuts the file and seeks, so the next Write appends at 50. A
    // size past the end changes nothing.
    if (size >= m_flushed) {
        if (size < Position())
            m_buffer.resize(static_cast<std::size_t>(size - m_flushed));
        return true;
    }
    m_buffer.clear();
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0 || ::lseek(m_fd, static_cast<off_t>(size), SEEK_SET) < 0)
        return Fail("cannot write " + m_file.string());
    m_flushed = size;
    return true;
}

bool AtomicFileWriter::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    if (!ok())
        return false;
    if (offset + size > Position()) {
        m_error = "write past the end of " + m_file.string();
        return false;
    }
    // The buffer must reach the file before pwrite. pwrite leaves the file offset alone, so later
    // Writes still append.
    if (!Flush())
        return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(m_fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail("cannot write " + m_file.string());
        }
        bytes += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::Commit(bool sync) {
    if (!Flush())
        return false;
    // mkstemp creates 0600; give the file the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(m_fd, 0666 & ~mask);
    const bool synced = !sync || ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!synced || !closed) {
        // errno is saved around unlink so that Fail reports the close or sync error.
        const int saved = errno;
        ::unlink(m_temp.c_str());
        errno = saved;
        return Fail("cannot write " + m_file.string());
    }
    if (::rename(m_temp.c_str(), m_file.c_str()) != 0) {
        const int saved = errno;
        ::unlink(m_temp.c_str());
        errno = saved;
        return Fail("cannot replace " + m_file.string());
    }
    m_committed = true;
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error) {
    return WriteFileAtomically(file, bytes, bytes.size(), {}, error);
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::size_t chunk,
                         const std::function<void(std::size_t, std::size_t)>& beforeChunk, std::string* error) {
    // A chunk of 0 becomes 1. Ten bytes in chunks of 4 call beforeChunk at 0, 4 and 8.
    chunk = std::max<std::size_t>(chunk, 1);
    AtomicFileWriter writer(file);
    for (std::size_t done = 0; done < bytes.size() && writer.ok(); done += chunk) {
        if (beforeChunk)
            beforeChunk(done, bytes.size());
        writer.Write(bytes.data() + done, std::min(chunk, bytes.size() - done));
    }
    // After a failed write the loop has stopped, and Commit returns false with that first error.
    if (writer.Commit())
        return true;
    if (error)
        *error = writer.error();
    return false;
}

} // namespace rux
