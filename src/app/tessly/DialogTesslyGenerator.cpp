// The Tessly generator dialog: its settings, "Convert", progress with preview, and the run's
// share of every frame.
#include "app/tessly/TesslyTools.hpp"

#include "editor/Scene.hpp"
#include "env/AppSettings.hpp"
#include <SFML/Graphics/RenderWindow.hpp>
#include "app/kit/DialogButtons.hpp"
#include "app/tessly/DialogTessly.hpp"
#include "app/kit/PathInput.hpp"
#include "app/kit/ToolTip.hpp"
#include "env/Global.hpp"
#include "env/LL.hpp"
#include "generator/GLSupport.hpp"
#include "generator/RUXtyu.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace rux {

// The upper limit is a quarter of the largest texture size or `uniformLimit`, whichever is
// smaller, but never below 30. The typed value is clamped into [30, limit] and then rounded down
// to a multiple of 10. For example, typed 1234 with maxTextureSize 4096 and uniformLimit 2000
// gives limit 1024, clamps to 1024 and returns 1020. If a quarter of the texture size is under 30,
// the limit is 30 and the result is always 30.
int EvolutionCountAfterEdit(int typed, int maxTextureSize, int uniformLimit) {
    const int limit = std::max(30, std::min(maxTextureSize / 4, uniformLimit));
    return std::clamp(typed, 30, limit) / 10 * 10;
}

// Writes back into `g` before copying: a rotation or size range whose two ends are equal switches
// the matching "constant" flag on, though it never switches one off. Single mode ignores `item`,
// `frameRange` and `threadCount` and uses `target`, range {1, 1} and one thread. Multiple mode
// takes `item` as the target.
tessly::Run::Settings GeneratorRunSettings(TesslyGeneratorState& g) {
    if (g.tyuRotation.x == g.tyuRotation.y)
        g.constantRotation = true;
    if (g.tyuScale.x == g.tyuScale.y)
        g.constantSize = true;
    tessly::Run::Settings s;
    s.multiple = g.multiple;
    s.target = g.multiple ? g.item : g.target;
    s.output = g.output;
    s.range = g.multiple ? g.frameRange : sf::Vector2i(1, 1);
    s.addZeros = g.addZeros;
    s.threadCount = g.multiple ? g.threadCount : 1;
    tessly::JobSettings& job = s.job;
    job.exportPng = g.exportPng;
    job.exportFrame = g.exportTyu;
    job.evolutionCount = g.evolutionCount;
    job.generationCount = g.generationCount;
    job.rotation = g.tyuRotation;
    job.constantRotation = g.constantRotation;
    job.constantSize = g.constantSize;
    job.totalShapes = g.totalShapeCount;
    job.minSize = g.tyuScale.x;
    // With constant size both ends are the lower one, so a stale upper value in `tyuScale.y` is
    // not sent.
    job.maxSize = g.constantSize ? g.tyuScale.x : g.tyuScale.y;
    // Bit 0 means constant rotation and bit 1 means constant size. Both set gives 3, and only
    // constant size gives 2.
    job.saveFlags = (g.constantRotation ? 1u : 0u) | (g.constantSize ? 2u : 0u);
    return s;
}

