/*
 * Checks FillAround, which paints the rectangle from (10, 20) to (110, 70) on an ImDrawList but
 * leaves out a hole. Each case reads the list's vertices back as rectangles and checks their
 * count, that they add up to the expected area, that none overlaps the hole and that no two
 * overlap each other.
 */
#include "platform/Platform.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace {

struct Case {
    const char* name;
    sf::FloatRect hole;
    // The full rectangle's area is 100 × 50 = 5000, and each case subtracts the part of the hole
    // that lies inside it.
    float filledArea; // of the 100 x 50 rectangle at (10, 20)
    int rects;
};

// Each rectangle the list holds, from its four corner vertices.
std::vector<ImRect> RectsOf(const ImDrawList& list) {
    std::vector<ImRect> rects;
    for (int i = 0; i + 3 < list.VtxBuffer.Size; i += 4) {
        ImRect r(list.VtxBuffer[i].pos, list.VtxBuffer[i].pos);
        for (int k = 1; k < 4; ++k)
            r.Add(list.VtxBuffer[i + k].pos);
        rects.push_back(r);
    }
    return rects;
}

TEST(FillAround, CoversTheRectangleButTheHoleOnceEach) {
    ImGui::CreateContext();
    // Example: the hole {0, 0, 60, 200} is clipped to x 10..60 and y 20..70, which removes 50 × 50
    // = 2500; the hole {10, 40, 100, 30} takes the full width from y 40 down, leaving a single 100
    // × 20 strip of 2000.
    const Case cases[] = {
        {"no hole", {}, 5000.f, 1},
        {"hole inside", {30, 30, 20, 10}, 5000.f - 200.f, 4},
        {"hole at the bottom right, like a view under a toolbar", {10, 40, 100, 30}, 2000.f, 1},
        {"hole reaching past the edges is clipped", {0, 0, 60, 200}, 5000.f - 50.f * 50.f, 1},
        {"hole outside fills all", {500, 500, 10, 10}, 5000.f, 1},
        {"hole covering all leaves nothing", {0, 0, 1000, 1000}, 0.f, 0},
    };
    for (const Case& c : cases) {
        ImDrawList list(ImGui::GetDrawListSharedData());
        list._ResetForNewFrame(); // as a frame's lists start: one command to append to
        // Gives the list a clip rect covering everything, so no rectangle FillAround adds is cut
        // before it is read back.
        list.PushClipRectFullScreen();
        rux::platform::FillAround(list, {10, 20}, {110, 70}, c.hole, IM_COL32_WHITE);
        const std::vector<ImRect> rects = RectsOf(list);
        EXPECT_EQ(static_cast<int>(rects.size()), c.rects) << c.name;
        float area = 0;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            area += rects[i].GetArea();
            const ImRect hole(c.hole.left, c.hole.top, c.hole.left + c.hole.width, c.hole.top + c.hole.height);
            ImRect overlap = rects[i];
            overlap.ClipWithFull(hole);
            // The "no hole" case has an empty rect, so the hole check is skipped there.
            if (c.hole.width > 0) {
                EXPECT_FALSE(overlap.GetWidth() > 0 && overlap.GetHeight() > 0) << c.name << ": painted over the hole";
            }
            // Each pair is checked once; any positive overlap would mean some area is counted
            // twice in the total.
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                ImRect both = rects[i];
                both.ClipWithFull(rects[j]);
                EXPECT_FALSE(both.GetWidth() > 0 && both.GetHeight() > 0) << c.name << ": painted twice";
            }
        }
        EXPECT_FLOAT_EQ(area, c.filledArea) << c.name;
    }
    ImGui::DestroyContext();
}

} // namespace
