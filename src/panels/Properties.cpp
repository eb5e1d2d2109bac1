// The properties window: choosing the item, the tab bar, the general and transform tabs, and
// recording finished edits.
#include "panels/Properties.hpp"
#include "level/Binary.hpp"

#include "editor/Constants.hpp"
#include "editor/ObjectProperty.hpp"
#include "env/Global.hpp"
#include "platform/InputEvent.hpp"
#include "env/LL.hpp"
#include "env/Shortcuts.hpp"
#include "platform/Platform.hpp"

#include <SFML/Window/Keyboard.hpp>

#include <imgui.h>
#include <imgui_stdlib.h>

namespace rux {

using A = UndoAction;

Properties::Properties(Scene& s) : scene(s) {}

// ImGui takes only the text after "###" as the id, so the translated text can change without
// changing the id.
std::string Properties::Label(const char* key, const char* id) { return LL::get().lookup(key) + "###" + id; }

void Properties::OpenTab(PropertyTabes tab) {
    // Each tab is one bit, `1 << tab`. For example, Tiles_ (3) is 8. With multiple tabs allowed
    // the bit is added; otherwise it replaces the set.
    if (Global::Get().allowMultipleTabs) openTabs |= 1u << tab;
    else openTabs = 1u << tab;
}

PropertyTabes Properties::NewObjectTab(ObjectType kind) {
    switch (kind) {
    case ObjectType::TileMap: return Tiles_;
    case ObjectType::ParticleSystem: return ParticleSys_;
    case ObjectType::Text: return Text_;
    case ObjectType::VertexObject: return VertexObject_;
    case ObjectType::Camera: return Camera_;
    case ObjectType::PointLight:
    case ObjectType::DirectionalLight: return Light_;
    default: return General_;
    }
}

// Entries are deduplicated on action plus index, so a drag that reports an edit every frame leaves
// one entry.
void Properties::Edited(UndoAction action, int index) {
    const Pending p{action, index};
    for (const Pending& q : pending)
        if (q == p) return;
    pending.push_back(p);
}

void Properties::CommitPending() {
    // Waiting until no widget is active makes a whole drag or typing session one undo group,
    // recorded at release.
    if (pending.empty() || ImGui::IsAnyItemActive()) return;
    // Every pending edit is committed inside one group, under the current `name`, and the list is
    // then emptied.
    scene.undo.startGroupStep();
    for (const Pending& p : pending) {
        switch (p.action) {
        case A::Vertex: PropertyEdit::CommitVertex(scene, name, p.index); break;
        case A::HitLineStart: PropertyEdit::CommitHitLine(scene, name, p.index, false); break;
        case A::HitLineEnd: PropertyEdit::CommitHitLine(scene, name, p.index, true); break;
        default: PropertyEdit::CommitEdit(scene, name, p.action); break;
        }
    }
    scene.undo.endGroupStep();
    pending.clear();
}

// Pointers are looked up again every frame, so none is kept from a frame where the selection
// differed.
void Properties::Select() {
    object = nullptr;
    asset = nullptr;
    kind = ObjectType::None;
    tabMask = 0;
    if (scene.state.selection.size() != 1) return;
    const auto& [entryName, entryKind] = scene.state.selection.front();
    // Per-item state (name field, vertex, tile replace) resets only when a different item is
    // selected.
    if (entryName != name) {
        CommitPending(); // what the last item still had open is recorded under its own name
        pending.clear();
        name = entryName;
        nameEdit = entryName;
        selectedVertex = 0;
        replaceState = 0;
    }
    // Asset kinds are found in level.assets by their path; all other kinds are found in
    // level.objects.
    if (IsAssetKind(static_cast<std::int32_t>(entryKind))) {
        const auto it = scene.level.assets.find(entryName);
        if (it != scene.level.assets.end()) asset = &it->second;
    } else {
        const auto it = scene.level.objects.find(entryName);
        if (it != scene.level.objects.end()) object = &it->second;
    }
    if (!object && !asset) return;
    kind = entryKind;
    const auto k = static_cast<std::size_t>(kind);
    // The tabs offered come from c_ItemTabs indexed by kind; a kind past the table's end offers
    // none.
    tabMask = k < c_ItemTabs.size() ? c_ItemTabs[k] : 0;
}

void Properties::Draw(const InputEvent& input) {
    Select();
    // With no single item shown, unrecorded edits are dropped.
    if (!object && !asset) {
        pending.clear();
        return;
    }
    if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && !ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows) &&
        ImGui::IsMouseDown(ImGuiMouseButton_Right))
        ImGui::SetWindowFocus();
    // Fields take 1/1.75 of the width. For example, 350 pixels gives 200.
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x / 1.75f);
    TabBar();
    TabKeys(input);
    if (object && Shortcuts::get().pressed(ActionShortcut::ToggleVisibility, input)) {
        object->visible = !object->visible;
        Edited(A::Visible);
    }
    GeneralTab();
    // openTabs is kept as is and only masked. With Transform_ and Tiles_ open (0b1010), a sprite
    // whose mask lacks Tiles_ shows only Transform, and the tiles tab opens again on a tile map.
    const std::uint32_t shown = openTabs & tabMask;
    if (shown & (1u << Transform_)) TransformTab();
    if (shown & (1u << Textures_)) asset ? TextureAssetTab() : TexturesTab();
    if (shown & (1u << Tiles_)) TilesTab();
    if (shown & (1u << VShader_)) ShaderTab(true);
    if (shown & (1u << FShader_)) ShaderTab(false);
    if (shown & (1u << Src_)) SourceTab();
    if (shown & (1u << ParticleSys_)) ParticleTab();
    if (shown & (1u << Text_)) TextTab();
    if (shown & (1u << VertexObject_)) VertexTab();
    if (shown & (1u << Camera_)) CameraTab();
    if (shown & (1u << Light_)) LightTab();
    if (shown & (1u << HitBox_)) HitBoxTab();
    ImGui::PopItemWidth();
    // Called after every tab has run, so edits made this frame are seen once no widget is active.
    CommitPending();
    std::vector<std::function<void()>> work;
    // The queue is swapped out before it runs, so work queued by that work waits for the next
    // frame and the vector is not changed while it is walked.
    work.swap(afterDraw);
    for (auto& w : work) w();
}

