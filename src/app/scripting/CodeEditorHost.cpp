/*
 * Keeps the open code editors as a list of owned editors, numbers each one from a counter as it
 * opens, and drives them once a frame from Update. Editors only raise flags (run, save-as, close
 * prompt). Update turns the runs into RunRequest values for the caller and moves each editor's
 * error text into the shared error text. AnswerRequests turns the other flags into queued dialogs,
 * at most one of each kind. Each frame the dialogs find their editor again through the host: the
 * close prompt by its closeRequested flag, the save-as through SaveAsTarget. Editors whose open
 * flag went false, whether set by a dialog or by the editor, are erased at the end of the next
 * Update.
 */
#include "app/scripting/CodeEditorHost.hpp"
#include "app/kit/DialogButtons.hpp"

#include "env/LL.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace rux {

// The prompt on closing a changed text: save, drop or keep it open.
class CloseCodeEditorDialog : public Dialog {
public:
    // `scale` is held as a reference, so whatever it is bound to must outlive the dialog.
    CloseCodeEditorDialog(CodeEditorHost& host, const float& scale) : Dialog(CloseCodeEditor), host(host), scale(scale) {}
    void draw() override;

private:
    CodeEditorHost& host;
    const float& scale;
};

// The name for an unnamed text, saved into the project folder.
class SaveCodeAsDialog : public Dialog {
public:
    SaveCodeAsDialog(CodeEditorHost& host, const float& scale) : Dialog(SaveCodeAs), host(host), scale(scale) {}
    void draw() override;

private:
    CodeEditorHost& host;
    const float& scale;
    // The typed file name, kept across frames; it is reset each time the window appears.
    std::string name;
};

CodeEditorHost::CodeEditorHost(const sf::Font& font, DialogQueue& dialogs, std::string& errorText,
                               const fs::path& projectFolder)
    : font(font), dialogs(dialogs), errorText(errorText), projectFolder(projectFolder) {}

// The editor lives on the heap behind a unique_ptr, so the returned reference stays valid when the
// vector grows.
CodeEditor& CodeEditorHost::Add() {
    editors.push_back(std::make_unique<CodeEditor>(font));
    return *editors.back();
}

void CodeEditorHost::OpenFile(const fs::path& path) {
    std::string error;
    // The editor is added before StartFile runs, so it stays in the list even when StartFile
    // fails; only the reason is added, one line per failure.
    if (!Add().StartFile(++counter, path, 0, LanguageOfPath(path), &error))
        errorText += error + "\n";
}

void CodeEditorHost::OpenEmpty(const std::string& text, CodeLanguage language) {
    Add().StartEmpty(++counter, text, 0, language);
}

void CodeEditorHost::OpenMemory(const std::string& text, CodeLanguage language) {
    Add().StartMemoryReadOnly(++counter, text, 0, language);
}

void CodeEditorHost::OpenRecovered(const CodeTextImage& text) {
    CodeEditor& editor = Add();
    // The recovered text starts as an empty editor. It then gets its path (empty for an unnamed
    // one) and is marked changed last, so AnyChanged and ChangedTexts count it until it is saved.
    editor.StartEmpty(++counter, text.text, 0, text.language);
    editor.ChangeFilePath(text.path);
    editor.buffer().markChanged();
}

// Only editors that need frames count; the earliest caret change wins, capped at one second. For
// example, editors due in 0.3 s and 1.4 s give 0.3 s, and a lone 1.4 s gives 1 s. With none, the
// result is empty.
std::optional<sf::Time> CodeEditorHost::FrameDue() const {
    std::optional<sf::Time> due;
    for (const auto& editor : editors)
        if (editor->needsFrames())
            due = std::min(due.value_or(sf::seconds(1)), editor->untilCaretChanges());
    return due;
}

bool CodeEditorHost::Focused() const {
    return std::any_of(editors.begin(), editors.end(), [](const auto& e) { return e->focused; });
}

bool CodeEditorHost::AnyChanged() const {
    return std::any_of(editors.begin(), editors.end(), [](const auto& e) { return e->hasUnsavedChanges(); });
}

std::vector<std::string> CodeEditorHost::ChangedNames() const {
    std::vector<std::string> names;
    for (const auto& editor : editors)
        if (editor->hasUnsavedChanges())
            names.push_back(editor->path().empty() ? LL::get().lookup("Untitled") : editor->path().string());
    return names;
}

