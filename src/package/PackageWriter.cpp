/*
 * Writes a package of the given files in one pass through an AtomicFileWriter. Every file is first
 * checked and sized, so progress can be a fraction of the total bytes. Each file then becomes a
 * record. A zero count is written up front and patched once the number of written records is
 * known. A file that cannot be read whole is skipped and its partial record cut off. The package
 * itself, if listed, becomes an empty record, and the package file is replaced only if Commit
 * succeeds.
 */
#include "package/PackageWriter.hpp"

#include "level/AtomicFile.hpp"
#include "package/PackageFormat.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace rux {

namespace {

bool SamePath(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    // equivalent needs both paths to exist, so on failure this compares absolute normalized paths.
    // That way a package not yet written still matches its own entry.
    if (fs::equivalent(a, b, ec))
        return true;
    return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

void PutField(AtomicFileWriter& out, std::uint32_t value) {
    char field[4];
    PutU32(field, value);
    out.Write(field, 4);
}

// Why `file` cannot go into a package; empty when it can, with its size.
std::string CheckFile(const fs::path& file, std::uint64_t& size) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    // Uses status, not symlink_status, so a link is judged by its target.
    if (!fs::exists(status))
        return "it is gone";
    if (!fs::is_regular_file(status))
        return "not a regular file";
    size = fs::file_size(file, ec);
    if (ec)
        return ec.message();
    // Sizes go into a 32-bit field, so files of 2^32 bytes or more are refused.
    if (size >= c_packageMaxFileSize)
        return "4 GiB or larger";
    return {};
}

} // namespace

PackReport WritePackage(const fs::path& package, const std::vector<fs::path>& files, const fs::path& projectFolder,
                        std::atomic<float>* progress) {
    PackReport report;
    if (progress)
        progress->store(0.f);
    std::vector<std::uint64_t> sizes(files.size(), 0);
    std::vector<std::string> problems(files.size());
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The package's own path is not checked, since it may not exist yet.
        if (SamePath(files[i], package))
            continue;
        problems[i] = CheckFile(files[i], sizes[i]);
        if (problems[i].empty())
            total += sizes[i];
    }

    AtomicFileWriter out(package);
    out.Write(c_RPK_VERSION.data(), c_RPK_VERSION.size());
    PutField(out, 0);  // the count, patched once the records are written
    std::uint64_t copied = 0;
    std::vector<char> chunk(1 << 16);
    for (std::size_t i = 0; i < files.size() && out.ok(); ++i) {
        const fs::path& file = files[i];
        if (SamePath(file, package)) {
            // The package's own entry gets an empty name and no data. It is counted as a record,
            // and readers skip it.
            PutField(out, 0);
            PutField(out, 0);
            ++report.records;
            continue;
        }
        const auto name = PackageName(projectFolder, file);
        // A problem found in the first pass takes precedence over a missing record name.
        if (!name && problems[i].empty())
            problems[i] = "not a file of the project";
        std::unique_ptr<std::FILE, FileCloser> in;
        if (problems[i].empty()) {
            in.reset(std::fopen(file.c_str(), "rb"));
            if (!in)
                problems[i] = std::strerror(errno);
        }
        if (!problems[i].empty()) {
            report.skipped.push_back(file.string() + ": " + problems[i]);
            continue;
        }
        // The start of the record is kept so a failed copy can be cut off.
        const std::uint64_t recordStart = out.Position();
        PutField(out, static_cast<std::uint32_t>(name->size()));
        out.Write(name->data(), name->size());
        // The size from the first pass is stored, so a file that grew since is copied only up to
        // that size.
        PutField(out, static_cast<std::uint32_t>(sizes[i]));
        std::uint64_t left = sizes[i];
        while (left > 0 && out.ok()) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
            if (std::fread(chunk.data(), 1, want, in.get()) != want)
                break;
            out.Write(chunk.data(), want);
            left -= want;
            copied += want;
            // Progress is bytes copied over bytes expected. With a total of 0 it stays at 0 until
            // the end.
            if (progress && total)
                progress->store(static_cast<float>(static_cast<double>(copied) / static_cast<double>(total)));
        }
        if (left > 0 && out.ok()) {
            // The file shrank or failed while it was read: take the whole record back.
            out.Truncate(recordStart);
            report.skipped.push_back(file.string() + ": it could not be read whole");
            continue;
        }
        ++report.records;
    }
    char count[4];
    // Patched at offset 6, just after the magic, with the records actually written: the own record
    // counts, skipped files do not.
    PutU32(count, static_cast<std::uint32_t>(report.records));
    out.WriteAt(6, count, 4);
    if (!out.Commit()) {
        report.error = out.error();
        // On a failed commit nothing counts as written.
        report.records = 0;
        return report;
    }
    report.created = true;
    if (progress)
        progress->store(1.f);
    return report;
}

std::string PackFailureText(const PackReport& report) {
    // Once the package exists, the text lists only skipped files and is empty when none were
    // skipped.
    if (!report.created)
        return "The package was not written: " + report.error;
    std::string text;
    if (!report.skipped.empty())
        text = "Left out of the package:\n";
    for (const std::string& line : report.skipped)
        text += "  " + line + "\n";
    return text;
}

} // namespace rux
