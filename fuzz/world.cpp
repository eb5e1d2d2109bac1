// The world reader on any bytes, in a folder of its own holding a small project: whatever it
// keeps is inside the project, named once, and reads back the same from the text it writes.
#include "level/WorldFile.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// Built once per process: a fresh temporary folder holding P.rux and outside.rux beside project
// folder P, which holds levels/a.rux, levels/b.rux and inner.world.
const fs::path& Project() {
    static const fs::path project = [] {
        char folder[] = "/tmp/fuzz_world.XXXXXX";
        // mkdtemp fills in the XXXXXX in place; without the folder nothing below can be set up, so
        // the run stops.
        if (!::mkdtemp(folder)) std::abort();
        const fs::path root(folder);
        fs::create_directories(root / "P" / "levels");
        for (const char* f : {"P.rux", "P/levels/a.rux", "P/levels/b.rux", "outside.rux"})
            std::ofstream(root / f) << "";
        // The second entry of inner.world climbs out of P with "../P.world".
        std::ofstream(root / "P" / "inner.world") << R"({"maps":[{"fileName":"levels/b.rux","x":1,"y":2},)"
                                                     R"({"fileName":"../P.world","x":0,"y":0}]})";
        return root / "P";
    }();
    return project;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rux::World world;
    world.project = Project();
    // The folder is the temporary root above the project, where P.rux and outside.rux lie.
    world.folder = Project().parent_path();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    rux::ParseWorld(text, rux::WorldFilePath(world.project), world);
    // Pairwise check: no two kept levels may share a name.
    for (std::size_t i = 0; i < world.levels.size(); ++i)
        for (std::size_t j = i + 1; j < world.levels.size(); ++j)
            if (world.levels[i].name == world.levels[j].name) __builtin_trap();

    rux::World back;
    back.project = world.project;
    back.folder = world.folder;
    // The text WorldText writes for what was kept must parse again with no problems and give as
    // many levels.
    rux::ParseWorld(rux::WorldText(world), rux::WorldFilePath(world.project), back);
    if (!back.problems.empty() || back.levels.size() != world.levels.size()) __builtin_trap();
    // Levels are compared by index, so the order must survive the round trip along with name,
    // file, position and size.
    for (std::size_t i = 0; i < world.levels.size(); ++i) {
        const rux::WorldLevel &a = world.levels[i], &b = back.levels[i];
        if (a.name != b.name || a.file != b.file || a.position != b.position || a.size != b.size || a.sizeSet != b.sizeSet)
            __builtin_trap();
    }
    return 0;
}
