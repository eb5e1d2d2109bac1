// The editor window: opening files that cannot be edited, saving, zoom limits, closing with
// unsaved changes, and whole frames of the window under a headless ImGui.
#include "CodeTest.hpp"

#include "code/CodeEditor.hpp"

#include <imgui.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using rux::CodeEditor;
using codetest::ReadFile;

namespace {
// Each test that runs frames creates one of these first. It makes an ImGui context with a 1000 by
// 700 display and builds the font atlas, and the destructor tears the context down when the test
// ends.
struct ImGuiFrame {
    ImGuiFrame() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = {1000, 700};
        // With no ini file name, ImGui neither reads nor writes a settings file during the test.
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Asking for the atlas pixels builds the font texture data, which ImGui::NewFrame needs;
        // the pixels themselves are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~ImGuiFrame() { ImGui::DestroyContext(); }
    // One frame with the editor in it.
    CodeEditor::Requests Run(CodeEditor& editor) {
        // Each frame advances by a fixed step of one sixtieth of a second.
        ImGui::GetIO().DeltaTime = 1.f / 60.f;
        ImGui::NewFrame();
        // The editor's area is set inside the display before Update, so the window has a 900 by
        // 600 region to lay out in.
        editor.area = {{0, 0}, {900, 600}};
        // Update reads the shared InputEvent singleton at scale 1 and returns the requests the
        // frame raised, such as run, saveAs and closePrompt.
        const CodeEditor::Requests requests = editor.Update(rux::InputEvent::Get(), 1.f);
        // Render ends the frame, so the next NewFrame starts cleanly.
        ImGui::Render();
        return requests;
    }
};

class TempFolder {
public:
    // The folder is named after the process id, relative to the working directory, so test
    // processes running side by side do not share it. The destructor removes it and everything in
    // it.
    TempFolder() : path("editor-" + std::to_string(::getpid())) { fs::create_directories(path); }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

} // namespace

TEST(CodeEditorWindow, FilesThatCannotBeEditedOpenReadOnly) {
    TempFolder folder;
    // The file ends in the bytes 0xFF 0xFE. The cases below expect it to fail to open and to be
    // left read-only.
    std::ofstream(folder.path / "bad.glsl", std::ios::binary) << "void main() {}\n\xFF\xFE";
    // The CRLF ending here is saved back as a bare line feed, as the check after the loop shows.
    std::ofstream(folder.path / "good.lua", std::ios::binary) << "print(1)\r\n";
    // A folder whose name looks like a Lua file must not open as one.
    fs::create_directories(folder.path / "dir.lua");
    struct Case {
        fs::path file;
        bool opens;
        bool readOnly;
    } cases[] = {
        {folder.path / "good.lua", true, false},
        {folder.path / "new.lua", true, false},  // does not exist yet: saving creates it
        {folder.path / "bad.glsl", false, true},
        {folder.path / "dir.lua", false, true},
    };
    // Each case gets a fresh editor, so no state carries over between files.
    for (const Case& c : cases) {
        CodeEditor editor(codetest::Font());
        std::string error;
        EXPECT_EQ(editor.StartFile(1, c.file, 0, rux::LanguageOfPath(c.file), &error), c.opens) << c.file;
        EXPECT_EQ(editor.isReadOnly(), c.readOnly) << c.file;
        // Error text is filled exactly when opening fails.
        EXPECT_EQ(error.empty(), c.opens) << error;
        EXPECT_EQ(editor.path(), c.file);
        // Saving a read-only text never touches the file.
        editor.buffer().setReadOnly(false);
        editor.buffer().InsertChars(U"x");
        editor.buffer().setReadOnly(c.readOnly);
        // new.lua does not exist before its save, so there is no earlier content to compare.
        const bool exists = fs::is_regular_file(c.file);
        const std::string before = exists ? ReadFile(c.file) : "";
        EXPECT_EQ(editor.SaveFile(), !c.readOnly);
        if (c.readOnly && exists) {
            EXPECT_EQ(ReadFile(c.file), before);
        }
    }
    // The x was inserted at offset 0 into "print(1)\r\n" and the line ending was normalised,
    // giving "xprint(1)\n".
    EXPECT_EQ(ReadFile(folder.path / "good.lua"), "xprint(1)\n");
    // Through a link the file it points to is written and the link stays a link.
    fs::create_symlink("good.lua", folder.path / "link.lua");
    CodeEditor linked(codetest::Font());
    ASSERT_TRUE(linked.StartFile(2, folder.path / "link.lua", 0, rux::CodeLanguage::Lua));
    linked.buffer().InsertChars(U"-- ");
    EXPECT_TRUE(linked.SaveFile());
    EXPECT_TRUE(fs::is_symlink(folder.path / "link.lua"));
    // "-- " is prepended to the earlier saved content "xprint(1)\n".
    EXPECT_EQ(ReadFile(folder.path / "good.lua"), "-- xprint(1)\n");
    // The file created by saving holds only the inserted "x", with no line feed added.
    EXPECT_EQ(ReadFile(folder.path / "new.lua"), "x");
    // The path is known, so saving through the link raises no save-as request.
    EXPECT_FALSE(linked.pending().saveAs);
}

TEST(CodeEditorWindow, SaveWithoutPathAsksAndFailedSaveSaysWhy) {
    TempFolder folder;
    CodeEditor editor(codetest::Font());
    editor.StartEmpty(2, "#version 110\n", 0, rux::CodeLanguage::GLSL);
    EXPECT_FALSE(editor.hasUnsavedChanges());
    editor.buffer().InsertChars(U"//");
    // With no path, saving fails. It asks for a path both through pending() and through the
    // saveAsRequested flag, and does not raise a close prompt.
    EXPECT_FALSE(editor.SaveFile());
    EXPECT_TRUE(editor.pending().saveAs);
    EXPECT_FALSE(editor.pending().closePrompt);
    EXPECT_TRUE(editor.saveAsRequested);

    editor.ChangeFilePath(folder.path);  // a folder cannot be replaced by a file
    EXPECT_FALSE(editor.SaveFile());
    EXPECT_TRUE(editor.hasUnsavedChanges());
    // The failed save keeps the text marked unsaved and puts the reason into errorText.
    EXPECT_NE(editor.errorText.find("Cannot save"), std::string::npos);

    CodeEditor docs(codetest::Font());
    // A memory read-only text ignores the insert, refuses to save and labels its tab as read only.
    docs.StartMemoryReadOnly(3, "--Constants", 0, rux::CodeLanguage::GLSL);
    docs.buffer().InsertChars(U"x");
    EXPECT_EQ(docs.getSource(), "--Constants");
    EXPECT_FALSE(docs.SaveFile());
    EXPECT_EQ(docs.tabLabel(), "[READ ONLY]");
}

TEST(CodeEditorWindow, ZoomStopsAtTheEndsOfTheTable) {
    CodeEditor editor(codetest::Font());
    // The default size is 16. Twenty steps each way are enough to reach both ends of the table, 50
    // and 10, and the size stays there.
    EXPECT_EQ(editor.buffer().getCharSize(), 16);
    for (int i = 0; i < 20; ++i)
        editor.ZoomIn();
    EXPECT_EQ(editor.buffer().getCharSize(), 50);
    for (int i = 0; i < 20; ++i)
        editor.ZoomOut();
    EXPECT_EQ(editor.buffer().getCharSize(), 10);
}

TEST(CodeEditorWindow, ClosingAsksOnlyWhenChangedAndFramesRun) {
    ImGuiFrame imgui;
    CodeEditor editor(codetest::Font());
    editor.StartEmpty(4, "function main()\nend", 0, rux::CodeLanguage::Lua);
    CodeEditor::Requests requests;
    // Three frames over unchanged text raise no run, save-as or close request.
    for (int frame = 0; frame < 3; ++frame)
        requests = imgui.Run(editor);
    EXPECT_FALSE(requests.run || requests.saveAs || requests.closePrompt);

    CodeEditor unchanged(codetest::Font());
    unchanged.StartEmpty(5, "x", 0, rux::CodeLanguage::None);
    // An unchanged text closes at once, without asking.
    unchanged.Close();
    EXPECT_FALSE(unchanged.open);
    EXPECT_FALSE(unchanged.pending().closePrompt);

    editor.buffer().InsertChars(U"-- changed\n");
    // One frame runs between the edit and Close.
    imgui.Run(editor);
    // Calling Close twice on a changed text still leaves it open with the close prompt pending; it
    // does not close it.
    editor.Close();
    editor.Close();
    EXPECT_TRUE(editor.open);
    EXPECT_TRUE(editor.closeRequested);
    EXPECT_TRUE(editor.pending().closePrompt);
    EXPECT_FALSE(editor.pending().saveAs);
}