void Properties::TabBar() {
    const bool multiple = Global::Get().allowMultipleTabs;
    bool first = true;
    // Starting at 1 leaves General_ out of the bar; GeneralTab is always drawn.
    for (int i = 1; i < PropertyTabesCount; ++i) {
        if (!(tabMask & (1u << i))) continue;
        const std::string label = LL::ind("PropertiesTabs[]", i) + "###tab" + std::to_string(i);
        // Tab i uses the 32-pixel cell at x = 32 * i, so the icon texture must be at least 32 * (i
        // + 1) wide. For example, tab 3 needs 128.
        const bool icon = tabIcons && tabIcons->getSize().x >= 32u * (i + 1);
        const float side = ImGui::GetTextLineHeight();
        const ImGuiStyle& style = ImGui::GetStyle();
        // A tab that does not fit beside the previous one starts a new row.
        const float width = (icon ? side + style.ItemInnerSpacing.x : 0.f) +
                            ImGui::CalcTextSize(label.c_str(), nullptr, true).x;
        // Compares the previous tab's right edge plus spacing plus this width with the content's
        // right edge in screen coordinates.
        if (!first && ImGui::GetItemRectMax().x + style.ItemSpacing.x + width <=
                          ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x)
            ImGui::SameLine();
        first = false;
        const bool open = openTabs & (1u << i);
        if (icon) {
            platform::Image(*tabIcons, {side, side}, sf::FloatRect(32.f * static_cast<float>(i), 0.f, 32.f, 32.f));
            ImGui::SameLine(0.f, style.ItemInnerSpacing.x);
        }
        // Sizing the Selectable to its text keeps it from filling the row, so SameLine can place
        // the next tab beside it.
        const ImVec2 size(ImGui::CalcTextSize(label.c_str(), nullptr, true).x, 0.f);
        if (ImGui::Selectable(label.c_str(), open, 0, size)) {
            // With several tabs allowed a click toggles one tab. Otherwise clicking the open tab
            // closes all tabs, and clicking another opens only that one.
            if (multiple) openTabs ^= 1u << i;
            else openTabs = open ? 0u : 1u << i;
        }
    }
    if (multiple && ImGui::Button(Label("Collapse all", "collapse").c_str())) openTabs = 0;
    ImGui::Separator();
}

