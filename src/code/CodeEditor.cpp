// The code editor window: files, the frame's input, caret tracking and drawing.
#include "code/CodeEditor.hpp"

#include "code/Utf8.hpp"
#include "env/Global.hpp"
#include "platform/InputEvent.hpp"
#include "env/LL.hpp"
#include "platform/Platform.hpp"

#include <SFML/System/FileInputStream.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;

namespace rux {

namespace {
// Converts an ImGui style colour from 0..1 floats to bytes. An alpha of −1 keeps the style's own
// alpha; any other value replaces it.
sf::Color StyleColour(ImGuiCol col, int alpha) {
    const ImVec4 v = ImGui::GetStyleColorVec4(col);
    const auto byte = [](float f) { return static_cast<sf::Uint8>(std::clamp(f, 0.f, 1.f) * 255.f); };
    return {byte(v.x), byte(v.y), byte(v.z), alpha < 0 ? byte(v.w) : static_cast<sf::Uint8>(alpha)};
}

// Syntax colours follow the current ImGui theme; several categories share one style colour.
CodePalette ThemePalette() {
    CodePalette p;
    p.controlFlow = StyleColour(ImGuiCol_Border, 255);
    p.definition = StyleColour(ImGuiCol_ResizeGripActive, 255);
    p.exit = StyleColour(ImGuiCol_ButtonActive, 255);
    p.logic = StyleColour(ImGuiCol_SliderGrabActive, 255);
    p.customKeyword = StyleColour(ImGuiCol_ButtonHovered, 255);
    p.customFunction = StyleColour(ImGuiCol_ButtonHovered, 255);
    p.number = StyleColour(ImGuiCol_SliderGrabActive, 255);
    p.selection = StyleColour(ImGuiCol_Button, -1);
    p.findMatch = StyleColour(ImGuiCol_ButtonHovered, 0x60);
    p.findCurrent = StyleColour(ImGuiCol_ButtonHovered, -1);
    return p;
}
} // namespace

// ReloadTheme sets the palette only once an ImGui context exists, so an editor built before ImGui
// keeps the text's default palette.
CodeEditor::CodeEditor(const sf::Font& font) : source(font) {
    source.setCharSize(charSizes[static_cast<std::size_t>(sizeIndex)]);
    ReloadTheme();
}

// The reset shared by every Start variant: scrolling goes back to the top left, and the text takes
// the keys.
void CodeEditor::Start(int id, unsigned dockId, CodeLanguage language) {
    idText = std::to_string(id);
    dock = dockId;
    scrollX = scrollY = 0;
    source.setCodeLanguage(language);
    bufferFocus = true;
}

// Returns true for a path that does not exist (an empty buffer whose first save creates the file)
// and for a successful load. Otherwise it returns false, leaves the buffer read-only and, when
// `error` is given, writes a message there.
bool CodeEditor::StartFile(int id, const fs::path& path, unsigned dockId, CodeLanguage language, std::string* error) {
    Start(id, dockId, language);
    filePath = path;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) {
        source.loadText({}, false);  // a new file: the first save creates it
        return true;
    }
    std::string reason;
    sf::FileInputStream in;
    if (status.type() != fs::file_type::regular) {
        // Uses the status error's message when the status query itself failed, and a generic
        // reason otherwise.
        reason = ec ? ec.message() : "it is not a regular file";
        source.loadText({}, true);
    } else if (!in.open(path.string())) {
        reason = "it cannot be read";
        source.loadText({}, true);
    } else if (source.loadCode(in, false, &reason)) {
        return true;
    }
    // Shown, but never written back: saving would replace the file with what we could not read.
    readOnly = true;
    source.setReadOnly(true);
    if (error)
        *error = "Cannot edit " + path.string() + ": " + reason + ". It is shown read-only.";
    return false;
}

// No file path is set, so the first SaveFile raises saveAsRequested.
void CodeEditor::StartEmpty(int id, const std::string& text, unsigned dockId, CodeLanguage language) {
    Start(id, dockId, language);
    std::u32string decoded;
    DecodeUtf8(text, decoded);
    source.loadText(decoded, false);
}

void CodeEditor::StartMemoryReadOnly(int id, const std::string& text, unsigned dockId, CodeLanguage language) {
    Start(id, dockId, language);
    readOnly = true;
    std::u32string decoded;
    DecodeUtf8(text, decoded);
    source.loadText(decoded, true);
}

// File buffers show only their file name; buffers without a file get a translated placeholder.
std::string CodeEditor::tabLabel() const {
    if (!filePath.empty())
        return filePath.filename().string();
    return LL::get().lookup(readOnly ? "[READ ONLY]" : "Untitled");
}