// Each entry holds the path (empty for an unnamed text), the language and the whole current
// source.
std::vector<CodeTextImage> CodeEditorHost::ChangedTexts() const {
    std::vector<CodeTextImage> texts;
    for (const auto& editor : editors)
        if (editor->hasUnsavedChanges())
            texts.push_back({editor->path(), editor->buffer().getCodeLanguage(), editor->getSource()});
    return texts;
}

void CodeEditorHost::ReloadTheme() {
    for (const auto& editor : editors)
        editor->ReloadTheme();
}

// Matches by title among open editors only, so every open editor with that title gets the mark,
// and none does once the window has closed.
void CodeEditorHost::ShowFailure(const std::string& owner, int line, const std::string& message) {
    for (const auto& editor : editors)
        if (editor->open && editor->title() == owner)
            editor->ShowError(line, message);
}

// Clearing after appending keeps the same report from being added again on the next call.
void CodeEditorHost::TakeErrors(CodeEditor& editor) {
    errorText += editor.errorText;
    editor.errorText.clear();
}

// The has checks keep one dialog of each kind in the queue, however many editors ask and however
// often this runs; each dialog then picks its editor itself.
void CodeEditorHost::AnswerRequests() {
    for (const auto& editor : editors) {
        const CodeEditor::Requests asked = editor->pending();
        if (asked.saveAs && !dialogs.has(SaveCodeAs))
            dialogs.open<SaveCodeAsDialog>(*this, scaleNow);
        if (asked.closePrompt && !dialogs.has(CloseCodeEditor))
            dialogs.open<CloseCodeEditorDialog>(*this, scaleNow);
    }
}

std::vector<CodeEditorHost::RunRequest> CodeEditorHost::Update(const InputEvent& input, float scale,
                                                               const PlaceFn& place) {
    // Stored so that dialogs opened later in this frame, or from SaveChanged, use this frame's
    // scale.
    scaleNow = scale;
    std::vector<RunRequest> runs;
    for (std::size_t i = 0; i < editors.size(); ++i) {
        CodeEditor& editor = *editors[i];
        if (!place(editor)) {
            editor.focused = false;  // a tab not chosen has no window
            continue;
        }
        const CodeEditor::Requests asked = editor.Update(input, scale);
        // If several editors report focus, the last one in list order wins. The index is kept when
        // none has focus, so SaveAsTarget falls back on the editor that had it last.
        if (editor.focused)
            focused = static_cast<int>(i);
        if (asked.run) {
            // Old failure marks go before the new run; a new failure comes back through
            // ShowFailure.
            editor.ClearError();
            // A repeated run follows the text as it is edited, until its window closes.
            runs.push_back({editor.getSource(), editor.tabLabel(), editor.title(),
                            [this, title = editor.title()](std::string& text) {
                                for (const auto& e : editors)
                                    if (e->open && e->title() == title) {
                                        text = e->getSource();
                                        return true;
                                    }
                                return false;
                            }});
        }
        TakeErrors(editor);
    }
    // Runs after every editor has updated, so requests raised in this frame are queued in the same
    // frame.
    AnswerRequests();
    // Walks backwards so an erase never skips the next editor. The focus index moves with the
    // list: with focus 2, erasing 1 gives 1; erasing 2 itself gives 1, the previous editor;
    // erasing 0 with focus 0 gives -1.
    for (std::size_t i = editors.size(); i-- > 0;) {
        if (editors[i]->open)
            continue;
        editors.erase(editors.begin() + static_cast<std::ptrdiff_t>(i));
        if (focused >= static_cast<int>(i))
            --focused;
    }
    return runs;
}

// `SaveFile() && all` puts the call first, so every changed text is still saved after an earlier
// failure.
bool CodeEditorHost::SaveChanged() {
    bool all = true;
    for (const auto& editor : editors) {
        if (!editor->hasUnsavedChanges())
            continue;
        // An unnamed text whose save-as dialog is already queued is not saved again, but it still
        // makes the result false.
        if (editor->path().empty() && dialogs.has(SaveCodeAs)) {
            all = false;
            continue;
        }
        all = editor->SaveFile() && all;
        TakeErrors(*editor);
    }
    // Queues whatever requests the saves raised.
    AnswerRequests();
    return all;
}

