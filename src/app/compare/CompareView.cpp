/*
 * Shows another version of the open level beside it, as a list of differences or of merge
 * conflicts, and marks each difference on the main view. CompareContext holds the state the free
 * functions and CompareView share: the model, the picked file and base, the chosen row and the
 * window flags. OpenComparison and ProjectOpened open the model and reset the chosen row, and
 * LevelReplaced closes it. Window runs once a frame while the window shows, and DrawMarks reads
 * the same rows to outline their places in the world.
 */
#include "app/compare/CompareView.hpp"

#include "app/kit/PathInput.hpp"
#include "editor/Scene.hpp"
#include "env/AppSettings.hpp"
#include "env/Global.hpp"
#include "env/LL.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/System/Err.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace rux {
namespace {

// The colours of the kinds of difference, on the view and in the list.
sf::Color KindColour(CompareRow::Kind kind) {
    // Any kind not listed here, Field among them, takes the default yellow.
    switch (kind) {
    case CompareRow::Kind::Added: return {70, 220, 70};
    case CompareRow::Kind::Removed: return {235, 60, 60};
    case CompareRow::Kind::Renamed: return {180, 110, 255};
    case CompareRow::Kind::Moved: return {70, 160, 255};
    case CompareRow::Kind::Cells: return {0, 225, 225};
    case CompareRow::Kind::Conflict: return {255, 60, 210};
    default: return {255, 200, 0};
    }
}

// Marks beyond this many rows are left out; the list still holds them all.
constexpr std::size_t c_maxMarks = 20000;

// The file to compare with, and the base that makes it a merge instead.
// True when it opened one.
bool Picker(CompareContext& c) {
    const LL& ll = LL::get();
    // A negative width leaves 160 pixels, times the menu scale, to the right of each field for its
    // label.
    ImGui::PushItemWidth(-160 * c.settings.menuScale);
    InputPath(ll.lookup("File name").c_str(), c.file);
    InputPath(ll.lookup("Base (to merge)").c_str(), c.base);
    ImGui::PopItemWidth();
    // OpenComparison runs only on the frame the button is pressed.
    const bool opened = ImGui::Button(ll.lookup("Compare").c_str()) && OpenComparison(c);
    // On failure the picker stays open so the path can be corrected.
    if (opened) c.showPicker = false;
    ImGui::Separator();
    return opened;
}

// Deselects everything first, so only the row's object ends up selected.
void ChooseRow(CompareContext& c, std::size_t index) {
    const CompareRow& row = c.model.rows()[index];
    c.chosen = static_cast<std::ptrdiff_t>(index);
    c.scene.DeselectAll();
    // An object named by the row may be absent from the level, such as a removed one; then nothing
    // is selected.
    if (!row.object.empty() && c.scene.level.objects.count(row.object)) c.scene.SelectObject(row.object);
    if (row.placed && c.hooks.showInView) {
        sf::Vector2f centre;
        // The centre is the mean of the four corners: (0,0), (4,0), (4,2) and (0,2) give (2,1).
        for (const sf::Vector2f& p : row.quad) centre += p / 4.f;
        c.hooks.showInView(centre);
    }
}

} // namespace

// A non-empty base chooses the merge; an empty one compares only.
bool OpenComparison(CompareContext& c) {
    std::string error;
    const bool merge = !c.base.empty();
    const bool opened = merge ? c.model.MergeWith(c.base, c.file, error) : c.model.CompareWith(c.file, error);
    if (!opened) {
        c.scene.state.errorText += error + "\n";
        return false;
    }
    // The new model's rows do not line up with the old indices, so no row is chosen.
    c.chosen = -1;
    c.showWindow = true;
    if (merge)
        sf::err() << "compare: merged " << c.file << " from " << c.base << ", " << c.model.conflicts().size()
                  << " conflicts" << std::endl;
    else
        sf::err() << "compare: " << c.model.rows().size() << " rows of differences with " << c.file << std::endl;
    return true;
}

