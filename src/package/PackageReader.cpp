/*
 * Reads packages in two passes over one stream. ListPackage walks every record header, checks each
 * length against the bytes that remain, and keeps only names, sizes and data offsets.
 * UnpackPackage writes nothing until that listing succeeds. It then seeks to each record's offset
 * and copies the data to the path PackageTarget gives, through an AtomicFileWriter, so a target
 * changes only on Commit. A written ".world" record is afterwards made to name the project it
 * landed in. The path overloads only open the file and pass the stream on.
 */
#include "package/PackageReader.hpp"

#include "level/AtomicFile.hpp"
#include "level/FileIO.hpp"
#include "level/WorldFile.hpp"
#include "package/PackageFormat.hpp"

#include <SFML/System/FileInputStream.hpp>

#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace rux {

namespace {

// sf::InputStream::read may return fewer bytes than asked, so this loops. A return of 0 or -1
// counts as failure, since a read that ends early means a cut-short package.
bool ReadExact(sf::InputStream& stream, char* out, std::int64_t size) {
    while (size > 0) {
        const sf::Int64 n = stream.read(out, size);
        if (n <= 0)
            return false;
        out += n;
        size -= n;
    }
    return true;
}

// The records are cleared so a damaged listing can never be unpacked in part.
PackageListing Damaged(PackageListing listing, const std::string& what) {
    listing.status = PackageListing::Status::Damaged;
    listing.error = "damaged package: " + what;
    listing.records.clear();
    return listing;
}

} // namespace

std::string PrintableName(const std::string& name) {
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes 0–31 and 127 become \xNN; for example, a newline (10) becomes \x0A. Four
        // characters plus the terminator fit in hex[5]. Bytes 128 and up are kept as they are.
        if (byte < 32 || byte == 127) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

PackageListing ListPackage(sf::InputStream& stream) {
    PackageListing listing;
    const std::int64_t size = stream.getSize();
    char head[c_packageHeaderSize];
    if (size < 0) {
        // Every length is checked against the bytes that remain, which needs the total.
        listing.status = PackageListing::Status::CannotOpen;
        listing.error = "cannot tell the size of the package";
        return listing;
    }
    // The magic is checked before the count, so a file of another kind, or one shorter than 6
    // bytes, is NotAPackage rather than Damaged.
    if (stream.seek(0) != 0 || size < 6 || !ReadExact(stream, head, 6) ||
        std::string_view(head, 6) != c_RPK_VERSION) {
        listing.status = PackageListing::Status::NotAPackage;
        listing.error = "not a package (it does not begin with " + std::string(c_RPK_VERSION) + ")";
        return listing;
    }
    if (size < static_cast<std::int64_t>(c_packageHeaderSize) || !ReadExact(stream, head + 6, 4))
        return Damaged(listing, "no record count");
    // The count is read as signed, so a stored value of 2^31 or more becomes negative and is
    // refused.
    const auto count = static_cast<std::int32_t>(GetU32(head + 6));
    if (count < 0)
        return Damaged(listing, "negative record count");
    std::int64_t pos = c_packageHeaderSize;
    char field[4];
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string where = "record " + std::to_string(i + 1) + " of " + std::to_string(count);
        PackageRecord record;
        // The stream is sought to `pos` every time because an over-long name, and all data, are
        // stepped over without being read.
        if (size - pos < 4 || stream.seek(pos) != pos || !ReadExact(stream, field, 4))
            return Damaged(listing, where + " is cut short");
        pos += 4;
        const std::uint32_t nameLength = GetU32(field);
        // The length is compared with the bytes left before any allocation. For example, with size
        // 20 and pos 14, six bytes remain, so a nameLength of 7 is refused.
        if (nameLength > static_cast<std::uint64_t>(size - pos))
            return Damaged(listing, where + ": its name runs past the end");
        // A name that fits the file but exceeds the limit is skipped unread. The record stays in
        // the listing so unpacking can report it.
        if (nameLength > c_packageMaxNameLength) {
            record.nameTooLong = true;
        } else {
            record.name.resize(nameLength);
            if (!ReadExact(stream, record.name.data(), nameLength))
                return Damaged(listing, where + ": its name cannot be read");
        }
        pos += nameLength;
        if (size - pos < 4 || stream.seek(pos) != pos || !ReadExact(stream, field, 4))
            return Damaged(listing, where + " is cut short");
        pos += 4;
        record.size = GetU32(field);
        // Sizes up to 2^32-1 are compared in 64 bits with the bytes left.
        if (record.size > static_cast<std::uint64_t>(size - pos))
            return Damaged(listing, where + ": its data runs past the end");
        record.dataOffset = pos;
        pos += record.size;
        listing.records.push_back(std::move(record));
    }
    // Bytes after the last record mark the whole package damaged, which also catches a count that
    // is too small.
    if (pos != size)
        return Damaged(listing, std::to_string(size - pos) + " bytes after the last record");
    return listing;
}

