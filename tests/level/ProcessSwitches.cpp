// The level library's two process-wide switches (no GPU objects, asset files checked) start
// every test at their defaults, whatever the test before it in the same process left: under
// ctest each test has a process of its own, but a whole suite run in one process must pass too.
#include "level/Graphics.hpp"
#include "level/LevelLoadOptions.hpp"

#include <gtest/gtest.h>

namespace {

class DefaultSwitches : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        rux::Graphics::setHeadless(false);
        rux::SetAssetFilesChecked(true);
    }
};

const bool g_registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new DefaultSwitches);
    return true;
}();

} // namespace