CompareView::CompareView(Scene& scene, const AppSettings& settings, CompareHooks hooks)
    : context{scene, settings, std::move(hooks)} {}

void CompareView::MenuItem(bool enabled) {
    if (ImGui::MenuItem(LL::ind("fileMenu[]", 9).c_str(), nullptr, false, enabled)) {
        context.showWindow = true;
        context.showPicker = true;
    }
}

void CompareView::ProjectOpened(const fs::path& levelFile) {
    const fs::path side = ConflictFilePath(levelFile);
    std::error_code ec;
    // The error_code form returns false instead of throwing, so a missing or unreadable side file
    // leaves the view as it was.
    if (!fs::is_regular_file(side, ec)) return;
    std::string error;
    if (!context.model.OpenConflicts(side, levelFile, error)) {
        context.scene.state.errorText += error + "\n";
        return;
    }
    // A level with conflicts left beside it opens straight into the list.
    context.chosen = -1;
    context.showWindow = true;
    sf::err() << "compare: " << context.model.conflicts().size() << " conflicts in " << side.string() << std::endl;
}

void CompareView::LevelReplaced() {
    context.model.Close();
    context.showWindow = false;
    context.chosen = -1;
}

void CompareView::Window() {
    CompareContext& c = context;
    CompareModel& m = c.model;
    if (!c.showWindow) return;
    // Follow reports whether the model changed; `changed` gathers that and the picker's result to
    // ask for more frames at the end.
    bool changed = m.Follow();
    const LL& ll = LL::get();
    const float scale = c.settings.menuScale;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Over the right of the main view, its middle (where a chosen row's object goes) left free.
    const float width = std::min(440.f * scale, display.x * 0.4f);
    // ImGuiCond_Appearing places the window only when it appears, so the user's moves and resizes
    // are kept afterwards.
    ImGui::SetNextWindowPos({display.x - width - 10.f, display.y * 0.3f}, ImGuiCond_Appearing);
    ImGui::SetNextWindowSize({width, display.y * 0.45f}, ImGuiCond_Appearing);
    // The part after ### is the window's ID, so the window keeps its place while the shown title
    // switches between compare and merge.
    const std::string title = ll.lookup(m.merging() ? "Merge conflicts" : "Compare") + "###Compare";
    // ImGui needs End even when Begin returns false.
    if (!ImGui::Begin(title.c_str(), &c.showWindow, ImGuiWindowFlags_NoCollapse)) {
        ImGui::End();
        return;
    }
    // A tool window beside the level: over the panels, under menus and dialogs.
    if (!ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    if (c.showPicker || !m.open()) changed |= Picker(c);
    // When the picker opened nothing, there are no rows to list.
    if (!m.open()) {
        ImGui::End();
        return;
    }
    if (m.merging()) {
        ImGui::Text("%s %zu / %zu", ll.lookup("Conflicts left:").c_str(), m.left(), m.conflicts().size());
    } else {
        ImGui::TextUnformatted((ll.lookup("Compared with") + " " + m.file().filename().string()).c_str());
        ImGui::SameLine();
        if (ImGui::SmallButton(ll.lookup("Refresh").c_str())) m.Refresh();
        ImGui::SameLine();
        if (ImGui::SmallButton(ll.lookup("Other file...").c_str())) c.showPicker = true;
        if (m.rows().empty()) ImGui::TextUnformatted(ll.lookup("No differences").c_str());
    }
    ImGui::Separator();
    ImGui::BeginChild("##CompareRows");
    const auto& rows = m.rows();
    // The clipper only submits the rows in sight, so long lists cost only what shows.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(rows.size()));
    // Clicks are only noted here and handled after End, because resolving or choosing can change
    // the rows being iterated.
    std::ptrdiff_t choose = -1;
    std::ptrdiff_t resolve = -1;
    bool theirs = false;
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const CompareRow& row = rows[static_cast<std::size_t>(i)];
            // Rows can share text, and every conflict row has the same button labels, so the index
            // keeps their IDs apart.
            ImGui::PushID(i);
            if (row.kind == CompareRow::Kind::Conflict) {
                if (m.resolved(row.conflict)) {
                    ImGui::TextDisabled("%s", ll.lookup("resolved").c_str());
                } else {
                    if (ImGui::SmallButton(ll.lookup("Ours").c_str())) resolve = i;
                    ImGui::SameLine();
                    if (ImGui::SmallButton(ll.lookup("Theirs").c_str())) {
                        resolve = i;
                        theirs = true;
                    }
                }
                ImGui::SameLine();
            }
            // Rows with a depth above zero are indented by 16 pixels times the scale.
            if (row.depth > 0) ImGui::Indent(16 * scale);
            const sf::Color colour = KindColour(row.kind);
            ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(colour.r / 255.f, colour.g / 255.f, colour.b / 255.f, 1.f));
            if (ImGui::Selectable(row.text.c_str(), c.chosen == i)) choose = i;
            ImGui::PopStyleColor();
            if (row.depth > 0) ImGui::Unindent(16 * scale);
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
    ImGui::End();
    if (resolve >= 0) {
        // Copied, because Resolve may change the rows and leave a reference dangling.
        const CompareRow row = rows[static_cast<std::size_t>(resolve)];
        if (m.Resolve(row.conflict, theirs))
            sf::err() << "compare: resolved as " << (theirs ? "theirs: " : "ours: ") << row.text << std::endl;
    }
    // Checked against the rows as they are now, since Resolve may have shortened them.
    if (choose >= 0 && static_cast<std::size_t>(choose) < m.rows().size()) ChooseRow(c, static_cast<std::size_t>(choose));
    // Closing the window with its title-bar button also closes the model.
    if (!c.showWindow) m.Close();
    // The title, the rows and the marks follow what this frame changed in the next one.
    if (changed || resolve >= 0 || choose >= 0 || !c.showWindow) FrameRequests::get().RequestFrames(2);
}

// Every mark goes into two vertex arrays drawn in two calls; the fill goes first, so the outlines
// stay visible over it.
void CompareView::DrawMarks(sf::RenderTarget& target) const {
    const CompareModel& m = context.model;
    if (!context.showWindow || !m.open()) return;
    sf::VertexArray lines(sf::Lines);
    sf::VertexArray fill(sf::Triangles);
    const auto& rows = m.rows();
    std::size_t marked = 0;
    // The limit counts rows that get a mark, not rows looked at.
    for (std::size_t i = 0; i < rows.size() && marked < c_maxMarks; ++i) {
        const CompareRow& row = rows[i];
        // A field's place is its object's, marked once.
        if (!row.placed || row.kind == CompareRow::Kind::Field) continue;
        // A resolved conflict needs no attention, so it gets no mark.
        if (row.kind == CompareRow::Kind::Conflict && m.resolved(row.conflict)) continue;
        ++marked;
        const sf::Color colour = KindColour(row.kind);
        // Each of the four edges runs from corner k to corner k+1, and (k + 1) % 4 closes the
        // outline from corner 3 back to corner 0.
        for (std::size_t k = 0; k < 4; ++k) {
            lines.append({row.quad[k], colour});
            lines.append({row.quad[(k + 1) % 4], colour});
        }
        if (static_cast<std::ptrdiff_t>(i) == context.chosen) {
            const sf::Color tint(colour.r, colour.g, colour.b, 90);
            // The quad is split along the diagonal from corner 0 to corner 2 into two triangles,
            // and filled at alpha 90 of 255.
            for (const std::size_t k : {0, 1, 2, 0, 2, 3}) fill.append({row.quad[k], tint});
        }
    }
    target.draw(fill);
    target.draw(lines);
}

} // namespace rux