void Properties::TabKeys(const InputEvent& in) {
    // Keys are ignored while text is being typed, so W and S reach the text field.
    if (!ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows) || in.textInputActive ||
        ImGui::GetIO().WantTextInput)
        return;
    const bool up = in.pressedWith(sf::Keyboard::Up, 0) || in.pressedWith(sf::Keyboard::W, 0);
    const bool down = in.pressedWith(sf::Keyboard::Down, 0) || in.pressedWith(sf::Keyboard::S, 0);
    // Neither key, or both keys at once, changes nothing.
    if (up == down || tabMask == 0) return;
    int current = 0;
    // The current tab is the lowest-numbered tab that is both open and offered, or 0 if there is
    // none.
    for (int i = 1; i < PropertyTabesCount; ++i)
        if ((tabMask & openTabs) & (1u << i)) {
            current = i;
            break;
        }
    int next = current;
    for (int step = 0; step < PropertyTabesCount; ++step) {
        // Adding Count - 1 steps back by one modulo Count. Going up from Transform_ (1) reaches
        // General_ (0), which is skipped, then HitBox_ (12) if it is offered.
        next = (next + (up ? PropertyTabesCount - 1 : 1)) % PropertyTabesCount;
        if (next != General_ && (tabMask & (1u << next))) break;
    }
    // Key navigation leaves exactly one tab open, even when several are allowed.
    openTabs = 1u << next;
    scene.state.editModeFlag = false;
}

void Properties::GeneralTab() {
    if (asset) {
        ImGui::TextUnformatted(asset->path.string().c_str());
        // Refused, with the users named, while objects use the asset.
        if (ImGui::Button(Label("Delete", "delete").c_str())) scene.state.requests.remove = true;
        return;
    }
    // Applied on Enter only; leaving the field any other way gives the old name back.
    if (ImGui::InputText(Label("Item name", "name").c_str(), &nameEdit, ImGuiInputTextFlags_EnterReturnsTrue)) {
        // The new name is kept only when it differs and RenameObject accepts it; otherwise the
        // field shows the current name again.
        if (nameEdit != name && scene.RenameObject(name, nameEdit)) name = nameEdit;
        else nameEdit = name;
    } else if (!ImGui::IsItemActive()) {
        nameEdit = name;
    }
    if (ImGui::Button(Label("Duplicate", "duplicate").c_str())) scene.state.requests.duplicate = true;
    ImGui::SameLine();
    if (ImGui::Button(Label("Delete", "delete").c_str())) scene.state.requests.remove = true;
    // Kept out of the way until asked for or used, so the rows of every other section stay
    // where users (and their muscle memory) expect them.
    ImGui::SameLine();
    if (ImGui::Button(Label("Custom properties", "showcustom").c_str())) showCustomProperties = !showCustomProperties;
    if (ImGui::Checkbox(Label("Visible", "visible").c_str(), &object->visible)) Edited(A::Visible);
    int z = object->zOrder;
    // The drag is clamped to -120..120, and ClampZ is applied again before the value narrows to
    // int8.
    if (ImGui::DragInt(Label("Z layer", "zlayer").c_str(), &z, 0.1f, -120, 120, "%d", ImGuiSliderFlags_AlwaysClamp)) {
        object->zOrder = static_cast<std::int8_t>(PropertyEdit::ClampZ(z));
        Edited(A::ZOrder);
    }
    if (ImGui::ColorEdit4(Label("Color", "color").c_str(), &object->color.x)) {
        ApplyObjectColor(*object);
        Edited(A::Color);
    }
    // BlendIndex is negative for a mode not in the list; the combo then shows entry 0.
    const int blend = std::max(0, BlendIndex(object->blendMode));
    if (ImGui::BeginCombo(Label("Blend mode", "blend").c_str(), LL::ind("blendModeName[]", blend).c_str())) {
        // Picking the entry already shown records nothing.
        for (int i = 0; i < static_cast<int>(c_blendModes.size()); ++i)
            if (ImGui::Selectable((LL::ind("blendModeName[]", i) + "###blend" + std::to_string(i)).c_str(), i == blend) &&
                i != blend) {
                object->blendMode = c_blendModes[static_cast<std::size_t>(i)];
                Edited(A::BlendMode);
            }
        ImGui::EndCombo();
    }
    // The section shows when its button opened it or when the object already has properties.
    if (showCustomProperties || !object->properties.empty()) CustomPropertiesSection();
    ImGui::Separator();
}

