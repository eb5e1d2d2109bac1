#pragma once
// Writing packages: the chosen files of a project in one file, written to a temporary file
// and renamed into place once whole.
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace rux {

struct PackReport {
    bool created = false;              // the package was written
    std::string error;                 // why it was not
    int records = 0;                   // the record count written at offset 6
    std::vector<std::string> skipped;  // one line per file left out
};

// Writes the package of `files` (records in the order given) of project folder L/N to
// `package`. The package itself, when among the files, becomes an empty record. Files that
// vanished, are not regular files, cannot be read whole, are 4 GiB or larger, or lie outside
// the project are left out, named in `skipped`, and not counted. `progress`, when given, goes
// from 0 to 1 with the bytes copied.
PackReport WritePackage(const std::filesystem::path& package, const std::vector<std::filesystem::path>& files,
                        const std::filesystem::path& projectFolder, std::atomic<float>* progress = nullptr);

// The report as a text for the error dialog or the terminal: empty when everything went in.
std::string PackFailureText(const PackReport& report);

} // namespace rux