namespace {

// Puts the dialog's fields back to their defaults, with the output in an "output" folder inside
// `folder`. The shape texture, the GL fields and the run itself are not touched.
void ResetGenerator(TesslyGeneratorState& g, const std::string& folder) {
    g.target = folder;
    g.item.clear();
    g.output = (fs::path(folder) / "output").string();
    g.totalShapeCount = 500;
    g.exportPng = true;
    g.tyuScale = {3, 512};
    g.exportTyu = false;
    g.tyuRotation = {0, 360};
    g.evolutionCount = 500;
    g.generationCount = 3;
    g.constantRotation = g.constantSize = false;
    g.frameRange = {1, 1};
    g.addZeros = false;
    g.multiple = false;
    g.preview = true;
    g.threadCount = 1;
}

// "label:" in the table's words.
void Label(const char* key) { ImGui::Text("%s:", LL::get().lookup(key).c_str()); }

// In single mode the item counter always reads "1 / count". The time strings come from the table
// as printf formats that take one double.
void Progress(const tessly::Run& run, bool multiple) {
    const LL& ll = LL::get();
    Label("Item");
    ImGui::SameLine();
    ImGui::Text("%d / %d", multiple ? run.imageNumber() : 1, run.imageCount());
    Label("Objects");
    ImGui::SameLine();
    ImGui::Text("%d / %d", run.shapesPlaced(), run.totalShapes());
    ImGui::Text(ll.lookup("Time since start").c_str(), static_cast<double>(run.elapsed().asSeconds()));
    ImGui::Text(ll.lookup("Last frame time").c_str(), static_cast<double>(run.lastTime().asSeconds()));
    if (multiple) {
        if (const auto left = run.estimate()) {
            // The estimate is shown as whole minutes and seconds, so 125.7 s becomes 125 s and
            // prints as 2 and 5.
            const auto seconds = static_cast<unsigned>(left->asSeconds());
            ImGui::Text(ll.lookup("estimatedTime").c_str(), seconds / 60, seconds % 60);
        } else {
            ImGui::TextUnformatted(ll.lookup("estimatedTimeNA").c_str());
        }
    }
    // A run reporting zero shapes would divide by zero, so the divisor is at least 1. A width of
    // -1 fills the row.
    const float total = static_cast<float>(std::max(run.totalShapes(), 1));
    ImGui::ProgressBar(static_cast<float>(run.shapesPlaced()) / total, {-1, 0});
}

// One int when the value is constant (both ends follow it), else a pair.
void RangeField(const char* label, bool constant, sf::Vector2i& range, int lo, int hi) {
    if (constant) {
        // Only the first end is dragged; the second is copied from it so both stay equal.
        if (ImGui::DragInt(label, &range.x, 1.f, lo, hi, "%d", ImGuiSliderFlags_AlwaysClamp))
            range.y = range.x;
    } else {
        // DragInt2 needs an int array. The pair is written back only when it changed, and
        // AlwaysClamp keeps typed values inside [lo, hi].
        int both[2] = {range.x, range.y};
        if (ImGui::DragInt2(label, both, 1.f, lo, hi, "%d", ImGuiSliderFlags_AlwaysClamp))
            range = {both[0], both[1]};
    }
}

} // namespace

sf::Vector2f TesslyGeneratorDialog::size(float scale, sf::Vector2f display) const {
    return TesslyDialogSize(false, scale, display);
}