void Properties::CustomPropertiesSection() {
    if (!ImGui::CollapsingHeader(Label("Custom properties", "customproperties").c_str(), ImGuiTreeNodeFlags_DefaultOpen))
        return;
    // The combo index is cast straight to CustomProperty::Type, so these six entries must follow
    // that enum's order.
    static const char* const c_types = "text\0integer\0number\0boolean\0colour\0object\0";
    std::vector<CustomProperty>& list = object->properties;
    bool changed = false;
    // Removal waits until the loop ends, so the list is not changed while it is walked.
    std::string removed;
    for (std::size_t i = 0; i < list.size(); ++i) {
        CustomProperty& p = list[i];
        // Scoping ids by index keeps each row's "##name", "##type" and "##value" apart.
        ImGui::PushID(static_cast<int>(i));
        // Renamed in place with Enter; a name another property holds, or none, is refused.
        std::string renamed = p.name;
        ImGui::SetNextItemWidth(120.f * ImGui::GetFontSize() / 16.f);
        if (ImGui::InputText("##name", &renamed, ImGuiInputTextFlags_EnterReturnsTrue) && !renamed.empty() &&
            renamed != p.name && !object->findProperty(renamed)) {
            p.name = renamed;
            changed = true;
        }
        ImGui::SameLine();
        int type = static_cast<int>(p.type);
        ImGui::SetNextItemWidth(90.f * ImGui::GetFontSize() / 16.f);
        if (ImGui::Combo("##type", &type, c_types)) {
            p.type = static_cast<CustomProperty::Type>(type);
            changed = true;
        }
        ImGui::SameLine();
        if (ImGui::SmallButton("x")) removed = p.name;
        switch (p.type) {
        case CustomProperty::Type::Integer: {
            long long v = p.integer;
            if (ImGui::InputScalar("##value", ImGuiDataType_S64, &v)) p.integer = v, changed = true;
            break;
        }
        case CustomProperty::Type::Number:
            // Showing 17 significant digits lets a double be read back without loss.
            changed |= ImGui::InputDouble("##value", &p.number, 0.0, 0.0, "%.17g");
            break;
        case CustomProperty::Type::Boolean: changed |= ImGui::Checkbox("##value", &p.boolean); break;
        case CustomProperty::Type::Colour: {
            // Stored bytes are edited as 0..1 floats and converted back with ColorByte.
            float c[4] = {p.colour.r / 255.f, p.colour.g / 255.f, p.colour.b / 255.f, p.colour.a / 255.f};
            if (ImGui::ColorEdit4("##value", c)) {
                p.colour = sf::Color(ColorByte(c[0]), ColorByte(c[1]), ColorByte(c[2]), ColorByte(c[3]));
                changed = true;
            }
            break;
        }
        case CustomProperty::Type::Object:
            if (ImGui::BeginCombo("##value", p.text.empty() ? "-" : p.text.c_str())) {
                for (const auto& [other, o] : scene.level.objects)
                    if (other != name && o.anyUsed() && ImGui::Selectable(other.c_str(), other == p.text)) {
                        p.text = other;
                        changed = true;
                    }
                ImGui::EndCombo();
            }
            break;
        default: changed |= ImGui::InputText("##value", &p.text); break;
        }
        ImGui::PopID();
    }
    if (!removed.empty()) changed |= object->removeProperty(removed);
    ImGui::InputText(Label("New property", "newproperty").c_str(), &newPropertyName);
    ImGui::Combo(Label("Type", "newpropertytype").c_str(), &newPropertyType, c_types);
    // Empty or already used names are refused. After an add only the name field is cleared, and
    // the chosen type stays for the next property.
    if (ImGui::Button(Label("Add property", "addproperty").c_str()) && !newPropertyName.empty() &&
        !object->findProperty(newPropertyName)) {
        CustomProperty p;
        p.name = newPropertyName;
        p.type = static_cast<CustomProperty::Type>(std::clamp(newPropertyType, 0, 5));
        object->setProperty(p);
        newPropertyName.clear();
        changed = true;
    }
    // Any number of changes in one frame become a single pending entry.
    if (changed) Edited(A::CustomProperties);
}

