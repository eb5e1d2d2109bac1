// pack and unpack: a project and its package, for build steps and scripts.
#include "Commands.hpp"

#include "package/PackageFormat.hpp"
#include "package/PackageSelection.hpp"
#include "package/PackageWriter.hpp"

#include <iostream>
#include <system_error>

namespace fs = std::filesystem;

namespace ruxlevel {

// Resolves the L/N argument to its project folder and stops before OUT is touched when that folder
// is not a directory; the error_code overload keeps a filesystem error from throwing.
int Pack(const std::string& project, const std::string& out) {
    const fs::path folder = rux::NormalProjectFolder(project);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        return Fail(project, "no such project folder");
    }
    // Exactly what the save-package dialog writes with every file ticked.
    rux::PackageStorage storage;
    // The selection is prepared for the folder first, then the folder is ticked, and SelectedFiles
    // turns what is ticked into the list that WritePackage stores.
    rux::PrepareSaveSelection(storage, folder);
    rux::SetFolderSelected(storage, folder, true, true);
    const rux::PackReport report = rux::WritePackage(out, rux::SelectedFiles(storage), folder);
    if (!report.created) {
        return Fail(out, report.error);
    }
    for (const std::string& line : report.skipped)
        std::cerr << "rux-level: left out " << line << "\n";
    std::cout << out << ": " << report.records << " files\n";
    // A package that left files out is still written, but the exit status is 1 so that a build
    // step notices.
    return report.skipped.empty() ? 0 : 1;
}

int Unpack(const std::string& package, const std::string& project) {
    const rux::UnpackReport report = rux::UnpackPackage(package, rux::NormalProjectFolder(project));
    if (report.status != rux::PackageListing::Status::Ok) {
        return Fail(package, report.error);
    }
    for (const std::string& line : report.problems)
        std::cerr << "rux-level: " << line << "\n";
    std::cout << project << ": " << report.written << " files\n";
    // As with pack, the files written are counted, yet any problem line makes the exit status 1.
    return report.problems.empty() ? 0 : 1;
}

} // namespace ruxlevel
