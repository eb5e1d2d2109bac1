#pragma once
// Reading packages: a listing pass that checks the whole file before anything is written,
// then unpacking into a project, each file through a temporary file and a rename.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sf { class InputStream; }

namespace rux {

struct PackageRecord {
    std::string name;              // as stored; empty for the package's own record
    std::uint32_t size = 0;        // data bytes
    std::int64_t dataOffset = 0;   // where the data starts in the package
    bool nameTooLong = false;      // the name was longer than c_packageMaxNameLength and not read
};

struct PackageListing {
    enum class Status { Ok, CannotOpen, NotAPackage, Damaged };
    Status status = Status::Ok;
    std::string error;             // what is wrong, when status is not Ok
    std::vector<PackageRecord> records;

    bool ok() const { return status == Status::Ok; }
};

// Reads every record header and checks that every length fits in the bytes that remain and
// that nothing follows the last record.
PackageListing ListPackage(sf::InputStream& stream);
PackageListing ListPackage(const std::filesystem::path& package);

struct UnpackReport {
    PackageListing::Status status = PackageListing::Status::Ok;
    std::string error;                  // why nothing was written, when status is not Ok
    int written = 0;
    std::vector<std::string> problems;  // one line per record that was not written

    bool ok() const { return status == PackageListing::Status::Ok && problems.empty(); }
};

// Only the records whose target path this returns true for are written; empty: all.
using UnpackFilter = std::function<bool(const std::filesystem::path& target)>;

// Unpacks into project folder L/N (created when missing). A package that fails the listing
// pass writes nothing. Records with names that are not accepted (see PackageTarget), and
// targets that cannot be written, are skipped and named in `problems`; an existing target is
// replaced only by its whole new content.
UnpackReport UnpackPackage(sf::InputStream& stream, const std::filesystem::path& projectFolder,
                           const UnpackFilter& wanted = {});
UnpackReport UnpackPackage(const std::filesystem::path& package, const std::filesystem::path& projectFolder,
                           const UnpackFilter& wanted = {});

// A name from a package made fit for a message: bytes below 32 and 127 as \xNN.
std::string PrintableName(const std::string& name);

} // namespace rux