// Returns false without writing for read-only buffers and for unnamed ones; unnamed ones set
// saveAsRequested for the host instead. A failed write appends a line to errorText.
bool CodeEditor::SaveFile() {
    if (readOnly)
        return false;
    if (filePath.empty()) {
        saveAsRequested = true;
        return false;
    }
    // A linked file is written where the link points, and the link stays.
    std::error_code ec;
    fs::path target = filePath;
    // weakly_canonical resolves the link to its target. For a path that is not a link, the
    // symlink_status error (a file not there yet, for instance) is cleared so the write goes
    // ahead.
    if (fs::symlink_status(filePath, ec).type() == fs::file_type::symlink)
        target = fs::weakly_canonical(filePath, ec);
    else
        ec.clear();  // a file that is not there yet is written new
    std::string error;
    if (!ec && source.saveCode(target, &error))
        return true;
    if (ec)
        error = ec.message();
    errorText += "Cannot save " + filePath.string() + ": " + error + "\n";
    return false;
}

void CodeEditor::ReloadTheme() {
    if (ImGui::GetCurrentContext())
        source.setPalette(ThemePalette());
}

void CodeEditor::ZoomIn() {
    // Clamped to the ends of charSizes, so zooming at an end reapplies the same size.
    sizeIndex = std::min(sizeIndex + 1, static_cast<int>(charSizes.size()) - 1);
    source.setCharSize(charSizes[static_cast<std::size_t>(sizeIndex)]);
}

void CodeEditor::ZoomOut() {
    sizeIndex = std::max(sizeIndex - 1, 0);
    source.setCharSize(charSizes[static_cast<std::size_t>(sizeIndex)]);
}

// Time until the next half-second boundary of blinkSeconds. For example, t = 3.2 gives a phase of
// 0.2 and a wait of 0.305 s.
sf::Time CodeEditor::untilCaretChanges() const {
    const float t = source.blinkSeconds();
    const float phase = t - std::floor(t);
    // A little past the change, so the frame that wakes for it sees the caret changed.
    return sf::seconds((phase < 0.5f ? 0.5f - phase : 1.f - phase) + 0.005f);
}

void CodeEditor::Close() {
    // With unsaved changes the window stays open and only closeRequested is raised.
    if (!hasUnsavedChanges()) {
        open = false;
        return;
    }
    closeRequested = true;
}

// Premultiplies each title colour by its alpha and makes it opaque, so the title bar hides what
// lies behind it. For example, (1, 0, 0, 0.5) becomes (0.5, 0, 0, 1). Returns the count of colours
// pushed, for PopStyleColor.
int CodeEditor::PushOpaqueTitleColours() {
    for (ImGuiCol col : {ImGuiCol_TitleBg, ImGuiCol_TitleBgActive, ImGuiCol_TitleBgCollapsed}) {
        const ImVec4 v = ImGui::GetStyleColorVec4(col);
        ImGui::PushStyleColor(col, ImVec4(v.x * v.w, v.y * v.w, v.z * v.w, 1.f));
    }
    return 3;
}

// The texture's view in text coordinates: shifted by the number column's offset from the last
// Resize and by the scroll, and sized like the texture.
sf::FloatRect CodeEditor::visibleRect() const {
    return {static_cast<float>(knownLineCounterOffset) + scrollX, scrollY, static_cast<float>(textureSize.x),
            static_cast<float>(textureSize.y)};
}