namespace {
// False, with the reason, when `package` is not a file that can be read.
bool OpenPackageFile(const fs::path& package, sf::FileInputStream& stream, std::string& error) {
    std::error_code ec;
    // is_regular_file comes first, so a folder or a missing path gives the same message. Its error
    // code is ignored, and a failing check reads as false.
    if (fs::is_regular_file(package, ec) && stream.open(package.string()))
        return true;
    error = "cannot open " + package.string();
    return false;
}
} // namespace

PackageListing ListPackage(const fs::path& package) {
    sf::FileInputStream stream;
    PackageListing listing;
    if (!OpenPackageFile(package, stream, listing.error)) {
        listing.status = PackageListing::Status::CannotOpen;
        return listing;
    }
    return ListPackage(stream);
}

namespace {

// Empty when the record was written; otherwise why not.
std::string WriteRecord(sf::InputStream& stream, const PackageRecord& record, const fs::path& target) {
    std::error_code ec;
    // Parent folders are made on demand, such as N/levels for a further level. An existing folder
    // is not an error.
    fs::create_directories(target.parent_path(), ec);
    if (ec)
        return "cannot create the folder " + target.parent_path().string() + ": " + ec.message();
    // A folder at the target cannot become a file, so this is reported before any writing starts.
    if (fs::is_directory(target, ec))
        return "a folder of that name is in the way";
    AtomicFileWriter out(target);
    if (stream.seek(record.dataOffset) != record.dataOffset)
        return "cannot read the package";
    char chunk[1 << 16];
    std::uint64_t left = record.size;
    // Copies in 64 KiB chunks and stops once the writer is no longer ok, leaving the outcome to
    // Commit.
    while (left > 0 && out.ok()) {
        const auto n = static_cast<std::int64_t>(std::min<std::uint64_t>(left, sizeof chunk));
        // Every length was checked in the listing pass, so a short read here means the stream
        // changed since.
        if (!ReadExact(stream, chunk, n))
            return "the package changed while it was read";
        out.Write(chunk, static_cast<std::size_t>(n));
        left -= static_cast<std::uint64_t>(n);
    }
    if (!out.Commit())
        return out.error();
    return {};
}

// A world names its project's files with the project's name: unpacked into a project of
// another name, it is made to name that project's. Empty when done; otherwise why not.
std::string MoveWorld(const fs::path& file, const fs::path& projectFolder) {
    std::string text, error;
    if (!ReadWholeFile(file, text, &error))
        return error;
    const std::string moved = MoveWorldToProject(text, NormalProjectFolder(projectFolder).filename().string());
    // When the world already names this project, the text comes back unchanged and the file is not
    // rewritten.
    if (moved == text || WriteFileAtomically(file, moved, &error))
        return {};
    return error;
}

} // namespace

UnpackReport UnpackPackage(sf::InputStream& stream, const fs::path& projectFolder, const UnpackFilter& wanted) {
    UnpackReport report;
    const PackageListing listing = ListPackage(stream);
    if (!listing.ok()) {
        report.status = listing.status;
        report.error = listing.error;
        return report;
    }
    std::error_code ec;
    // The folder is created only after the listing pass, so a package that fails it leaves no
    // folder behind.
    fs::create_directories(projectFolder, ec);
    if (ec) {
        report.problems.push_back("Cannot create " + projectFolder.string() + ": " + ec.message());
        return report;
    }
    for (const PackageRecord& record : listing.records) {
        // A too-long name is also empty, because it was never read, so only an empty name that is
        // not too long is the package's own record.
        if (record.name.empty() && !record.nameTooLong)
            continue;  // the package's own record
        // `why` starts as the too-long reason. PackageTarget overwrites it only when it refuses a
        // name.
        std::string why = "name longer than " + std::to_string(c_packageMaxNameLength) + " bytes";
        const auto target = record.nameTooLong ? std::nullopt : PackageTarget(projectFolder, record.name, &why);
        if (!target) {
            report.problems.push_back("Skipped \"" + PrintableName(record.name) + "\": " + why);
            continue;
        }
        // The filter sees targets only after the name checks, so refused names are reported even
        // if the filter would have skipped them.
        if (wanted && !wanted(*target))
            continue;
        why = WriteRecord(stream, record, *target);
        // Only the beside ".world" record is moved to the new project name; a world file inside
        // the folder keeps its text.
        if (why.empty() && record.name == ".world")
            why = MoveWorld(*target, projectFolder);
        if (why.empty())
            ++report.written;
        else
            report.problems.push_back("Cannot write " + target->string() + ": " + why);
    }
    return report;
}

UnpackReport UnpackPackage(const fs::path& package, const fs::path& projectFolder, const UnpackFilter& wanted) {
    sf::FileInputStream stream;
    UnpackReport report;
    if (!OpenPackageFile(package, stream, report.error)) {
        report.status = PackageListing::Status::CannotOpen;
        return report;
    }
    return UnpackPackage(stream, projectFolder, wanted);
}

} // namespace rux