// The first editor in list order that asked wins. Otherwise the remembered focus index is used if
// it is still in range. With neither, the result is null and the dialog cancels itself.
CodeEditor* CodeEditorHost::SaveAsTarget() {
    for (const auto& editor : editors)
        if (editor->saveAsRequested)
            return editor.get();
    if (focused >= 0 && focused < static_cast<int>(editors.size()))
        return editors[static_cast<std::size_t>(focused)].get();
    return nullptr;
}

void CloseCodeEditorDialog::draw() {
    // Takes the first editor in list order that asked to close; a later one gets its prompt after
    // this one is answered.
    const auto it = std::find_if(host.list().begin(), host.list().end(), [](const auto& e) { return e->closeRequested; });
    if (it == host.list().end()) {
        close();  // the editor went meanwhile (saved through save-as and closed)
        return;
    }
    CodeEditor& editor = **it;
    const std::string name = editor.path().empty() ? LL::get().lookup("Untitled") : editor.path().string();
    ImGui::TextWrapped(LL::get().lookup("codeUnsaved").c_str(), name.c_str());
    if (BottomButton("Save", 3, scale, true) || DialogEnter(input())) {
        // For an unnamed text, the save-as dialog stays on top of this prompt. On success it sets
        // open to false, the editor is erased, and this prompt closes itself. If it is cancelled,
        // closeAfterSave is reset and this prompt stays.
        if (editor.path().empty()) {
            // Save as comes on top of this prompt; once it saved, the editor closes.
            editor.closeAfterSave = true;
            editor.SaveFile();
            host.AnswerRequests();
        } else if (editor.SaveFile()) {
            editor.open = false;
            close();
        }
    } else if (BottomButton("Don't save", 3, scale, false)) {
        // Open goes false, and the next Update erases the editor together with its changes.
        editor.open = false;
        close();
    } else if (BottomButton("Cancel", 3, scale, false) || DialogEscape(input())) {
        // Clearing the flag stops this editor from being picked again by the next prompt.
        editor.closeRequested = false;
        close();
    }
}

void SaveCodeAsDialog::draw() {
    CodeEditor* editor = host.SaveAsTarget();
    const LL& ll = LL::get();
    if (ImGui::IsWindowAppearing()) {
        // The suggested name follows the language: "Untitled.lua", "Untitled.glsl", or plain
        // "Untitled".
        const CodeLanguage language = editor ? editor->buffer().getCodeLanguage() : CodeLanguage::None;
        name = std::string("Untitled") +
               (language == CodeLanguage::Lua ? ".lua" : language == CodeLanguage::GLSL ? ".glsl" : "");
        ImGui::SetKeyboardFocusHere();
    }
    // Enter in the field confirms at once (the field still has the keys in that frame).
    const bool entered = ImGui::InputText(ll.lookup("File name").c_str(), &name, ImGuiInputTextFlags_EnterReturnsTrue);
    const fs::path target = host.folder() / name;
    std::error_code ec;
    // The error_code form does not throw; when the check itself fails, no warning is shown.
    if (!name.empty() && fs::exists(target, ec))
        ImGui::TextColored(ImGui::GetStyleColorVec4(ImGuiCol_ButtonHovered), "%s",
                           ll.lookup("The file exists and will be replaced.").c_str());
    DialogButtonRow(scale);
    DialogChoice choice = ConfirmCancelRow("Save", true, input());
    if (entered)
        choice = DialogChoice::Confirm;
    // With no editor left to save, the dialog acts as cancelled. The exit save-on stops, and any
    // close prompt waiting on this save stays open.
    if (choice == DialogChoice::Cancel || !editor) {
        host.SaveOnAfterSaveAs(false);
        if (editor)
            editor->saveAsRequested = editor->closeAfterSave = false;
        close();
        return;
    }
    // An empty name never confirms; the dialog just waits.
    if (choice != DialogChoice::Confirm || name.empty())
        return;
    // The dialog closes before saving, so a failed save does not keep it open; the failure goes to
    // the error text instead.
    close();
    editor->saveAsRequested = false;
    editor->ChangeFilePath(target);
    if (!editor->SaveFile()) {
        // Not saved: the text stays unnamed, so the next save asks again.
        editor->ChangeFilePath({});
        editor->closeAfterSave = false;
        host.SaveOnAfterSaveAs(false);
        host.TakeErrors(*editor);
        return;
    }
    // Set only when the close prompt asked for this save.
    if (editor->closeAfterSave)
        editor->open = false;
}

} // namespace rux
