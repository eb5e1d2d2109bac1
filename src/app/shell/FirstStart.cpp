#include "app/shell/FirstStart.hpp"

#include "package/PackageReader.hpp"

#include <system_error>

namespace fs = std::filesystem;

namespace rux {

bool UnpackExampleOnFirstStart(const fs::path& projects, const fs::path& package, std::string& error) {
    std::error_code ec;
    if (fs::exists(projects, ec) && !fs::is_empty(projects, ec))
        return false;
    if (ec) {
        error = projects.string() + ": " + ec.message();
        return false;
    }
    const fs::path folder = projects / c_firstStartProject;
    const UnpackReport report = UnpackPackage(package, folder);
    if (report.status != PackageListing::Status::Ok) {
        // A package that fails its check writes nothing; the folder made for it goes too, so
        // the next start tries again instead of showing an empty example.
        error = package.string() + ": " + report.error;
        fs::remove(folder, ec);
        return false;
    }
    return true;
}

} // namespace rux
