// The tabs of texts, vertex objects, cameras, lights and hitboxes.
#include "panels/Properties.hpp"

#include "env/LL.hpp"
#include "platform/Platform.hpp"

#include <SFML/System/Err.hpp>

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

namespace rux {

using A = UndoAction;

void Properties::TextTab() {
    if (!object->text) return;
    sf::Text& text = *object->text;
    // Checkbox has already flipped multiLine when it returns true, so the negated value is the
    // state before the click, which is what the undo step stores.
    if (ImGui::Checkbox(Label("Multi-line", "multiline").c_str(), &multiLine))
        scene.undo.addMOP(A::TextTab, name, static_cast<std::uint8_t>(!multiLine));
    // The label is built once because both the multi-line and single-line inputs use it.
    const std::string label = Label("Text string", "textstring");
    bool changed = false;
    if (multiLine) changed = ImGui::InputTextMultiline(label.c_str(), &textEdit);
    else changed = ImGui::InputText(label.c_str(), &textEdit);
    // The buffer is reloaded from the text only while the field is not being typed in and nothing
    // changed this frame. Typing is therefore not overwritten by the stored string, but the field
    // still follows undo and edits made elsewhere.
    if (!ImGui::IsItemActive() && !changed) {
        // sf::String holds UTF-32; converting to UTF-8 bytes lets the std::string buffer carry
        // them for ImGui, and fromUtf8 below converts them back.
        const std::basic_string<sf::Uint8> utf8 = text.getString().toUtf8();
        textEdit.assign(utf8.begin(), utf8.end());
    }
    if (changed) {
        text.setString(sf::String::fromUtf8(textEdit.begin(), textEdit.end()));
        Edited(A::TextString);
    }
    int size = static_cast<int>(text.getCharacterSize());
    // Whatever the user types passes through ClampCharacterSize before it reaches the text.
    if (ImGui::InputInt(Label("Character size", "charactersize").c_str(), &size)) {
        text.setCharacterSize(PropertyEdit::ClampCharacterSize(size));
        Edited(A::CharacterSize);
    }
    // A static table with one row per style flag; the loop draws one checkbox per row.
    static const struct {
        const char* label;
        const char* id;
        sf::Uint32 bit;
    } styles[] = {{"Bold", "bold", sf::Text::Bold},
                  {"Italic", "italic", sf::Text::Italic},
                  {"Underline", "underline", sf::Text::Underlined},
                  {"Strikethrough", "strikethrough", sf::Text::StrikeThrough}};
    for (const auto& s : styles) {
        bool on = text.getStyle() & s.bit;
        if (ImGui::Checkbox(Label(s.label, s.id).c_str(), &on)) {
            // Only this row's bit is set or cleared, and the others are kept. For example,
            // Bold|Underlined with Italic turned on becomes Bold|Italic|Underlined.
            text.setStyle(on ? text.getStyle() | s.bit : text.getStyle() & ~s.bit);
            Edited(A::TextStyle);
        }
    }
    // The spacings are copied out through SFML's getters and written back only when a drag changes
    // them. A min and max of 0 leaves the drag unbounded.
    float letter = text.getLetterSpacing(), line = text.getLineSpacing();
    if (ImGui::DragFloat(Label("Letter spacing", "letterspacing").c_str(), &letter, 0.01f, 0, 0, "%.3f")) {
        text.setLetterSpacing(letter);
        Edited(A::LetterSpacing);
    }
    if (ImGui::DragFloat(Label("Line spacing", "linespacing").c_str(), &line, 0.01f, 0, 0, "%.3f")) {
        text.setLineSpacing(line);
        Edited(A::LineSpacing);
    }
    ImGui::Separator();
}

void Properties::VertexTab() {
    // A tab shown for an object without a vertex object logs an error and draws nothing.
    if (!object->vertexObject) {
        sf::err() << "Object not a vertex object!" << std::endl;
        return;
    }
    VertexObject& vo = *object->vertexObject;
    const int count = static_cast<int>(vo.vertices.getVertexCount());
    ImGui::Text("%s: %d", LL::get().lookup("Vertex count").c_str(), count);
    // The code is clamped to 0..5 so the combo preview always names one of the six listed
    // primitive types.
    const int primitive = std::clamp(vo.getPrimitiveCode(), 0, 5);
    if (ImGui::BeginCombo(Label("Primitive type", "primitivetype").c_str(), LL::ind("PrimitiveTypes[]", primitive).c_str())) {
        for (int i = 0; i <= 5; ++i)
            if (ImGui::Selectable((LL::ind("PrimitiveTypes[]", i) + "###prim" + std::to_string(i)).c_str(), i == primitive) &&
                i != primitive) {
                // This runs only when a different entry is selected, so re-picking the current
                // type records no edit.
                vo.setPrimitiveCode(i);
                Edited(A::PrimitiveType);
            }
        ImGui::EndCombo();
    }
    if (ImGui::Checkbox(Label("Use GPU", "usegpu").c_str(), &vo.useGpuBuffer)) {
        // Turning the GPU buffer on uploads the current vertices at once; turning it off only
        // records the edit.
        if (vo.useGpuBuffer) vo.Update();
        Edited(A::VertexBuffer);
    }
    bool edit = scene.state.editModeFlag;
    if (ImGui::Checkbox(Label("Edit mode", "editmode").c_str(), &edit)) {
        // The old flag is recorded before it is overwritten. The selection restarts at vertex 0
        // whenever edit mode toggles.
        scene.undo.addMOP(A::EditMode, name, static_cast<std::uint8_t>(scene.state.editModeFlag));
        scene.state.editModeFlag = edit;
        selectedVertex = 0;
    }
    ImGui::Checkbox(Label("Hide objects when editing", "hideobjects").c_str(), &hideObjectsWhenEditing);
    if (ImGui::Button(Label("Add vertex", "addvertex").c_str())) {
        sf::Vertex v;
        // A new vertex copies the last one, or is default-constructed when the array is empty.
        if (count > 0) v = vo.vertices[static_cast<std::size_t>(count - 1)];
        // The append is queued in afterDraw rather than done here. The lambda finds the object
        // again by name, and on success selects the new last vertex.
        afterDraw.push_back([this, v] {
            if (PropertyEdit::AppendVertex(scene, name, v)) {
                const auto it = scene.level.objects.find(name);
                if (it != scene.level.objects.end() && it->second.vertexObject)
                    selectedVertex = static_cast<int>(it->second.vertexObject->vertices.getVertexCount()) - 1;
            }
        });
    }
    // The shown vertex is checked against the count every frame: undo may have removed it.
    selectedVertex = count == 0 ? 0 : std::clamp(selectedVertex, 0, count - 1);
    if (count == 0) {
        ImGui::Separator();
        return;
    }
    // InputInt can step past either end, so the value is clamped again right after it. For
    // example, with 4 vertices a typed 9 becomes 3.
    ImGui::InputInt(Label("Vertex ID", "vertexid").c_str(), &selectedVertex);
    selectedVertex = std::clamp(selectedVertex, 0, count - 1);
    // v is a reference into the vertex array, so the position and tex-coord drags write straight
    // into it.
    sf::Vertex& v = vo.vertices[static_cast<std::size_t>(selectedVertex)];
    bool changed = ImGui::DragFloat2(Label("Position", "vertexposition").c_str(), &v.position.x, 0.1f, 0, 0, "%.3f");
    // ColorEdit4 works on 0..1 floats, so each 0..255 channel is scaled down here and converted
    // back below.
    float color[4] = {v.color.r / 255.f, v.color.g / 255.f, v.color.b / 255.f, v.color.a / 255.f};
    if (ImGui::ColorEdit4(Label("Color", "vertexcolor").c_str(), color)) {
        // Each channel is clamped to 0..1, scaled and rounded to the nearest byte. For example,
        // 0.5 gives 127.5 + 0.5, which truncates to 128.
        auto byte = [](float c) { return static_cast<sf::Uint8>(std::clamp(c, 0.f, 1.f) * 255.f + 0.5f); };
        v.color = sf::Color(byte(color[0]), byte(color[1]), byte(color[2]), byte(color[3]));
        changed = true;
    }
    changed |= ImGui::DragFloat2(Label("Tex coord", "texcoord").c_str(), &v.texCoords.x, 0.1f, 0, 0, "%.3f");
    if (changed) {
        // With a GPU buffer the edited vertex must be re-uploaded. The vertex index goes with the
        // undo action.
        if (vo.useGpuBuffer) vo.Update();
        Edited(A::Vertex, selectedVertex);
    }
    if (ImGui::Button(Label("Delete", "deletevertex").c_str())) {
        // The index is captured by value, so the vertex selected at the click is the one removed
        // after drawing.
        const int index = selectedVertex;
        afterDraw.push_back([this, index] { PropertyEdit::RemoveVertex(scene, name, index); });
    }
    ImGui::Separator();
}

void Properties::CameraTab() {
    if (!object->camera) return;
    Camera& camera = *object->camera;
    // These are local copies; each setter runs only when its own widget reports a change.
    sf::Vector2f center = camera.getCenter(), size = camera.getSize();
    float rotation = camera.getRotation();
    if (ImGui::DragFloat2(Label("Center", "cameracenter").c_str(), &center.x, 0.1f, 0, 0, "%.3f")) {
        camera.setCenter(center);
        Edited(A::CameraCenter);
    }
    if (ImGui::DragFloat2(Label("Size", "camerasize").c_str(), &size.x, 0.1f, 0, 0, "%.3f")) {
        camera.setSize(size);
        Edited(A::CameraSize);
    }
    if (ImGui::DragFloat(Label("Rotation", "camerarotation").c_str(), &rotation, 0.1f, 0, 0, "%.3f")) {
        camera.setRotation(rotation);
        Edited(A::CameraRotation);
    }
    const LL& ll = LL::get();
    // The scene renders the first selected camera into its preview every frame.
    if (scene.state.cameraPreview) {
        const sf::Vector2u shown = scene.state.cameraPreview->getSize();
        ImGui::Text("%s: %u x %u", ll.lookup("Preview").c_str(), shown.x, shown.y);
        // Small enough that the export controls below stay in view.
        const float aspect = shown.x > 0 ? static_cast<float>(shown.y) / static_cast<float>(shown.x) : 1.f;
        // The width is the smallest of three: the free space, the preview's own width, and the
        // width at which the height equals 10 font heights. For example, font 16 and aspect 0.5
        // give 10*16/0.5 = 320 wide and 160 high. The 0.01 floor bounds the divisor.
        const float w = std::min({ImGui::GetContentRegionAvail().x, static_cast<float>(shown.x),
                                  10.f * ImGui::GetFontSize() / std::max(aspect, 0.01f)});
        if (shown.x > 0 && w > 0.f)
            platform::Image(*scene.state.cameraPreview, {w, w * aspect});
    }
    ImGui::Text("%s: %.0f x %.0f", ll.lookup("Texture resolution").c_str(), size.x, size.y);
    // The multiplier is edited in place, clamped to 0.01..16, and records no undo step.
    ImGui::DragFloat(Label("Res multiplier", "resmultiplier").c_str(), &camera.textureMultiplier, 0.01f, 0.01f, 16.f,
                     "%.3f", ImGuiSliderFlags_AlwaysClamp);
    // For example, a size of 800 x 600 with multiplier 1.5 shows 1200 x 900.
    ImGui::Text("%s: %.0f x %.0f", ll.lookup("Texture multiplied").c_str(), size.x * camera.textureMultiplier,
                size.y * camera.textureMultiplier);
    ImGui::Text("%s: %u", ll.lookup("Max texture size").c_str(), sf::Texture::getMaximumSize());
    ImGui::InputText(Label("File name", "exportfilename").c_str(), &exportFileName);
    if (ImGui::Button(Label("Render & export", "renderexport").c_str()))
        exportRequested = true;
    ImGui::Separator();
}

void Properties::LightTab() {
    // Shared by both light kinds: the user edits the exponent n and the stored value is the
    // resolution it maps to. An edit is recorded only when the mapped resolution differs from the
    // stored one, so an exponent that maps back to the same value records nothing.
    auto resolution = [&](std::uint16_t& stored, A action) {
        int n = PropertyEdit::LightResolutionExponent(stored);
        ImGui::TextUnformatted("2^");
        ImGui::SameLine();
        if (ImGui::InputInt(Label("Resolution", "resolution").c_str(), &n)) {
            const std::uint16_t r = PropertyEdit::LightResolutionFromExponent(n);
            if (r != stored) {
                stored = r;
                Edited(action);
            }
        }
        ImGui::SameLine();
        ImGui::Text("= %u", static_cast<unsigned>(stored));
    };
    // A point light takes precedence; an object with neither light kind shows only the separator.
    if (PointLight* light = object->pointLight.get()) {
        // AlwaysClamp keeps typed values inside 0..1 as well as dragged ones.
        if (ImGui::DragFloat(Label("Intensity", "intensity").c_str(), &light->intensity, 0.01f, 0.f, 1.f, "%.3f",
                             ImGuiSliderFlags_AlwaysClamp))
            Edited(A::PointIntensity);
        resolution(light->resolution, A::PointResolution);
        if (ImGui::DragFloat(Label("Radius", "radius").c_str(), &light->radius, 0.1f, 0.f, 1e6f, "%.3f",
                             ImGuiSliderFlags_AlwaysClamp))
            Edited(A::PointRadius);
    } else if (DirectionalLight* light = object->directionalLight.get()) {
        if (ImGui::DragFloat(Label("Intensity", "intensity").c_str(), &light->intensity, 0.01f, 0.f, 1.f, "%.3f",
                             ImGuiSliderFlags_AlwaysClamp))
            Edited(A::DirectionalIntensity);
        resolution(light->resolution, A::DirectionalResolution);
        if (ImGui::DragFloat2(Label("Size", "lightsize").c_str(), &light->size.x, 0.1f, 0.f, 1e6f, "%.3f",
                              ImGuiSliderFlags_AlwaysClamp))
            Edited(A::DirectionalSize);
    }
    ImGui::Separator();
}

void Properties::HitBoxTab() {
    if (!object->hitbox) {
        // Without a hitbox the tab offers only the add button. The add runs after drawing.
        if (ImGui::Button(Label("+ Add hitbox", "addhitbox").c_str()))
            afterDraw.push_back([this] { PropertyEdit::AddHitbox(scene, name); });
        ImGui::Separator();
        return;
    }
    auto& lines = object->hitbox->lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int index = static_cast<int>(i);
        // Each line gets its own ID scope so its repeated Start and End labels do not collide.
        ImGui::PushID(index);
        ImGui::Text("%s: %d", LL::get().lookup("Index").c_str(), index);
        if (ImGui::DragFloat2(Label("Start", "start").c_str(), &lines[i].start.x, 0.1f, 0, 0, "%.3f"))
            Edited(A::HitLineStart, index);
        if (ImGui::DragFloat2(Label("End", "end").c_str(), &lines[i].end.x, 0.1f, 0, 0, "%.3f"))
            Edited(A::HitLineEnd, index);
        ImGui::PopID();
    }
    if (ImGui::Button(Label("+ Add hitbox line", "addhitline").c_str())) {
        // The new line starts where the last one ends (or at the origin) and runs 10 units along
        // x. For example, a last end of (5,2) gives (5,2) to (15,2).
        const sf::Vector2f from = lines.empty() ? sf::Vector2f() : lines.back().end;
        afterDraw.push_back([this, from] { PropertyEdit::AddHitLine(scene, name, from, from + sf::Vector2f(10.f, 0.f)); });
    }
    if (ImGui::TreeNode(Label("Danger zone", "dangerzone").c_str())) {
        if (ImGui::Button(Label("- Delete hitboxes", "deletehitbox").c_str()))
            afterDraw.push_back([this] { PropertyEdit::DeleteHitbox(scene, name); });
        ImGui::TextUnformatted(LL::get().lookup("Delete hitbox line by ID").c_str());
        ImGui::InputInt(Label("ID", "hitlineid").c_str(), &hitLineDeleteId);
        ImGui::SameLine();
        if (ImGui::Button(Label("Delete", "deletehitline").c_str())) {
            // The id is captured at the click and passed as it stands to RemoveHitLine after
            // drawing.
            const int index = hitLineDeleteId;
            afterDraw.push_back([this, index] { PropertyEdit::RemoveHitLine(scene, name, index); });
        }
        ImGui::TreePop();
    }
    ImGui::Separator();
}

} // namespace rux