CodeEditor::Requests CodeEditor::Update(const InputEvent& input, float scale) {
    bool runRequest = false;
    // Uses the hover state set during the previous frame, because the bars that set
    // controlsHoveredNow are drawn after MouseInput reads it.
    controlsHovered = controlsHoveredNow;
    controlsHoveredNow = false;
    if (!placedByHost) {
        // A placeRequest forces the area once; otherwise it applies only when the window appears.
        // The size never goes below 150 × 75.
        const ImGuiCond place = placeRequest ? ImGuiCond_Always : ImGuiCond_Appearing;
        ImGui::SetNextWindowPos({area.left, area.top}, place);
        ImGui::SetNextWindowSize({std::max(area.width, 150.f), std::max(area.height, 75.f)}, place);
    }
    placeRequest = false;
    ImGui::SetNextWindowBgAlpha(1.f);  // it covers the main view
    if (focusRequest) {
        ImGui::SetNextWindowFocus();
        focusRequest = false;
        // A focus request gives the keys to the text unless the find bar is open.
        bufferFocus = !findOpen;
    }
    ImGuiWindowFlags flags = ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_NoScrollbar |
                             ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                             ImGuiWindowFlags_NoSavedSettings | hostFlags;
    if (hasUnsavedChanges())
        flags |= ImGuiWindowFlags_UnsavedDocument;
    bool keep = true;
    const std::string name = title();
    const int pushed = PushOpaqueTitleColours();
    ImGui::Begin(name.c_str(), &keep, flags);
    ImGui::PopStyleColor(pushed);
    focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    placed = {ImGui::GetWindowPos().x, ImGui::GetWindowPos().y, ImGui::GetWindowSize().x, ImGui::GetWindowSize().y};
    source.setFocus(bufferFocus && focused);
    // The title bar's close button goes through Close, so unsaved changes raise a request instead
    // of closing.
    if (!keep)
        Close();
    MenuBar(scale, runRequest);
    if (tabRow)
        tabRow();

    const float s = scale;
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // A script error's message takes a line of its own under the status line.
    const float status = 40 * s + (errorShown().empty() ? 0.f : ImGui::GetTextLineHeightWithSpacing());
    // The image leaves 20·s for the vertical slider and the status height. It stays at least 1 × 1
    // so the texture can be created.
    const sf::Vector2f imageSize(std::max(1.f, std::floor(avail.x - 20 * s)), std::max(1.f, std::floor(avail.y - status)));
    const ImVec2 originIm = ImGui::GetCursorScreenPos();
    const sf::Vector2f origin(originIm.x, originIm.y);
    // max(1, …) guards against a zero line size.
    source.setPageRows(static_cast<int>(imageSize.y) / std::max(1, source.getLineSize()));

    MouseInput(input, origin, imageSize);
    const bool textInput = Global::Get().textInputActive;
    // Key commands run only while the window is focused and no ImGui text field takes input.
    if (focused && !textInput)
        KeyCommands(input);
    if (focused && !textInput && !controlsHovered && source.hasFocus())
        source.Controls(input);
    if (findOpen && focused && input.pressed(sf::Keyboard::Escape)) {
        // Escape leaves the bars and gives the keys back to the text.
        source.setFindCheck(false);
        findOpen = replaceOpen = false;
        bufferFocus = true;
    }
    // Resize comes before TrackCaret and Redraw, so both use the current texture size and
    // number-column offset.
    Resize({static_cast<unsigned>(imageSize.x), static_cast<unsigned>(imageSize.y)});
    TrackCaret();
    Redraw();

    platform::Image(texture, imageSize);
    ImGui::SameLine(0, 0);
    Sliders(s, imageSize);
    StatusLine(s);
    // While the text has the keys, Tab indents it instead of reaching the bars' fields.
    ImGui::PushAllowKeyboardFocus(!source.hasFocus());
    if (findOpen)
        FindBar(input, s, origin);
    if (replaceOpen)
        ReplaceBar(s, origin);
    ImGui::PopAllowKeyboardFocus();
    ImGui::End();
    Requests requests = pending();
    requests.run = runRequest;
    return requests;
}

void CodeEditor::MouseInput(const InputEvent& in, sf::Vector2f origin, sf::Vector2f size) {
    // Shared by every editor window, as a double click can only happen in one place.
    static int clicks = 0;
    static sf::Clock clickClock;
    static sf::Vector2f lastPress(-1e9f, -1e9f);

    const ImVec2 m = ImGui::GetIO().MousePos;
    const sf::Vector2f mouse(m.x, m.y);
    const sf::FloatRect image(origin, size);
    const sf::FloatRect view = visibleRect();
    const sf::Vector2f point = mouse - origin + sf::Vector2f(view.left, view.top);
    imageHovered = ImGui::IsWindowHovered() && image.contains(mouse) && !controlsHovered;
    // The I-beam cursor shows only once the point in text coordinates reaches scrollX − 7.5.
    hoverCursor = imageHovered && point.x >= scrollX - 7.5f ? 3 : 0;
    if (hoverCursor == 3)
        ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);

    if (imageHovered) {
        // Each wheel unit scrolls 50 pixels, clamped to the widest line and the bottom of the
        // text.
        scrollX = std::clamp(scrollX - in.wheelHorizontal * 50.f, 0.f, source.getMaxLineWidth());
        scrollY = std::clamp(scrollY - in.wheelVertical * 50.f, 0.f, source.getBottomY());
    }
    const bool down = ImGui::IsMouseDown(ImGuiMouseButton_Left);
    if (imageHovered && !Global::Get().textInputActive && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        const sf::Vector2f d = mouse - lastPress;
        // A press more than 5 pixels from the last one, or 0.5 s or more after it, starts a new
        // count. One click places the caret and starts a drag selection, two select the word, and
        // three or more select the line.
        if (std::hypot(d.x, d.y) > 5.f || clickClock.getElapsedTime() >= sf::seconds(0.5f))
            clicks = 0;
        clickClock.restart();
        lastPress = mouse;
        ++clicks;
        bufferFocus = true;
        source.setFocus(focused);
        if (clicks == 1) {
            source.MoveCursorToPos(point);
            source.clearSelectBox();
            source.SelectBoxStart();
            dragging = true;
        } else if (clicks == 2) {
            source.SelectWordOnCursor();
        } else {
            source.SelectLineOnCursor();
        }
    } else if (dragging && down && clicks == 1) {
        // The drag goes on outside the image; the caret tracking scrolls towards it.
        float x = 0;
        int line = 0, index = 0;
        source.CalculateCharPosForPos(point, x, line, index);
        // The caret and the selection's end change only when the pointer reaches a different
        // character.
        if (index != source.getOnCharacterIndex()) {
            source.setCursorOffset(index);
            source.SelectBoxEnd(point);
        }
    }
    // Releasing the button ends the drag. After 0.5 s idle the count resets, so the next press
    // counts as a first click.
    if (!down) {
        dragging = false;
        if (clickClock.getElapsedTime() > sf::seconds(0.5f))
            clicks = 0;
    }
}

