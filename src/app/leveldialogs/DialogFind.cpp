// The find dialog: a search field over a list of objects and assets; choosing one selects it
// and brings it into view.
#include "app/leveldialogs/DialogFind.hpp"

#include "app/leveldialogs/LevelDialogs.hpp"
#include "env/AppSettings.hpp"
#include "app/kit/DialogButtons.hpp"
#include "editor/Scene.hpp"
#include "env/Global.hpp"
#include "platform/InputEvent.hpp"
#include "env/LL.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace rux {

namespace {
// Lowers byte by byte with std::tolower; the cast to unsigned char keeps bytes above 127 out of
// the negative range that std::tolower does not accept.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
} // namespace

// Example: text "spr" in "MySprite" gives "mysprite", where it is found at 2, so 2. Text "sit" in
// "Sprite" is not a substring: 's' gives 49 and leaves "prite", 'i' gives 48 and leaves "prte",
// 't' gives 47. A substring found at position 60 scores 60, which ranks below any non-substring
// score.
int FindScore(std::string_view text, std::string_view name) {
    const std::string t = Lower(text);
    std::string n = Lower(name);
    const std::size_t at = n.find(t);
    if (at != std::string::npos)
        return static_cast<int>(at);
    int score = 50;
    for (char c : t) {
        // Each text character is searched from the start of what is left of the name, not after
        // the previous match.
        const std::size_t p = n.find(c);
        if (p == std::string::npos)
            continue;
        score = std::max(0, score - 1);
        // The erase means a repeated text character needs its own copy in the name; "ss" against
        // "sprite" scores only 49.
        n.erase(p, 1);
    }
    return score;
}

// Example: a height of 330 at scale 2 gives floor(330 / 33) = 10 rows, so 9 are shown. Any result
// of 2 or fewer gives 1.
std::size_t FindRowBudget(float listHeight, float scale) {
    const float rows = std::floor(listHeight / (16.5f * scale));
    return rows > 2.f ? static_cast<std::size_t>(rows) - 1 : 1;
}

