#pragma once
// The code editor windows: opening them, their frame, and the dialogs they ask for (close a
// changed text, save an unnamed one). The editors themselves only raise requests; this part
// answers them. Where the windows go is the caller's (they dock like panels).
#include "app/kit/Dialog.hpp"
#include "app/scripting/ScriptRunner.hpp"
#include "code/CodeEditor.hpp"
#include "code/CodeTextImage.hpp"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Time.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rux {

class CodeEditorHost {
public:
    // `font` draws the texts, `dialogs` takes the prompts, failures are added to `errorText`
    // and unnamed texts are saved into `projectFolder`; all must outlive the host.
    CodeEditorHost(const sf::Font& font, DialogQueue& dialogs, std::string& errorText,
                   const std::filesystem::path& projectFolder);

    // Opens a file: Lua for ".lua", GLSL for ".glsl", plain text otherwise. A file that cannot be
    // read or is not UTF-8 opens read-only and the reason goes to the error text.
    void OpenFile(const std::filesystem::path& path);
    // A new unsaved text; saving asks for a name.
    void OpenEmpty(const std::string& text, CodeLanguage language);
    // A read-only text.
    void OpenMemory(const std::string& text, CodeLanguage language);
    // A text brought back by crash recovery: changed until saved, to its path when it has one.
    void OpenRecovered(const CodeTextImage& text);

    // A run of a window's text ("Execute as Lua"): what the script host needs.
    struct RunRequest {
        std::string source;
        std::string chunkName;
        std::string owner;  // the window's title, for the failure marks
        ScriptRunner::TextSource current;  // the text as edited, while the window stays open
    };
    // Places an editor's window for this frame; false when it has no window this frame.
    using PlaceFn = std::function<bool(CodeEditor& editor)>;
    // Draws every editor `place` lets at menu scale `scale`; returns the runs asked for.
    std::vector<RunRequest> Update(const InputEvent& input, float scale, const PlaceFn& place);

    // A failed run's line and message go to the window that ran it.
    void ShowFailure(const std::string& owner, int line, const std::string& message);
    // While an editor has the keyboard its caret blinks: the time until it next changes.
    std::optional<sf::Time> FrameDue() const;
    bool Focused() const;
    bool AnyChanged() const;
    bool empty() const { return editors.empty(); }
    // The names of the changed texts ("Untitled" for unnamed ones), for the exit prompt.
    std::vector<std::string> ChangedNames() const;
    // Saves every changed text that has a path; false when one failed. An unnamed one gets the
    // save-as dialog (once) and makes it return false too.
    bool SaveChanged();
    // The exit prompt saves on once the save-as it asked for is done; cancelling it stops that.
    void SaveOnAfterSaveAs(bool on) { exitSaving = on; }
    bool savingOnAfterSaveAs() const { return exitSaving; }
    // The unsaved texts as the recovery image keeps them.
    std::vector<CodeTextImage> ChangedTexts() const;
    void ReloadTheme();
    const std::vector<std::unique_ptr<CodeEditor>>& list() const { return editors; }
    // Where unnamed texts are saved.
    const std::filesystem::path& folder() const { return projectFolder; }

    // Queues the prompts the editors ask for, each once.
    void AnswerRequests();
    // The window a save-as is for: the one that asked, else the one that had focus.
    CodeEditor* SaveAsTarget();
    // Moves what `editor` reported into the error text.
    void TakeErrors(CodeEditor& editor);

private:
    CodeEditor& Add();

    const sf::Font& font;
    DialogQueue& dialogs;
    std::string& errorText;
    const std::filesystem::path& projectFolder;
    std::vector<std::unique_ptr<CodeEditor>> editors;
    int focused = -1;     // the editor that last had focus
    int counter = 0;
    bool exitSaving = false;
    float scaleNow = 1.f;  // the menu scale of the last frame, for the dialogs
};

} // namespace rux
