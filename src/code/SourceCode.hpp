#pragma once
// The code editor's text engine: the text as code points, its line table, the cursor and the
// selection, every editing operation, find and replace, undo, loading and saving, and the
// drawing of the visible lines with their colouring and number column. No window code here:
// the editor window (CodeEditor) feeds it input and shows what it draws.
#include "code/CodeLanguage.hpp"
#include "code/EditHistory.hpp"
#include "code/Highlight.hpp"
#include "platform/InputEvent.hpp"
#include "level/GpuBuffer.hpp"

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Glyph.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/InputStream.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rux {

class SourceCode : public sf::Drawable {
public:
    // Empty text with one empty line, char size 16, language None.
    explicit SourceCode(const sf::Font& font);

    // --- files -------------------------------------------------------------------------------
    // Reads the whole stream as UTF-8, drops carriage returns and takes the text. False when the
    // bytes are not valid UTF-8 (the text then shows each bad sequence as U+FFFD) or the stream
    // could not be read; `error` says which.
    bool loadCode(sf::InputStream& stream, bool readOnly, std::string* error = nullptr);
    // Takes a text directly (carriage returns dropped), forgetting the undo history.
    void loadText(std::u32string_view text, bool readOnly);
    // Writes the text as UTF-8 through a temporary file that replaces the target only once
    // complete. Clears the changed flag on success; on failure keeps it and says why.
    bool saveCode(const std::filesystem::path& path, std::string* error = nullptr);

    const std::u32string& getSourceCode() const { return text; }
    std::string getSourceUtf8() const;
    int length() const { return static_cast<int>(text.size()); }
    bool fileHasChanged() const { return !history.atSaved(); }
    // The text differs from its file (a recovered text): changed until it is saved, undo or not.
    void markChanged() { history.markUnsaved(); }
    bool isReadOnly() const { return readOnly; }
    void setReadOnly(bool ro) { readOnly = ro; }
    bool hasFocus() const { return focus; }
    void setFocus(bool f);
    CodeLanguage getCodeLanguage() const { return language; }
    // Recolours every line.
    void setCodeLanguage(CodeLanguage lang);
    // Colours of the theme; recolours every line and the highlights.
    void setPalette(const CodePalette& palette);

    // --- metrics -----------------------------------------------------------------------------
    int getCharSize() const { return charSize; }
    // Rebuilds the metrics and geometry, keeps the cursor's character.
    void setCharSize(int size);
    int getLineSize() const { return lineSize; }
    int getLineCount() const { return static_cast<int>(lines.size()); }
    float getCharSizeX(char32_t c) const;
    // The text's first and past-the-end index of line i.
    int lineStart(int line) const { return lineStarts[static_cast<std::size_t>(line)]; }
    int lineEnd(int line) const; // before the line feed
    float getLineWidth(int line) const { return lines[static_cast<std::size_t>(line)].width; }
    float getMaxLineWidth() const { return maxWidth; }
    // Height of the text: the bottom of the last line.
    float getBottomY() const { return static_cast<float>(lineSize) * static_cast<float>(lines.size()); }
    // Left edge of the number column's widest number minus 5: where the visible area starts.
    int getLineCounterOffset() const;
    // Whether line i begins inside a multi-line comment.
    bool startsInComment(int line) const { return lines[static_cast<std::size_t>(line)].startsInComment; }

    // --- cursor ------------------------------------------------------------------------------
    int getOnCharacterIndex() const { return cursor; }
    int getLineY() const { return cursorLine; }
    int getCursorLineIndex() const { return cursorLine; }
    float getLineX() const { return cursorX; }
    // The line holding the index (the last line for the text's end), −1 outside the text.
    int getCharacterLineIndex(int index) const;
    void MoveCursorRight(int count);
    void MoveCursorLeft(int count);
    // Ignored outside 0..length.
    void setCursorOffset(int index);
    // Hit test of a point relative to the text's origin: the nearest character boundary.
    void CalculateCharPosForPos(sf::Vector2f point, float& x, int& line, int& index) const;
    void MoveCursorToPos(sf::Vector2f point);
    void RecalculateCursorX();
    // How many characters Ctrl+arrow, Ctrl+Backspace and Ctrl+Delete cover.
    int CountCtrlSameChars(bool backward) const;
    // Seconds since the cursor last moved; the caret shows in the first half of every second.
    float blinkSeconds() const { return blinkClock.getElapsedTime().asSeconds(); }
    bool caretVisible() const;
    // Rows PageUp and PageDown move by (the window sets it from its height).
    void setPageRows(int rows) { pageRows = rows > 1 ? rows : 1; }

    // --- selection ---------------------------------------------------------------------------
    bool isBoxSelectActive() const { return selectionActive; }
    int getSelectBoxStartChar() const { return selectionStart; }
    int getSelectBoxEndChar() const { return selectionEnd; }
    void SelectBoxStart();
    void SelectBoxEnd(sf::Vector2f point);
    void SelectBoxReload();
    void clearSelectBox();
    void SelectAll();
    void SelectWordOnCursor();
    void SelectLineOnCursor();
    // Selects [from, to) and puts the cursor at `to`.
    void Select(int from, int to);

    // --- editing (refused while read-only) -----------------------------------------------------
    void InsertChars(std::u32string_view chars);
    void InsertNewline();
    void RemoveChars(int count);
    void RemoveSelectedCharacters();
    void CopySelected();
    void CutSelected();
    void PasteSelected();
    void DuplicateLine();
    void SwapLinesUp();
    void SwapLinesDown();
    bool Undo() { return Replay(true); }
    bool Redo() { return Replay(false); }
    bool canUndo() const { return !readOnly && history.canUndo(); }
    bool canRedo() const { return !readOnly && history.canRedo(); }
    EditHistory& undoHistory() { return history; }
    // Keyboard handling for one frame, from the keys of `input`.
    void Controls(const InputEvent& input);

    // --- find and replace --------------------------------------------------------------------
    // Matches are kept up to date only while find is on (the find bar is open).
    void setFindCheck(bool active);
    bool isFindActive() const { return findActive; }
    void findKeywordOccurrences(std::u32string_view needle);
    const std::vector<int>& getOccurrences() const { return occurrences; }
    const std::u32string& getFindText() const { return findText; }
    int getOnOccurrence() const { return currentOccurrence; }
    void clearOccurrence() { currentOccurrence = -1; ++revision; }
    bool isCaseSensitive() const { return caseSensitive; }
    void setCaseSensitive(bool sensitive) { caseSensitive = sensitive; }
    // Only matches no word character touches.
    bool isWholeWord() const { return wholeWord; }
    void setWholeWord(bool whole) { wholeWord = whole; }
    void findSelectNext();
    void findSelectPrevious();
    // Puts the cursor on the current match (after the find text changed).
    void findShowCurrent();
    bool hasFindSearchChanged() const { return findMoved; }
    void resetFindSearch() { findMoved = false; }
    void replaceKeywordOccurrence(int n, std::u32string_view replacement);
    // The current match; then the following one becomes current.
    void ReplaceOne(std::u32string_view replacement);
    // Every match counted now, as one edit and one undo step; returns how many.
    int ReplaceAll(std::u32string_view replacement);
    void createHighlights() { ++revision; }
    void clearHighlights();

    // A line (from 0) marked as where a script run failed, -1 for none. Any edit clears it:
    // after one, the number may name another line.
    void setErrorLine(int line) {
        errorLine = line < getLineCount() ? line : -1;
        ++revision;
    }
    int getErrorLine() const { return errorLine; }

    // --- drawing -----------------------------------------------------------------------------
    // Counts every change that alters the picture (text, cursor, selection, find, metrics).
    std::uint64_t getRevision() const { return revision; }
    // Lines whose geometry was built since the counter was last reset (for tests and benches).
    int generatedLines() const { return generatedCount; }
    void resetGeneratedLines() { generatedCount = 0; }
    // Builds every line's geometry now instead of when it first shows.
    void Generate();

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    struct Line {
        bool startsInComment = false;
        float width = 0;
        mutable bool dirty = true;
        mutable std::vector<sf::Vertex> vertices;
        mutable GpuBuffer buffer;
    };
    struct GlyphInfo {
        float advance = 0;
        sf::FloatRect bounds;
        sf::IntRect rect;
    };

    // The one place the text changes: [position, position + removeCount) becomes `insert`.
    // Keeps the line table, comment states, widths, number column, find matches, selection and
    // undo history in step; moves nothing else but positions after the edit.
    void ReplaceRange(int position, int removeCount, std::u32string_view insert);
    void BeginEdit(EditHistory::Kind kind = EditHistory::Kind::Other);
    void EndEdit();
    CaretState caretState() const;
    void restoreCaret(const CaretState& state);
    void ApplyStep(const EditHistory::Step& step, bool reverse);
    bool Replay(bool undo);
    bool editable() const { return !readOnly; }

    void RebuildLines();
    void UpdateComments(int fromLine, int lastChanged);
    float MeasureLine(int line) const;
    void UpdateWidest(int firstChanged, int lastChanged, bool widestRemoved);
    void MarkAllDirty();
    void TouchCursor();
    void setCursorIndexRaw(int index);
    int Boundary(int line, float x, float& boundaryX) const;
    float XOf(int index) const;
    const GlyphInfo& glyph(char32_t c) const;
    void ResetMetrics();
    void DeleteCursorLine();
    void MoveLineBlock(bool up);
    void ShiftSelect(int newIndex, bool shift);
    void RefreshFind();

    void GenerateLine(int line) const;
    void DrawQuads(sf::RenderTarget& target, const std::vector<sf::Vertex>& quads, sf::RenderStates states) const;
    void AddHighlight(std::vector<sf::Vertex>& quads, int from, int to, int firstLine, int lastLine, float right,
                      sf::Color colour) const;
    void DrawNumberColumn(sf::RenderTarget& target, int firstLine, int lastLine) const;

    const sf::Font& font;
    std::u32string text;
    std::vector<int> lineStarts{0, 0}; // one per line plus the end record
    std::vector<Line> lines = std::vector<Line>(1);
    int charSize = 16;
    int lineSize = 0;
    float maxWidth = 0;
    int widestLine = 0;
    int cursor = 0;
    int cursorLine = 0;
    int errorLine = -1;
    float cursorX = 0;
    sf::Clock blinkClock;
    bool focus = false;
    bool readOnly = false;
    CodeLanguage language = CodeLanguage::None;
    CodePalette palette;
    bool selectionActive = false;
    int selectionStart = 0;
    int selectionEnd = 0;
    int pageRows = 20;
    EditHistory history;

    std::u32string findText;
    std::vector<int> occurrences;
    int currentOccurrence = -1;
    bool caseSensitive = false;
    bool wholeWord = false;
    bool findActive = false;
    bool findMoved = false;

    std::uint64_t revision = 1;
    mutable int generatedCount = 0;
    mutable std::array<GlyphInfo, 128> asciiGlyphs{};
    mutable std::array<bool, 128> asciiKnown{};
    mutable std::unordered_map<char32_t, GlyphInfo> otherGlyphs;
    mutable std::vector<sf::Color> colourScratch;
};

} // namespace rux