std::vector<FindCandidate> FindCandidates(const Level& level, std::string_view text, std::size_t rows) {
    std::vector<FindCandidate> all;
    all.reserve(level.objects.size() + level.assets.size());
    for (const auto& [name, object] : level.objects)
        all.push_back({object.type, name});
    for (const auto& [path, asset] : level.assets)
        all.push_back({asset.type, path.generic_string()});
    // The score for each candidate is computed once and paired with its index. Sorting on the
    // score alone, with a stable sort, keeps equal scores in collection order, with objects before
    // assets.
    if (!text.empty()) {
        std::vector<std::pair<int, std::size_t>> order;
        order.reserve(all.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            order.emplace_back(FindScore(text, all[i].name), i);
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<FindCandidate> sorted;
        sorted.reserve(std::min(rows, order.size()));
        // Each index appears once in `order`, so every moved-from entry is read only once.
        for (std::size_t i = 0; i < order.size() && sorted.size() < rows; ++i)
            sorted.push_back(std::move(all[order[i].second]));
        return sorted;
    }
    // With no text, the first `rows` entries are kept in collection order.
    if (all.size() > rows)
        all.resize(rows);
    return all;
}

// Example with 3 rows: Down from 2 gives 0, and Up from 0 gives (0 + 3 - 1) % 3 = 2. A current of
// -1 or one past the end becomes 0 for either key.
int FindStep(int current, std::size_t count, bool down) {
    if (count == 0)
        return -1;
    const int n = static_cast<int>(count);
    if (current < 0 || current >= n)
        return 0;
    return down ? (current + 1) % n : (current + n - 1) % n;
}

std::optional<sf::Vector2f> ChooseFindCandidate(Scene& scene, const FindCandidate& candidate) {
    // Everything is deselected first. A candidate whose object is no longer in the level leaves
    // nothing selected and returns no centre.
    scene.DeselectAll();
    if (IsAssetKind(static_cast<int>(candidate.kind))) {
        scene.SelectAsset(candidate.name);
        return std::nullopt;
    }
    const auto it = scene.level.objects.find(candidate.name);
    if (it == scene.level.objects.end())
        return std::nullopt;
    scene.SelectObject(candidate.name);
    const Level::Object& object = it->second;
    if (!object.transformable)
        return std::nullopt;
    const sf::FloatRect box = Scene::getBB(object);
    // Example: position (100, 50) with a box at left -8, top -8, 16 by 16 gives (100 + 0, 50 + 0).
    return object.transformable->getPosition() + sf::Vector2f(box.left + box.width / 2, box.top + box.height / 2);
}

// Finds an object or asset by name, selects it and brings it into view.
class FindDialog : public Dialog {
public:
    explicit FindDialog(LevelDialogContext& level) : Dialog(rux::Find), level(level) {}
    void draw() override;

private:
    LevelDialogContext& level;
    FindState st;
};

void LevelDialogs::Find() { context.dialogs.open<FindDialog>(context); }

void FindDialog::draw() {
    Scene& scene = level.scene;
    const float scale = level.settings.menuScale;
    // st.open starts false, so only the first frame after opening is fresh. That frame asks for
    // keyboard focus, so typing goes straight into the search field.
    const bool fresh = !st.open;
    if (fresh) {
        st.open = true;
        st.focusRequested = true;
    }
    ImGui::SetNextItemWidth(-1);
    if (st.focusRequested) {
        ImGui::SetKeyboardFocusHere();
        st.focusRequested = false;
    }
    const bool changed = ImGui::InputText("##Target", &st.text);

    // The list area is measured before the first rebuild, so the first opening has rows.
    const float listHeight = ImGui::GetContentRegionAvail().y - 30 * scale;
    // The row budget is measured on every frame, but the list is only rebuilt when the text
    // changes or the dialog opens. A resize takes effect at the next edit.
    st.rows = FindRowBudget(listHeight, scale);
    if (fresh || changed) {
        st.candidates = FindCandidates(scene.level, st.text, st.rows);
        // With text, the best match becomes current. With no text, the current row is kept unless
        // it is now past the end; for example, 5 with three rows becomes 0.
        if (!st.text.empty() || st.current >= static_cast<int>(st.candidates.size()))
            st.current = st.candidates.empty() ? -1 : 0;
    }

    const InputEvent& in = input();
    bool choose = false;
    // The keys are handled before the list is drawn, so the highlight and the scroll reflect this
    // frame's move.
    if (in.keyPressed[sf::Keyboard::Up])
        st.current = FindStep(st.current, st.candidates.size(), false);
    if (in.keyPressed[sf::Keyboard::Down])
        st.current = FindStep(st.current, st.candidates.size(), true);
    if (in.keyPressed[sf::Keyboard::Enter] && st.current >= 0)
        choose = true;

    ImGui::BeginChild("##Candidates", {0, listHeight}, true);
    for (std::size_t i = 0; i < st.candidates.size(); ++i) {
        // The "##" suffix with the row index keeps ImGui IDs distinct when an object and an asset
        // share a name.
        const std::string label = st.candidates[i].name + "##" + std::to_string(i);
        if (ImGui::Selectable(label.c_str(), static_cast<int>(i) == st.current, 0, {0, 15 * scale})) {
            st.current = static_cast<int>(i);
            choose = true;
        }
        // The scroll only follows keyboard moves, so scrolling the list with the mouse is not
        // pulled back each frame.
        if (static_cast<int>(i) == st.current && (in.keyPressed[sf::Keyboard::Up] || in.keyPressed[sf::Keyboard::Down]))
            ImGui::SetScrollHereY();
    }
    ImGui::EndChild();

    if (choose && st.current >= 0 && st.current < static_cast<int>(st.candidates.size())) {
        // The view is centred only when a centre is returned. The dialog closes after any choice.
        if (const auto centre = ChooseFindCandidate(scene, st.candidates[static_cast<std::size_t>(st.current)]))
            level.hooks.showInView(*centre);
        close();
        return;
    }
    // Escape closes the dialog only while no text input is active.
    const bool escape = in.keyPressed[sf::Keyboard::Escape] && !in.textInputActive;
    if (ImGui::Button(LL::get().lookup("Cancel").c_str(), {-1, 0}) || escape)
        close();
}

} // namespace rux
