// Undo and redo of the text: steps, merging of typing, the changed flag and the memory cap.
#include "CodeTest.hpp"

#include "platform/InputEvent.hpp"

#include <SFML/Window/Keyboard.hpp>

#include <unistd.h>

using rux::InputEvent;

using codetest::Buffer;

namespace {
void Type(rux::SourceCode& code, std::u32string_view text) {
    for (char32_t c : text) {
        InputEvent::Get().typed = std::u32string(1, c);
        code.Controls(InputEvent::Get());
        InputEvent::Get().ClearEdges();
    }
}
void Backspace(rux::SourceCode& code) {
    InputEvent::Get().keyPressed[sf::Keyboard::BackSpace] = true;
    code.Controls(InputEvent::Get());
    InputEvent::Get().ClearEdges();
}
} // namespace

TEST(EditHistory, TypingUndoesAWordAtATime) {
    const auto code = Buffer(U"", 0);
    Type(*code, U"int a");
    EXPECT_EQ(code->getSourceCode(), U"int a");
    ASSERT_TRUE(code->Undo());
    EXPECT_EQ(code->getSourceCode(), U"int ");
    ASSERT_TRUE(code->Undo());
    EXPECT_EQ(code->getSourceCode(), U"");
    EXPECT_FALSE(code->Undo());
    ASSERT_TRUE(code->Redo());
    EXPECT_EQ(code->getSourceCode(), U"int ");
    EXPECT_EQ(code->getOnCharacterIndex(), 4);
    // A new edit drops what could be redone.
    Type(*code, U"x");
    EXPECT_FALSE(code->Redo());

    Backspace(*code);
    Backspace(*code);
    EXPECT_EQ(code->getSourceCode(), U"int");
    ASSERT_TRUE(code->Undo());  // both backspaces at once
    EXPECT_EQ(code->getSourceCode(), U"int x");
}

TEST(EditHistory, UndoRestoresTextCaretAndSelectionOfCompoundEdits) {
    const auto code = Buffer(U"one\ntwo\nthree", 5);
    code->Select(4, 7);
    code->SwapLinesUp();
    code->DuplicateLine();
    code->InsertNewline();
    const std::u32string after = code->getSourceCode();
    while (code->Undo()) {
    }
    EXPECT_EQ(code->getSourceCode(), U"one\ntwo\nthree");
    EXPECT_EQ(code->getOnCharacterIndex(), 7);
    EXPECT_TRUE(code->isBoxSelectActive());
    EXPECT_EQ(code->getSelectBoxStartChar(), 4);
    EXPECT_FALSE(code->fileHasChanged());  // back where it was loaded
    while (code->Redo()) {
    }
    EXPECT_EQ(code->getSourceCode(), after);
    EXPECT_TRUE(code->fileHasChanged());
    // Read-only buffers neither undo nor redo.
    code->setReadOnly(true);
    EXPECT_FALSE(code->Undo());
}

TEST(EditHistory, MemoryIsCappedOldestFirst) {
    const auto code = Buffer(U"");
    rux::EditHistory& history = code->undoHistory();
    history.setLimit(64 * 1024);
    const std::u32string block(1000, U'x');  // about 4 KB a step
    for (int i = 0; i < 100; ++i) {
        code->InsertChars(block);
        code->InsertNewline();
        ASSERT_LE(history.bytes(), 64u * 1024u);
    }
    EXPECT_GT(history.undoCount(), 5u);
    EXPECT_LT(history.undoCount(), 200u);
    // Undoing everything left goes back only as far as the oldest step kept.
    while (code->Undo()) {
    }
    EXPECT_GT(code->length(), 0);
    EXPECT_TRUE(code->fileHasChanged());
    EXPECT_EQ(rux::EditHistory::c_defaultLimit, 64u << 20);
}

TEST(EditHistory, ATextChangedFromTheStartStaysChangedUntilSaved) {
    // A recovered text differs from its file before any edit, and undo cannot bring it back.
    const auto code = Buffer(U"kept", 4);
    EXPECT_FALSE(code->fileHasChanged());
    code->markChanged();
    EXPECT_TRUE(code->fileHasChanged());
    Type(*code, U"x");
    ASSERT_TRUE(code->Undo());
    EXPECT_TRUE(code->fileHasChanged());
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("rux_history_saved_" + std::to_string(::getpid()) + ".txt");
    ASSERT_TRUE(code->saveCode(file));
    EXPECT_FALSE(code->fileHasChanged());
    std::filesystem::remove(file);
}
