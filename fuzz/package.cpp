// Packages read from memory: the listing pass must either refuse the bytes with a reason or
// describe records that lie wholly inside them; the import dialog's file choice is built from
// every accepted name, and unpacking with nothing chosen writes nothing. A sizeless stream
// must be refused without reading past what it holds.
#include "FuzzStreams.hpp"
#include "package/PackageFormat.hpp"
#include "package/PackageReader.hpp"
#include "package/PackageSelection.hpp"

#include <SFML/System/MemoryInputStream.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static const fs::path project = fs::temp_directory_path() / "rux-fuzz-package" / "Project";

    sf::MemoryInputStream in;
    in.open(data, size);
    const rux::PackageListing listing = rux::ListPackage(in);
    if (!listing.ok()) {
        if (listing.error.empty() || !listing.records.empty()) std::abort();
    } else {
        std::uint64_t end = rux::c_packageHeaderSize;
        for (const rux::PackageRecord& record : listing.records) {
            if (record.dataOffset < 0 || std::uint64_t(record.dataOffset) + record.size > size) std::abort();
            end = std::uint64_t(record.dataOffset) + record.size;
            if (!record.nameTooLong && record.name.size() > rux::c_packageMaxNameLength) std::abort();
            if (const auto target = rux::PackageTarget(project, record.name)) {
                const fs::path inside = target->lexically_relative(project.parent_path());
                if (inside.empty() || *inside.begin() == "..") std::abort();
            }
        }
        if (end != size) std::abort();
        rux::PackageStorage storage;
        rux::PrepareImportSelection(storage, listing, project);
        const rux::UnpackReport report = rux::UnpackPackage(in, project, [](const fs::path&) { return false; });
        if (report.written != 0) std::abort();
    }
    SizelessStream sizeless(data, size);
    if (rux::ListPackage(sizeless).ok()) std::abort();
    return 0;
}
