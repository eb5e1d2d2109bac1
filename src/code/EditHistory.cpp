/*
 * Keeps finished steps in an undo deque and undone steps in a redo deque. Begin, Record and End
 * bracket one operation: Begin opens a step, Record adds edits to it, and End either merges it
 * into the newest undo step or appends it with a fresh id. Each step carries a memory estimate
 * that is summed in heldBytes, and Trim drops steps until that sum fits the limit. The newest undo
 * step's id names the text state, which the saved mark compares against.
 */
#include "code/EditHistory.hpp"

namespace rux {

// This is an estimate. It counts the strings' capacity rather than their length, so reserved but
// unused space is charged too.
std::size_t EditHistory::Bytes(const Step& step) {
    std::size_t n = sizeof(Step);
    for (const TextEdit& e : step.edits)
        n += sizeof(TextEdit) + (e.removed.capacity() + e.inserted.capacity()) * sizeof(char32_t);
    return n;
}

void EditHistory::Begin(const CaretState& before, Kind kind) {
    // An operation built from others is one step of the outermost kind.
    if (depth++ > 0)
        return;
    open = Step{};
    open.before = before;
    open.kind = kind;
}

void EditHistory::Record(TextEdit edit) {
    if (depth > 0)
        open.edits.push_back(std::move(edit));
}

bool EditHistory::Merge(Step& into, const Step& next) const {
    // A step is never merged into the saved step. The merged step would keep its id while its text
    // changed, and atSaved would then report the changed text as saved.
    if (into.kind != next.kind || next.kind == Kind::Other || into.id == savedState || into.edits.size() != 1 ||
        next.edits.size() != 1)
        return false;
    TextEdit& a = into.edits.front();
    const TextEdit& b = next.edits.front();
    if (next.kind == Kind::Typing) {
        // Contiguous typing; a word ends at a space, so undo takes back a word at a time.
        const bool contiguous = a.removed.empty() && b.removed.empty() &&
                                b.position == a.position + static_cast<int>(a.inserted.size());
        // Example: after "foo " a typed "b" starts a new step, while a typed " " after "foo" still
        // joins the step.
        const bool wordEnded = !a.inserted.empty() && !b.inserted.empty() && a.inserted.back() == U' ' &&
                               b.inserted.front() != U' ';
        if (!contiguous || wordEnded)
            return false;
        a.inserted += b.inserted;
    } else {
        // Backspaces in a row: each removes just before the previous one.
        const bool contiguous = a.inserted.empty() && b.inserted.empty() &&
                                b.position + static_cast<int>(b.removed.size()) == a.position;
        if (!contiguous)
            return false;
        a.removed.insert(0, b.removed);
        a.position = b.position;
    }
    into.after = next.after;
    return true;
}

void EditHistory::End(const CaretState& after) {
    // An End without a matching Begin is ignored. Inner Ends only unwind the depth.
    if (depth == 0 || --depth > 0)
        return;
    if (open.edits.empty())
        return;
    open.after = after;
    redoSteps.clear();
    if (!undoSteps.empty() && Merge(undoSteps.back(), open)) {
        heldBytes -= undoSteps.back().bytes;
        undoSteps.back().bytes = Bytes(undoSteps.back());
        heldBytes += undoSteps.back().bytes;
    } else {
        open.id = nextId++;
        open.bytes = Bytes(open);
        heldBytes += open.bytes;
        undoSteps.push_back(std::move(open));
    }
    open = Step{};
    Trim();
}

const EditHistory::Step* EditHistory::MoveNewest(std::deque<Step>& from, std::deque<Step>& to) {
    if (from.empty())
        return nullptr;
    to.push_back(std::move(from.back()));
    from.pop_back();
    return &to.back();
}

void EditHistory::setLimit(std::size_t newLimit) {
    limit = newLimit;
    Trim();
}

void EditHistory::Trim() {
    // Redo steps go first: they are the least likely to be wanted.
    while (heldBytes > limit && !redoSteps.empty()) {
        heldBytes -= redoSteps.front().bytes;
        redoSteps.pop_front();
    }
    while (heldBytes > limit && !undoSteps.empty()) {
        heldBytes -= undoSteps.front().bytes;
        // The text still holds the effect of the dropped step, so its id becomes the state once no
        // undo step is left.
        baseState = undoSteps.front().id;
        undoSteps.pop_front();
    }
}

void EditHistory::Clear() {
    undoSteps.clear();
    redoSteps.clear();
    heldBytes = 0;
    // The fresh id makes the cleared text both the saved state and distinct from every earlier
    // state.
    baseState = savedState = nextId++;
}

} // namespace rux
