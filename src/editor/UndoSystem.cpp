/*
 * Keeps the undo and redo lists of (type, step) entries and a running byte estimate of the undo
 * list, which every push and pop updates through StepBytes and which keepWithinBudget uses to drop
 * the oldest groups. A group is a run of steps whose steps after the first carry the grouped flag.
 * Replay moves one whole group between the lists, applying each step through the Scene or the UI
 * callback and storing the inverses with the same flag layout. The diff functions record modify
 * steps by comparing an object in the attached scene level with its reference twin.
 */
#include "editor/UndoSystem.hpp"

#include "editor/ObjectProperty.hpp"
#include "editor/Scene.hpp"
#include "env/LL.hpp"


namespace rux {
namespace {

// The type of drawable the object holds, whatever `type` says.
const void* DrawableKindTag(const Level::Object& o) {
    // The checks run in a fixed order and the first pointer set wins. Each branch returns the
    // address of its own literal, so two tags compare equal when the first drawable found is of
    // the same kind; nullptr means none.
    if (o.sprite) return "sprite";
    if (o.tileMap) return "tilemap";
    if (o.particleSystem) return "particles";
    if (o.text) return "text";
    if (o.vertexObject) return "vertex";
    if (o.camera) return "camera";
    if (o.pointLight) return "point";
    if (o.directionalLight) return "directional";
    return nullptr;
}

// Replaces the "%s" and "%d" markers of a translated line, in order, with `args`. The line
// comes from a data file, so it is never handed to printf.
std::string Fill(std::string_view format, std::initializer_list<std::string> args) {
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A marker takes the next argument and both of its characters are skipped. Any other '%',
        // a trailing '%' and markers left after the arguments run out are copied unchanged: "%s
        // and %s" with {"a"} gives "a and %s".
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd') &&
            next != args.end()) {
            out += *next++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace

// The levels are not owned: they must outlive the attachment or be detached first.
void UndoSystem::attach(Level& sceneLevel, Level& referenceLevel) {
    scene = &sceneLevel;
    reference = &referenceLevel;
}

std::uint64_t UndoSystem::StepBytes(const Entry& e) {
    // A null step costs only the entry itself.
    if (!e.second) return sizeof(Entry);
    const UndoStep& step = *e.second;
    // Bookkeeping: the entry, the shared block and the step's own members.
    std::uint64_t bytes = sizeof(Entry) + 64 + step.data.capacity();
    // Each case adds the concrete type's size and its heap-held strings; the casts rely on the
    // type tag matching the step's real class.
    switch (e.first) {
    case UndoStepType::CreateObject: bytes += sizeof(CreateObject) + static_cast<const CreateObject&>(step).name.capacity(); break;
    case UndoStepType::DeleteObject: {
        const auto& d = static_cast<const DeleteObject&>(step);
        bytes += sizeof(DeleteObject) + d.links.capacity() * sizeof(ParticleLink);
        for (const auto& [name, o] : d.objects) {
            // Per object: the struct, its name and a flat 256, then the large parts. A 100×50 tile
            // map adds 100·50·3 = 15000 bytes; maxParticles 1000 adds 64000, and a negative
            // maxParticles counts as 0.
            bytes += sizeof(Level::Object) + name.capacity() + 256;
            if (o.tileMap) bytes += std::uint64_t(o.tileMap->count.x) * o.tileMap->count.y * 3;
            if (o.vertexObject) bytes += o.vertexObject->vertices.getVertexCount() * sizeof(sf::Vertex);
            if (o.particleSystem) bytes += std::uint64_t(std::max(0, o.particleSystem->maxParticles)) * 64;
            if (o.hitbox) bytes += o.hitbox->lines.size() * sizeof(Hitbox::HitLine);
            bytes += o.vertexUniformData.size() + o.fragmentUniformData.size();
            for (const CustomProperty& p : o.properties) bytes += sizeof p + p.name.capacity() + p.text.capacity();
        }
        break;
    }
    case UndoStepType::ModifyAsset:
    case UndoStepType::ModifyObject: {
        const auto& m = static_cast<const ModifyAssetObjectProperty&>(step);
        bytes += sizeof(ModifyAssetObjectProperty) + m.name.capacity() + m.path.capacity();
        break;
    }
    case UndoStepType::UIToggle: bytes += sizeof(UIToggle); break;
    // Layers steps count only the shared part and their data vector.
    case UndoStepType::Layers: break;
    }
    return bytes;
}

std::uint64_t UndoSystem::memoryUsed() const {
    std::uint64_t total = undoBytes;
    // The redo list's bytes are not tracked as it changes, so they are summed on each call; the
    // budget counts only the undo list.
    for (const Entry& e : redoSteps) total += StepBytes(e);
    return total;
}

void UndoSystem::setMemoryBudget(std::uint64_t bytes) {
    budget = bytes;
    keepWithinBudget();
}

void UndoSystem::keepWithinBudget() {
    if (budget == 0) return;
    // `cut` is the index where the kept steps begin. Whole groups go from the oldest end, and the
    // step at `cut` counts as a group head whatever its flag says.
    std::size_t cut = 0;
    std::uint64_t bytes = undoBytes;
    while (bytes > budget) {
        // The group starting at `cut` ends before the next step that is not grouped.
        std::size_t end = cut + 1;
        while (end < steps.size() && steps[end].second && steps[end].second->grouped) ++end;
        // Budget 100 with steps of 60, 50 (grouped) and 40 bytes: 150 > 100, the first group ends
        // at index 2 < 3, so 110 is taken off, leaving 40, and two steps are erased.
        if (end >= steps.size()) break; // the newest group stays whatever it costs
        // min keeps the unsigned total from wrapping below zero.
        for (std::size_t i = cut; i < end; ++i) bytes -= std::min(bytes, StepBytes(steps[i]));
        cut = end;
    }
    if (cut == 0) return;
    steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(cut));
    undoBytes = bytes;
    // Counts steps, not groups.
    dropped += static_cast<std::int64_t>(cut);
    // groupStart indexes `steps`, so it shifts with the erased prefix; an open group whose start
    // was erased begins at 0.
    groupStart = std::max<std::int32_t>(0, groupStart - static_cast<std::int32_t>(cut));
}

void UndoSystem::addUndoStep(UndoStepType type, std::shared_ptr<UndoStep> step) {
    // A null step is ignored and leaves the redo list intact.
    if (!step) return;
    steps.emplace_back(type, std::move(step));
    undoBytes += StepBytes(steps.back());
    redoSteps.clear();
    // The check runs after the append, so the new step belongs to the newest group and is never
    // dropped by it.
    keepWithinBudget();
}

UndoSystem::Entry UndoSystem::getUndoStep() {
    // Only the null pointer marks the empty case; the type is a filler.
    if (steps.empty()) return {UndoStepType::CreateObject, nullptr};
    Entry e = std::move(steps.back());
    steps.pop_back();
    undoBytes -= std::min(undoBytes, StepBytes(e));
    return e;
}

void UndoSystem::Clear() {
    steps.clear();
    redoSteps.clear();
    groupStart = 0;
    undoBytes = 0;
    dropped = 0;
}

// Remembers the current count so endGroupStep joins every step recorded after it.
void UndoSystem::startGroupStep() { groupStart = getUndoStepCount(); }

void UndoSystem::endGroupStep() { groupSince(groupStart); }

void UndoSystem::groupSince(std::int32_t start) {
    const std::int32_t n = getUndoStepCount();
    // Fewer than two steps since `start` leave nothing to join. The step at `start` stays
    // ungrouped as the head: start 3 with 6 steps flags steps 4 and 5.
    if (start < 0 || start + 1 >= n) return;
    for (std::int32_t i = start + 1; i < n; ++i) steps[static_cast<std::size_t>(i)].second->grouped = true;
}

void UndoSystem::addModify(UndoStepType type, UndoAction action, const std::string& name,
                           std::vector<std::uint8_t> value, const std::string& path) {
    auto step = std::make_shared<ModifyAssetObjectProperty>();
    step->name = name;
    step->path = path;
    step->action = action;
    step->data = std::move(value);
    addUndoStep(type, std::move(step));
}

void UndoSystem::addMAP(UndoAction action, const std::string& path, bool value) {
    // The asset path goes into the step's name field and the bool becomes one byte, 0 or 1.
    addModify(UndoStepType::ModifyAsset, action, path, {static_cast<std::uint8_t>(value)});
}

void UndoSystem::addUIToggle(std::uint16_t toggleId, bool previous) {
    auto step = std::make_shared<UIToggle>();
    step->toggleId = toggleId;
    step->data = {static_cast<std::uint8_t>(previous)};
    addUndoStep(UndoStepType::UIToggle, std::move(step));
}

namespace {
// Scratch buffers: change detection runs every commit and should not allocate when nothing
// changed.
thread_local PropertyBytes t_now, t_before;

bool DiffOne(UndoSystem& undo, UndoAction action, const std::string& name, const Level::Object& now,
             Level::Object& twin) {
    // Both reads must succeed; a property either object lacks records nothing.
    if (!ReadProperty(now, action, t_now) || !ReadProperty(twin, action, t_before)) return false;
    if (t_now == t_before) return false;
    // The twin's bytes are the old value. Writing the current value into the twin afterwards makes
    // a repeat call see no difference, so one change is recorded once.
    undo.addModify(UndoStepType::ModifyObject, action, name, t_before);
    WriteProperty(twin, action, t_now);
    return true;
}
} // namespace

bool UndoSystem::findFromDiff(UndoAction action, const std::string& name) {
    if (name.empty() || !scene || !reference) return false;
    const auto s = scene->objects.find(name);
    const auto r = reference->objects.find(name);
    if (s == scene->objects.end() || r == reference->objects.end()) return false;
    // Objects whose tags differ, such as a sprite against a text, are not compared.
    if (DrawableKindTag(s->second) != DrawableKindTag(r->second)) return false;
    return DiffOne(*this, action, name, s->second, r->second);
}

int UndoSystem::findAllFromDiff(const std::string& name) {
    if (name.empty() || !scene || !reference) return 0;
    const auto s = scene->objects.find(name);
    const auto r = reference->objects.find(name);
    if (s == scene->objects.end() || r == reference->objects.end()) return 0;
    if (DrawableKindTag(s->second) != DrawableKindTag(r->second)) return 0;
    int recorded = 0;
    // Each recorded difference is its own step; grouping them is left to the caller.
    for (const UndoAction action : DiffedActions()) recorded += DiffOne(*this, action, name, s->second, r->second);
    return recorded;
}

int UndoSystem::Replay(std::vector<Entry>& from, std::vector<Entry>& to, Scene& target, const UIToggleFn& uiToggle) {
    int done = 0;
    bool first = true;
    bool mergeDeletes = false; // the last entry put on `to` took back creations of this group
    while (!from.empty()) {
        const Entry e = std::move(from.back());
        from.pop_back();
        // undoBytes covers only `steps`, so it changes only when an entry leaves or joins that
        // list.
        if (&from == &steps) undoBytes -= std::min(undoBytes, StepBytes(e));
        ++done;
        std::vector<Entry> inverse;
        // The inverse holds the value the switch had before this replay set it. With no callback
        // or no data byte, no inverse is made, and the step does not reach the other list.
        if (e.first == UndoStepType::UIToggle) {
            const auto& toggle = static_cast<const UIToggle&>(*e.second);
            if (uiToggle && !toggle.data.empty()) {
                auto back = std::make_shared<UIToggle>();
                back->toggleId = toggle.toggleId;
                back->data = {static_cast<std::uint8_t>(uiToggle(toggle.toggleId, toggle.data[0] != 0))};
                inverse.emplace_back(UndoStepType::UIToggle, std::move(back));
            }
        } else {
            inverse = target.ProcessUndoRedoStep(e.first, e.second);
        }
        // Creations undone one after the other come back as one deletion, as a deletion of
        // several objects was recorded, so that the history keeps its length both ways.
        const bool tookBackCreation = e.first == UndoStepType::CreateObject && inverse.size() == 1;
        // Undoing a group that created A, B and C leaves one DeleteObject with all three on `to`
        // rather than three deletions.
        if (tookBackCreation && mergeDeletes) {
            auto& into = static_cast<DeleteObject&>(*to.back().second);
            auto& more = static_cast<DeleteObject&>(*inverse.front().second);
            // The merged step's estimate is taken off before the merge and added again after it,
            // so undoBytes follows the grown step.
            if (&to == &steps) undoBytes -= std::min(undoBytes, StepBytes(to.back()));
            // std::map::merge moves only names not already in `into`; duplicates stay in `more`
            // and are discarded with it.
            into.objects.merge(more.objects);
            into.links.insert(into.links.end(), more.links.begin(), more.links.end());
            if (&to == &steps) undoBytes += StepBytes(to.back());
            inverse.clear();
        }
        // An entry that produced no inverse leaves the run state as it was.
        if (!inverse.empty()) mergeDeletes = tookBackCreation;
        // The group comes back whole: popped from the end of `to`, its first entry here is
        // processed last.
        for (Entry& i : inverse) {
            // Only the first inverse of the whole replay is a head. Since `to` is popped from the
            // back, the next replay walks this group back to that head and stops there.
            i.second->grouped = !first;
            first = false;
            to.push_back(std::move(i));
            if (&to == &steps) undoBytes += StepBytes(to.back());
        }
        // Steps flagged [no, yes, yes] are popped yes, yes, no, and 3 is returned.
        if (!e.second->grouped) break;
    }
    return done;
}

int UndoSystem::Undo(Scene& target, const UIToggleFn& uiToggle) { return Replay(steps, redoSteps, target, uiToggle); }

int UndoSystem::Redo(Scene& target, const UIToggleFn& uiToggle) { return Replay(redoSteps, steps, target, uiToggle); }

std::string UndoSystem::HistoryLine(const Entry& e) {
    if (!e.second) return {};
    switch (e.first) {
    case UndoStepType::CreateObject:
        return Fill("Create object: %s"_S, {static_cast<const CreateObject&>(*e.second).name});
    case UndoStepType::DeleteObject:
        return Fill("Delete %d object(s)"_S,
                    {std::to_string(static_cast<const DeleteObject&>(*e.second).objects.size())});
    case UndoStepType::ModifyAsset:
    case UndoStepType::ModifyObject: {
        const auto& m = static_cast<const ModifyAssetObjectProperty&>(*e.second);
        const std::string& format =
            e.first == UndoStepType::ModifyAsset ? "Modify asset: %s, ID: %d"_S : "Modify object: %s, ID: %d"_S;
        // The action appears as its enum number.
        return Fill(format, {m.name, std::to_string(static_cast<int>(m.action))});
    }
    case UndoStepType::UIToggle:
        return Fill("Toggle UI setting ID: %d"_S,
                    {std::to_string(static_cast<const UIToggle&>(*e.second).toggleId)});
    case UndoStepType::Layers: return "Change layers"_S;
    }
    return {};
}

std::string UndoSystem::CountLine() const {
    return Fill("Total undo steps: %d"_S, {std::to_string(steps.size())});
}

std::string UndoSystem::DroppedLine() const {
    if (dropped <= 0) return {};
    // budget >> 20 turns bytes into whole megabytes: 256 << 20 gives 256.
    return Fill("Oldest %d steps dropped to keep the history within %d MB"_S,
                {std::to_string(dropped), std::to_string(budget >> 20)});
}

} // namespace rux
