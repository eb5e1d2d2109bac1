#include "app/tessly/DialogTessly.hpp"

#include <gtest/gtest.h>

TEST(TesslyGenerator, EvolutionCountStaysWithinTheDriversLimits) {
    struct Case {
        int typed, maxTexture, uniforms, expected;
    } cases[] = {
        {537, 16384, 1020, 530},  // rounded down to a multiple of 10
        {500, 16384, 1020, 500},
        {5, 16384, 1020, 30},
        {5000, 16384, 1020, 1020},  // the uniform limit
        {5000, 2048, 1020, 510},    // a quarter of the largest texture
        {600, 16384, 250, 250},
        {100, 16384, 0, 30},        // a driver reporting nothing still gets the minimum
    };
    for (const Case& c : cases)
        EXPECT_EQ(rux::EvolutionCountAfterEdit(c.typed, c.maxTexture, c.uniforms), c.expected) << c.typed;
}

TEST(TesslyGenerator, RunSettingsFollowTheDialog) {
    rux::TesslyGeneratorState g;
    g.target = "pic.png";
    g.item = "in/*.png";
    g.output = "out/f";
    g.tyuRotation = {45, 45};
    g.tyuScale = {3, 40};
    g.frameRange = {2, 9};
    g.threadCount = 3;

    rux::tessly::Run::Settings s = rux::GeneratorRunSettings(g);
    // Equal rotations make the rotation constant, and the main job's frame says so.
    EXPECT_TRUE(g.constantRotation);
    EXPECT_FALSE(g.constantSize);
    EXPECT_EQ(s.job.saveFlags, 1u);
    EXPECT_EQ(s.job.maxSize, 40);
    EXPECT_FALSE(s.multiple);
    EXPECT_EQ(s.target, "pic.png");
    EXPECT_EQ(s.range, sf::Vector2i(1, 1));
    EXPECT_EQ(s.threadCount, 1);

    g.multiple = true;
    g.tyuScale = {12, 12};
    s = rux::GeneratorRunSettings(g);
    EXPECT_TRUE(g.constantSize);
    EXPECT_EQ(s.job.saveFlags, 3u);
    EXPECT_EQ(s.job.minSize, 12);
    EXPECT_EQ(s.job.maxSize, 12);
    EXPECT_EQ(s.target, "in/*.png");
    EXPECT_EQ(s.range, sf::Vector2i(2, 9));
    EXPECT_EQ(s.threadCount, 3);
}
