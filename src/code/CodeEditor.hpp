#pragma once
// One code editor window: a SourceCode drawn into its own texture and shown 1:1, with menus,
// scroll sliders, a status line and the find and replace bars. The application owns the
// windows, places them over the main view's area and draws the row of tabs between them.
#include "code/SourceCode.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Time.hpp>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rux {

class CodeEditor {
public:
    // Char sizes the zoom steps through, in pixels.
    static constexpr std::array<int, 13> charSizes{10, 12, 14, 16, 18, 22, 26, 30, 34, 38, 42, 46, 50};

    explicit CodeEditor(const sf::Font& font);

    // Opens a file. A file that does not exist gives an empty text bound to the path (saving
    // creates it). A file that exists but cannot be read, or is not UTF-8, opens read-only
    // (showing what could be decoded) so that saving can never overwrite it; false then, with
    // the reason in `error`.
    bool StartFile(int id, const std::filesystem::path& path, unsigned dockId, CodeLanguage language,
                   std::string* error = nullptr);
    // A new unsaved text; saving asks for a name.
    void StartEmpty(int id, const std::string& text, unsigned dockId, CodeLanguage language);
    // A text held in memory, read-only.
    void StartMemoryReadOnly(int id, const std::string& text, unsigned dockId, CodeLanguage language);

    // What a window asks of its owner: run its text ("Execute as Lua"), a name to save under
    // (saveAsRequested), a decision on closing a changed text (closeRequested).
    struct Requests {
        bool run = false;
        bool saveAs = false;
        bool closePrompt = false;
    };
    // Draws and handles the window for one frame. Keys and the wheel come from `input`.
    Requests Update(const InputEvent& input, float scale);
    // The requests standing now: the save-as and close flags.
    Requests pending() const { return {false, saveAsRequested, closeRequested}; }

    // Read-only: nothing. No path: sets saveAsRequested (and returns false). Otherwise writes
    // the file; a failure keeps the text marked as changed and its reason in errorText.
    bool SaveFile();
    std::string getSource() const { return source.getSourceUtf8(); }
    // A script run from this window failed: marks `line` (from 1; 0 when unknown), brings it
    // into view and shows `message` under the text until the line is edited or the next run.
    void ShowError(int line, const std::string& message);
    void ClearError();
    const std::string& errorShown() const { return errorMessage; }
    SourceCode& buffer() { return source; }
    const SourceCode& buffer() const { return source; }
    void ChangeFilePath(const std::filesystem::path& path) { filePath = path; }
    // Closes at once when nothing is unsaved; otherwise sets closeRequested for the owner's prompt.
    void Close();
    const std::filesystem::path& path() const { return filePath; }
    // Rebuilds the colours from the current theme.
    void ReloadTheme();
    void ZoomIn();
    void ZoomOut();
    int charSizeIndex() const { return sizeIndex; }

    // Windows that share one place draw their title bars opaque, as they look over the black
    // window background; pops nothing itself, returns how many colours to pop after Begin.
    static int PushOpaqueTitleColours();

    // The window title: "Code Editor <id>".
    std::string title() const { return "Code Editor <" + idText + ">"; }
    // What the tab shows: the file name, "Untitled" or the read-only marker.
    std::string tabLabel() const;
    bool isReadOnly() const { return readOnly; }
    // Changed since the last save (a read-only text never counts).
    bool hasUnsavedChanges() const { return !readOnly && source.fileHasChanged(); }
    // Whether frames must keep coming for the caret to blink, and how long until it next
    // shows or hides.
    bool needsFrames() const { return source.hasFocus(); }
    sf::Time untilCaretChanges() const;

    // Where the window goes and what draws the tab row under its menu bar. The window takes
    // `area` when it first shows and whenever `placeRequest` is set; in between the user moves
    // and sizes it like a panel. A host that places the window itself (through ImGui's
    // next-window calls before Update) sets `placedByHost`, and `area` is then unused.
    sf::FloatRect area;
    bool placeRequest = true;
    bool placedByHost = false;
    // Window flags the host adds to the editor's own (ImGuiWindowFlags).
    int hostFlags = 0;
    // Where the window was last frame.
    sf::FloatRect placed;
    std::function<void()> tabRow;
    // The next Update brings the window to the front and gives it the keyboard.
    bool focusRequest = false;
    // Cleared when the window closes; the application then removes it.
    bool open = true;
    // Set when the user asked to close a changed text; the close prompt decides.
    bool closeRequested = false;
    // SaveFile needs a name for this window's text: the owner asks for one.
    bool saveAsRequested = false;
    // After a successful save through "Save as", close (the close prompt's Save).
    bool closeAfterSave = false;
    bool focused = false;
    bool imageHovered = false;
    // 3 (the text cursor) while the pointer is over the text, else 0.
    int hoverCursor = 0;
    // Reasons of failed saves, collected by the application for its error dialog.
    std::string errorText;

private:
    std::string errorMessage;
    bool errorHasLine = false;
    void Start(int id, unsigned dockId, CodeLanguage language);
    void MenuBar(float scale, bool& runRequest);
    void KeyCommands(const InputEvent& input);
    void MouseInput(const InputEvent& input, sf::Vector2f origin, sf::Vector2f size);
    void TrackCaret();
    void Resize(sf::Vector2u size);
    void Redraw();
    void Sliders(float scale, sf::Vector2f imageSize);
    void StatusLine(float scale);
    void FindBar(const InputEvent& input, float scale, sf::Vector2f imageOrigin);
    void ReplaceBar(float scale, sf::Vector2f imageOrigin);
    void OpenFind(bool replace);
    void SearchAgain();
    sf::FloatRect visibleRect() const;

    SourceCode source;
    sf::RenderTexture texture;
    sf::Vector2u textureSize;
    float scrollX = 0, scrollY = 0;
    int knownLineCounterOffset = 0;
    unsigned dock = 0;
    bool readOnly = false;
    bool findOpen = false, replaceOpen = false, findFocusRequest = false;
    std::string findField, replaceField;
    bool controlsHovered = false, controlsHoveredNow = false;
    int sizeIndex = 3;
    std::string idText;
    std::filesystem::path filePath;
    // What the texture shows, so an unchanged frame is not drawn again.
    struct Shown {
        std::uint64_t revision = 0;
        sf::FloatRect view;
        bool caret = false;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> shown;
    int trackedLine = -1;
    float trackedX = -1;
    bool dragging = false;
    bool bufferFocus = false;
};

} // namespace rux