void Properties::TransformTab() {
    // Objects without a transformable, and assets, get no transform tab.
    sf::Transformable* t = object ? object->transformable : nullptr;
    if (!t) return;
    auto reset = [&](const char* id) {
        ImGui::SameLine();
        // The "###" ids keep the four "R" buttons apart.
        const bool pressed = ImGui::Button((std::string("R###") + id).c_str());
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", LL::get().lookup("Reset").c_str());
        return pressed;
    };
    sf::Vector2f p = t->getPosition();
    if (ImGui::DragFloat2(Label("Position", "position").c_str(), &p.x, 0.1f, 0, 0, "%.3f")) t->setPosition(p);
    // Marks the edit on every changed frame; CommitPending records it only once the drag ends.
    if (ImGui::IsItemEdited()) Edited(A::Position);
    // Resets restore the identity values: position (0, 0), rotation 0, scale (1, 1), origin (0,
    // 0).
    if (reset("resetposition")) t->setPosition(0, 0), Edited(A::Position);
    float r = t->getRotation();
    if (ImGui::DragFloat(Label("Rotation", "rotation").c_str(), &r, 0.1f, 0, 0, "%.3f")) t->setRotation(r);
    if (ImGui::IsItemEdited()) Edited(A::Rotation);
    if (reset("resetrotation")) t->setRotation(0), Edited(A::Rotation);
    sf::Vector2f s = t->getScale();
    if (ImGui::DragFloat2(Label("Scale", "scale").c_str(), &s.x, 0.1f, 0, 0, "%.3f")) t->setScale(s);
    if (ImGui::IsItemEdited()) Edited(A::Scale);
    if (reset("resetscale")) t->setScale(1, 1), Edited(A::Scale);
    sf::Vector2f o = t->getOrigin();
    if (ImGui::DragFloat2(Label("Origin", "origin").c_str(), &o.x, 0.1f, 0, 0, "%.3f")) t->setOrigin(o);
    if (ImGui::IsItemEdited()) Edited(A::Origin);
    if (reset("resetorigin")) t->setOrigin(0, 0), Edited(A::Origin);
    ImGui::Separator();
}

} // namespace rux