void TesslyGeneratorDialog::draw() {
    TesslyGeneratorState& g = tools.state.generator;
    tessly::Run& run = g.run;
    const LL& ll = LL::get();
    const AppSettings& settings = tools.settings;
    Scene& scene = tools.scene;
    const float scale = settings.menuScale;
    // Runs on the first frame after opening only. Settings are reset unless a run is going, so
    // reopening the dialog during a run still shows that run's settings.
    if (fresh) {
        fresh = false;
        if (!run.processing())
            ResetGenerator(g, TesslyFolder(tools));
        const tessly::GLInfo info = tessly::QueryGL();
        // Makes the window's OpenGL context current again after the driver query.
        tools.window.setActive(true);
        g.glVersion = info.version;
        g.maxTextureSize = info.maxTextureSize;
        g.uniformLimit = tessly::MaxEvolutionCount(info);
        // Refits a count left from before to this driver's limits.
        g.evolutionCount = EvolutionCountAfterEdit(g.evolutionCount, g.maxTextureSize, g.uniformLimit);
    }
    // The version is stored as major times ten plus minor, as the message below splits it. So 42
    // is 4.2, and 33 prints as 3 and 3.
    const bool available = g.glVersion >= 42;
    const bool processing = run.processing();

    if (processing)
        Progress(run, g.multiple);
    // The child stops 30 scaled pixels above the bottom to leave room for the button row.
    ImGui::BeginChild("##TesslyGenerator", {0, -30 * scale}, false);
    if (!available) {
        ImGui::Text(ll.lookup("tesslyUnavailable1").c_str(), g.glVersion / 10, g.glVersion % 10);
        ImGui::TextColored({1, 0, 0, 1}, "%s", ll.lookup("tesslyUnavailable2").c_str());
    } else if (settings.outOfFocus) {
        ImGui::TextColored({1, 0.784f, 0, 1}, "%s", ll.lookup("warningFreeze1").c_str());
        ImGui::TextColored({1, 0.784f, 0, 1}, "%s", ll.lookup("warningFreeze2").c_str());
    }
    // A run keeps the settings it started with: they are shown, not edited, meanwhile.
    ImGui::BeginDisabled(!available || processing);
    ImGui::TextWrapped("%s", ll.lookup("tessly1").c_str());
    ImGui::TextWrapped("%s", ll.lookup("tessly2").c_str());
    Label("Mode");
    ImGui::SameLine();
    if (ImGui::RadioButton(ll.lookup("Single image").c_str(), !g.multiple)) {
        // Leaving multiple mode forgets the frame range; going back to multiple keeps whatever it
        // holds.
        g.multiple = false;
        g.frameRange = {1, 1};
    }
    ImGui::SameLine();
    if (ImGui::RadioButton(ll.lookup("Multiple images").c_str(), g.multiple))
        g.multiple = true;

    ShapeTextureField(tools.state, ShapeTextureChoices(tools), g.texture, scale, &scene.state.projectFolder);
    if (g.multiple) {
        InputPath(ll.lookup("Input images folder").c_str(), g.item);
        ToolTip(ll.lookup("ruxTooltip4").c_str());
        int range[2] = {g.frameRange.x, g.frameRange.y};
        // Each end is clamped to [0, 9999] but their order is not checked here. StartGenerator
        // resets an end below the start to {1, 1} and does not start.
        if (ImGui::InputInt2(ll.lookup("Range").c_str(), range))
            g.frameRange = {std::clamp(range[0], 0, 9999), std::clamp(range[1], 0, 9999)};
    } else {
        InputPath(ll.lookup("Input image location").c_str(), g.target, &scene.state.projectFolder);
        ToolTip(ll.lookup("ruxTooltip3").c_str());
    }
    InputPath(ll.lookup("Output location").c_str(), g.output);
    ToolTip(ll.lookup(g.multiple ? "ruxTooltip5" : "ruxTooltip6").c_str());
    ImGui::InputInt(ll.lookup("Shape count").c_str(), &g.totalShapeCount);
    // Applied every frame, so a typed 0 becomes 1 and 200000 becomes 100000, even while the field
    // is disabled.
    g.totalShapeCount = std::clamp(g.totalShapeCount, 1, 100000);
    ImGui::EndDisabled();
    // Outside the disabled block, so the preview can be switched during a run.
    ImGui::Checkbox(ll.lookup("Show preview").c_str(), &g.preview);
    ImGui::BeginDisabled(!available || processing);
    ImGui::Checkbox(ll.lookup("Export .png").c_str(), &g.exportPng);
    ImGui::Checkbox(ll.lookup("Export .tyu").c_str(), &g.exportTyu);
    ToolTip(ll.lookup("ruxTooltip7").c_str());
    if (g.multiple) {
        ImGui::Checkbox(ll.lookup("Add zeros").c_str(), &g.addZeros);
        ToolTip(ll.lookup("ruxTooltip2").c_str());
    }
    if (ImGui::TreeNode(ll.lookup("Advanced").c_str())) {
        ImGui::Checkbox(ll.lookup("Constant rotation").c_str(), &g.constantRotation);
        RangeField(ll.lookup("Shape rotation").c_str(), g.constantRotation, g.tyuRotation, 0, 360);
        ImGui::Checkbox(ll.lookup("Constant size").c_str(), &g.constantSize);
        RangeField(ll.lookup("Shape size").c_str(), g.constantSize, g.tyuScale, 1, 1024);
        if (!g.constantSize)
            ToolTip(ll.lookup("ruxTooltip8").c_str());
        if (g.multiple) {
            ImGui::SliderInt(ll.lookup("Multiple threads").c_str(), &g.threadCount, 1, 8, "%d",
                             ImGuiSliderFlags_AlwaysClamp);
            ToolTip(ll.lookup("ruxTooltip9").c_str());
        }
        // The same limit EvolutionCountAfterEdit uses, so the drag and the snap agree.
        const int limit = std::max(30, std::min(g.maxTextureSize / 4, g.uniformLimit));
        ImGui::DragInt(ll.lookup("Object evolution count").c_str(), &g.evolutionCount, 10.f, 30, limit, "%d",
                       ImGuiSliderFlags_AlwaysClamp);
        // The snap to a multiple of 10 waits until the field is let go, so it does not fight a
        // drag in progress. A value dragged to 457 becomes 450 on release.
        if (!ImGui::IsItemActive())
            g.evolutionCount = EvolutionCountAfterEdit(g.evolutionCount, g.maxTextureSize, g.uniformLimit);
        ToolTip(ll.lookup("ruxTooltip10").c_str());
        ImGui::SliderInt(ll.lookup("Object generation count").c_str(), &g.generationCount, 2, 20, "%d",
                         ImGuiSliderFlags_AlwaysClamp);
        ToolTip(ll.lookup("ruxTooltip11").c_str());
        g.totalShapeCount = std::max(g.totalShapeCount, 1);
        g.tyuScale = {std::max(g.tyuScale.x, 1), std::max(g.tyuScale.y, 1)};
        ImGui::TreePop();
    }
    ImGui::EndDisabled();

    // Shown only during a run with a main job and with the preview on.
    if (processing && g.preview)
        if (const Tesslify::RUXtyu* job = run.mainJob()) {
            const gl3d::Texture3D& image = job->currentImage();
            const sf::Vector2u size = image.getSize();
            // A zero-size image would divide by zero in the aspect ratio. Otherwise the width
            // fills the row and the height keeps the ratio, so 400×300 in a 600-pixel row is drawn
            // 600×450.
            if (size.x > 0 && size.y > 0) {
                const float w = ImGui::GetContentRegionAvail().x;
                // Row 0 of the engine's image is the target's first row, as ImGui samples it.
                ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(image.getHandle())),
                             {w, w * static_cast<float>(size.y) / static_cast<float>(size.x)});
            }
        }
    ImGui::EndChild();

    DialogButtonRow(scale);
    // The panels stay usable beside it: its keys count only while it has the focus.
    const bool keysElsewhere =
        Global::Get().textInputActive || !ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    // During a run, Escape does what "Save and stop" does.
    if (processing) {
        if (ImGui::Button(ll.lookup("Stop").c_str(), {HalfWidth(), 0})) {
            run.Stop(false);
            tools.window.setActive(true);
        }
        ImGui::SameLine();
        if (ImGui::Button(ll.lookup("Save and stop").c_str(), {-1, 0}) || (DialogEscape(input()) && !keysElsewhere)) {
            run.Stop(true);
            tools.window.setActive(true);
        }
        // Returning here hides "Convert" and "Cancel" while a run goes on, so Escape cannot close
        // the dialog then.
        return;
    }
    ImGui::BeginDisabled(!available);
    // BeginDisabled blocks only the button, so the Enter key needs its own `available` check.
    const bool convert =
        ImGui::Button(ll.lookup("Convert").c_str(), {HalfWidth(), 0}) || (available && !keysElsewhere && DialogEnter(input()));
    ImGui::EndDisabled();
    if (convert)
        StartGenerator(tools);
    ImGui::SameLine();
    if (ImGui::Button(ll.lookup("Cancel").c_str(), {-1, 0}) || (DialogEscape(input()) && !keysElsewhere))
        close();
}

} // namespace rux