void CodeEditor::TrackCaret() {
    const int line = source.getLineY();
    const float x = source.getLineX();
    if (line == trackedLine && x == trackedX && !source.hasFindSearchChanged())
        return;
    trackedLine = line;
    trackedX = x;
    source.resetFindSearch();
    const float row = static_cast<float>(source.getLineSize());
    const float height = static_cast<float>(textureSize.y);
    const float width = static_cast<float>(textureSize.x);
    if (static_cast<float>(line) * row < scrollY)
        scrollY = static_cast<float>(line) * row + 0.01f * row;
    else if (static_cast<float>(line + 1) * row > scrollY + height)
        scrollY = static_cast<float>(line + 1) * row - 0.001f * row - height;
    // The number column covers the view's left part: the text shows from scrollX - 7.5 on.
    const float textRight = scrollX + static_cast<float>(knownLineCounterOffset) + width;
    if (x < scrollX)
        scrollX = x;
    else if (x >= textRight)
        scrollX = x - width - static_cast<float>(knownLineCounterOffset) + 1;
    scrollX = std::max(0.f, scrollX);
    scrollY = std::max(0.f, scrollY);
}

void CodeEditor::Resize(sf::Vector2u size) {
    // The texture is also created while it has no width yet. Resetting `shown` forces the next
    // Redraw.
    if (size != textureSize || !texture.getSize().x) {
        textureSize = size;
        texture.create(size.x, size.y);
        shown.reset();
    }
    knownLineCounterOffset = source.getLineCounterOffset();
}

void CodeEditor::Redraw() {
    const sf::FloatRect rect = visibleRect();
    const Shown now{source.getRevision(), rect, source.caretVisible()};
    // Skips drawing while the revision, visible rectangle and caret visibility all match what the
    // texture last received.
    if (shown && *shown == now)
        return;  // the texture already shows this
    shown = now;
    texture.clear(sf::Color::Black);
    // Scrolling works through the texture's view: the text itself is always drawn at the same
    // coordinates.
    texture.setView(sf::View(rect));
    texture.draw(source);
    texture.display();
}

void CodeEditor::Sliders(float s, sf::Vector2f imageSize) {
    const float row = static_cast<float>(source.getLineSize());
    const float height = source.getBottomY();
    // Share of the content that is visible, which sets the grab size. For example, with an image
    // 400 high and 30 rows of 20, 400 / (600 + 400) = 0.4 and the grab is 160 pixels.
    const float visible = imageSize.y / (row * static_cast<float>(source.getLineCount()) + imageSize.y);
    ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, std::max(20.f, visible * imageSize.y));
    // The vertical slider runs bottom to top, so its value is inverted: 1 at the top of the text.
    // With no height it stays at 1.
    float v = height > 0 ? 1.f - scrollY / height : 1.f;
    const std::string vId = "###ScrollV" + idText;
    if (ImGui::VSliderFloat(vId.c_str(), {20 * s, imageSize.y}, &v, 0.f, 1.f, ""))
        scrollY = height * (1.f - v);
    ImGui::PopStyleVar();
    const float widest = source.getMaxLineWidth();
    ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize,
                        std::max(20.f, imageSize.x / (widest + imageSize.x) * imageSize.x));
    // The horizontal slider is the fraction of the widest line scrolled past, and 0 when there is
    // no width.
    float h = widest > 0 ? scrollX / widest : 0.f;
    const std::string hId = "###ScrollH" + idText;
    ImGui::SetNextItemWidth(imageSize.x);
    if (ImGui::SliderFloat(hId.c_str(), &h, 0.f, 1.f, ""))
        scrollX = widest * h;
    ImGui::PopStyleVar();
}

} // namespace rux
