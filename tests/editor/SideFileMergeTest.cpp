// Three-way merges of editor side files.
#include "editor/SideFile.hpp"
#include "editor/SideFileMerge.hpp"
#include "level/Graphics.hpp"
#include <functional>
#include <gtest/gtest.h>

namespace {

using Edit = std::function<void(rux::Level&)>;

rux::ParticleSystem& System(rux::Level& l, const char* name) { return *l.objects.at(name).particleSystem; }

// Builds a fresh level with particle systems Fire and Smoke, switching headless mode on first. It
// applies the edits in order and returns the written side file text. Side({}) serves as the merge
// base.
std::string Side(const std::vector<Edit>& edits) {
    rux::Graphics::setHeadless(true);
    rux::Level l;
    for (const char* name : {"Fire", "Smoke"}) l.objects[name].UseParticleSystem();
    for (const Edit& e : edits) e(l);
    std::string out;
    rux::WriteSideFile(l, out);
    return out;
}

const Edit c_burst = [](rux::Level& l) { System(l, "Fire").continuousEmission = false; };
// Sets slot 1 of Fire's event targets to the Smoke system.
const Edit c_link = [](rux::Level& l) { System(l, "Fire").eventTargets[1] = &System(l, "Smoke"); };
// c_long and c_short set the same field to different values, so placing them on opposite sides
// produces the one conflict.
const Edit c_long = [](rux::Level& l) { System(l, "Smoke").emitDuration = 5000; };
const Edit c_short = [](rux::Level& l) { System(l, "Smoke").emitDuration = 10; };

TEST(SideFileMerge, TakesBothSidesFieldsAndKeepsOursOnAConflict) {
    std::string merged, error;
    std::vector<rux::MergeConflict> conflicts;
    // Ours has burst and long, theirs has link and short. Fields changed on only one side are all
    // taken, while the clashing emit duration keeps ours (5000) and is listed as a conflict.
    ASSERT_TRUE(rux::MergeSideFiles(Side({}), Side({c_burst, c_long}), Side({c_link, c_short}), merged, conflicts, error)) << error;
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(rux::ConflictText(conflicts), "conflict: \"Smoke\" emit duration: ours 5000 us; theirs 10 us\n");
    EXPECT_EQ(merged, Side({c_burst, c_long, c_link}));

    conflicts.clear();
    ASSERT_TRUE(rux::MergeSideFiles(Side({}), Side({c_burst}), Side({c_link}), merged, conflicts, error));
    EXPECT_TRUE(conflicts.empty());
    EXPECT_EQ(merged, Side({c_burst, c_link}));
}

TEST(SideFileMerge, DamagedInputsAreRefusedAndNothingIsWritten) {
    std::string merged = "untouched", error;
    std::vector<rux::MergeConflict> conflicts;
    const std::string good = Side({});
    // Ours is cut short by three characters. Both refusals leave merged with its earlier text, and
    // the error names the damaged side.
    EXPECT_FALSE(rux::MergeSideFiles(good, good.substr(0, good.size() - 3), good, merged, conflicts, error));
    EXPECT_NE(error.find("ours: damaged side file"), std::string::npos) << error;
    EXPECT_FALSE(rux::MergeSideFiles(good, good, "#1.8", merged, conflicts, error));
    EXPECT_EQ(merged, "untouched");
}

} // namespace
