#pragma once
// The undo history: an ordered list of steps that editing code appends and the undo command
// pops. Most property edits are not recorded by the code that makes them but found later by
// comparing a scene object with its twin in the reference level (findFromDiff). Steps hold
// old values and names only, never pointers to live objects. Undoing a step keeps its inverse
// on a redo list; redoing applies that and puts the inverse of the inverse back on the undo
// list. Recording any new step clears the redo list.
#include "editor/ParticleLinks.hpp"
#include "editor/UndoAction.hpp"
#include "level/Level.hpp"

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace rux {

class Scene;

class UndoSystem {
public:
    struct UndoStep {
        virtual ~UndoStep() = default;
        std::vector<std::uint8_t> data; // the old value, laid out as its action says
        bool grouped = false;           // belongs to the same group as the step before it
    };
    struct UIToggle : UndoStep {
        std::uint16_t toggleId = 0; // data: one byte, the switch's previous value
    };
    struct CreateObject : UndoStep {
        std::string name;
    };
    struct DeleteObject : UndoStep {
        std::map<std::string, Level::Object> objects; // exact copies; event links kept in `links`
        std::vector<ParticleLink> links;              // from and to the deleted objects
    };
    struct ModifyAssetObjectProperty : UndoStep {
        std::string name; // object name, or the asset path of an asset step
        std::string path; // old asset path for the asset-reference actions
        UndoAction action = UndoAction::Visible;
    };
    using Entry = std::pair<UndoStepType, std::shared_ptr<UndoStep>>;

    UndoSystem() = default;
    UndoSystem(const UndoSystem&) = delete;
    UndoSystem& operator=(const UndoSystem&) = delete;

    // The two levels findFromDiff compares; the scene attaches itself when it is built.
    void attach(Level& scene, Level& reference);
    void detach() { scene = reference = nullptr; }

    // Appends a step and clears the redo list.
    void addUndoStep(UndoStepType type, std::shared_ptr<UndoStep> step);
    std::int32_t getUndoStepCount() const { return static_cast<std::int32_t>(steps.size()); }
    std::int32_t getRedoStepCount() const { return static_cast<std::int32_t>(redoSteps.size()); }
    // The redo list; its last entry is redone first.
    const std::vector<Entry>& getRedoSteps() const { return redoSteps; }
    // Removes and returns the newest step; an empty step pointer when there is none.
    Entry getUndoStep();
    const std::vector<Entry>& getSteps() const { return steps; }
    // Drops the whole history, redo included (a new level is being loaded).
    void Clear();

    // Bytes the history may hold; past them the oldest groups of steps are dropped (never the
    // newest group). 0 means no limit.
    void setMemoryBudget(std::uint64_t bytes);
    std::uint64_t getMemoryBudget() const { return budget; }
    // Bytes held by the undo and redo steps (values, names and bookkeeping).
    std::uint64_t memoryUsed() const;
    // Steps dropped to stay within the budget since the history was last cleared.
    std::int64_t getDroppedStepCount() const { return dropped; }
    // The estimate of one step's bytes that the budget counts.
    static std::uint64_t StepBytes(const Entry& entry);
    static constexpr std::uint64_t c_defaultBudget = 256ull << 20;

    void startGroupStep();
    void endGroupStep();
    // Joins every step recorded after the first `start` steps into one group (a group that
    // spans many frames, such as a repeated script's, keeps its own start).
    void groupSince(std::int32_t start);

    // Records the old value of an object property (step type 3).
    template <class T> void addMOP(UndoAction action, const std::string& name, const T& value) {
        static_assert(std::is_trivially_copyable_v<T>, "undo values are plain bytes");
        std::vector<std::uint8_t> bytes(sizeof(T));
        std::memcpy(bytes.data(), &value, sizeof(T));
        addModify(UndoStepType::ModifyObject, action, name, std::move(bytes));
    }
    // Records the old value of an asset property (step type 2).
    void addMAP(UndoAction action, const std::string& path, bool value);
    // Appends a modify step with prepared bytes (vertex, tile and hitbox values).
    void addModify(UndoStepType type, UndoAction action, const std::string& name, std::vector<std::uint8_t> value,
                   const std::string& path = {});
    // Records the previous value of an application switch (step type 4).
    void addUIToggle(std::uint16_t toggleId, bool previous);

    // Compares one property of the scene object `name` with its twin; when they differ,
    // records the twin's value and copies the scene's into the twin. True when recorded.
    bool findFromDiff(UndoAction action, const std::string& name);
    // The same for every diffed property of the object; returns the number of steps recorded.
    int findAllFromDiff(const std::string& name);

    // Sets the application switch `id` to `value` and returns the value it had before.
    using UIToggleFn = std::function<bool(std::uint16_t id, bool value)>;
    // Undoes the newest group: pops steps until one without the grouped flag was processed.
    // UI toggles go to `uiToggle`; the others to the scene. The inverses go to the redo list
    // as one group. Returns the number of steps undone.
    int Undo(Scene& scene, const UIToggleFn& uiToggle = {});
    // The same in the other direction: redoes the next group of the redo list.
    int Redo(Scene& scene, const UIToggleFn& uiToggle = {});

    // One line of the History window.
    static std::string HistoryLine(const Entry& entry);
    // The History window's first line: how many undo steps there are.
    std::string CountLine() const;
    // The line saying how many of the oldest steps the memory budget dropped; "" for none.
    std::string DroppedLine() const;

private:
    // Moves one group from `from` to `to`, applying each step and keeping its inverse.
    int Replay(std::vector<Entry>& from, std::vector<Entry>& to, Scene& scene, const UIToggleFn& uiToggle);
    // Drops the oldest groups until the history fits the budget or one group is left.
    void keepWithinBudget();

    std::vector<Entry> steps;
    std::vector<Entry> redoSteps;
    std::int32_t groupStart = 0;
    std::uint64_t budget = c_defaultBudget;
    std::uint64_t undoBytes = 0; // StepBytes of `steps`, kept as they come and go
    std::int64_t dropped = 0;
    Level* scene = nullptr;
    Level* reference = nullptr;
};

} // namespace rux
