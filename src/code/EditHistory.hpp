#pragma once
// Undo and redo of a code editor's text: steps of range replacements, with the cursor and
// selection before and after. Runs of typing merge into one step. The memory the steps hold
// is capped; the oldest steps go first.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace rux {

// The characters [position, position + removed.size()) were replaced by `inserted`.
struct TextEdit {
    int position = 0;
    std::u32string removed;
    std::u32string inserted;
};

// Where the caret and the selection were.
struct CaretState {
    int cursor = 0;
    int selectionStart = 0;
    int selectionEnd = 0;
    bool selectionActive = false;
};

class EditHistory {
public:
    // How a step may merge with the one before it.
    enum class Kind : std::uint8_t { Other, Typing, Backspace };

    struct Step {
        std::vector<TextEdit> edits;
        CaretState before;
        CaretState after;
        Kind kind = Kind::Other;
        std::uint64_t id = 0;
        std::size_t bytes = 0;
    };

    static constexpr std::size_t c_defaultLimit = std::size_t(64) << 20;

    // Opens a step; nested calls join the outer one and keep its kind.
    void Begin(const CaretState& before, Kind kind);
    void Record(TextEdit edit);
    // Closes the step; a step without edits is dropped. Clears the redo steps when it holds edits.
    void End(const CaretState& after);

    bool canUndo() const { return !undoSteps.empty(); }
    bool canRedo() const { return !redoSteps.empty(); }
    // Moves the newest step to the redo list and returns it; the caller applies its edits in reverse.
    const Step* PopUndo() { return MoveNewest(undoSteps, redoSteps); }
    // Moves the newest redo step back and returns it; the caller applies its edits in order.
    const Step* PopRedo() { return MoveNewest(redoSteps, undoSteps); }

    // Identifies the text state: the id of the newest undo step, 0 at the start.
    std::uint64_t state() const { return undoSteps.empty() ? baseState : undoSteps.back().id; }
    // The state last saved; typing never merges into its step.
    void markSaved() { savedState = state(); }
    bool atSaved() const { return state() == savedState; }
    // No state is the saved one any more (a text that differs from its file from the start).
    void markUnsaved() { savedState = c_neverSaved; }

    // Bytes held by all steps; drops the oldest steps while above the limit.
    std::size_t bytes() const { return heldBytes; }
    void setLimit(std::size_t limit);
    std::size_t undoCount() const { return undoSteps.size(); }
    void Clear();

private:
    static constexpr std::uint64_t c_neverSaved = ~std::uint64_t(0);  // no step gets this id
    static std::size_t Bytes(const Step& step);
    static const Step* MoveNewest(std::deque<Step>& from, std::deque<Step>& to);
    bool Merge(Step& into, const Step& next) const;
    void Trim();

    std::deque<Step> undoSteps;
    std::deque<Step> redoSteps;
    Step open;
    int depth = 0;
    std::uint64_t nextId = 1;
    std::uint64_t baseState = 0; // state once every undo step is gone
    std::uint64_t savedState = 0;
    std::size_t heldBytes = 0;
    std::size_t limit = c_defaultLimit;
};

} // namespace rux
