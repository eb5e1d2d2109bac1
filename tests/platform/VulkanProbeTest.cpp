#include "platform/VulkanProbe.hpp"

#include <gtest/gtest.h>

TEST(VulkanProbe, OnlyALibraryWithTheLoaderEntryPointCounts) {
    EXPECT_FALSE(rux::platform::VulkanLoaderPresent("libno-such-vulkan-rux.so.1"));
    // Present, but not a Vulkan loader.
    EXPECT_FALSE(rux::platform::VulkanLoaderPresent("libm.so.6"));
    // The machine's own answer, whichever it is, comes back without a crash and twice the same.
    EXPECT_EQ(rux::platform::VulkanLoaderPresent(), rux::platform::VulkanLoaderPresent());
}
