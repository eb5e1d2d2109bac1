// Copy, paste and duplicate of the selected objects (delete lives with the other removals).
#include "editor/Scene.hpp"

namespace rux {
namespace {

// Runs CollectParticleLinks over the named objects, then keeps only the links whose source is one
// of those names, so a kept link may still point at an object outside the batch.
std::vector<ParticleLink> OutgoingLinks(const Scene::ObjectMap& objects, const std::vector<std::string>& names) {
    const std::set<std::string> set(names.begin(), names.end());
    std::vector<ParticleLink> links = CollectParticleLinks(objects, set);
    std::erase_if(links, [&](const ParticleLink& l) { return !set.count(l.source); });
    return links;
}

} // namespace

// The clipboard is cleared first, so a copy with nothing eligible leaves it empty; asset entries
// and selected names no longer in the level are skipped.
void Scene::CopySelectedObjectsToClipboard() {
    state.clipboard.clear();
    std::vector<std::string> names;
    for (const auto& [name, kind] : state.selection)
        if (!IsAssetKind(static_cast<int>(kind)) && level.objects.count(name)) names.push_back(name);
    // The copies keep their original names (the same list is both source and destination), so a
    // later paste sees those names and picks fresh ones for them.
    CopyObjects(level.objects, names, state.clipboard, names);
    state.clipboardLinks = OutgoingLinks(level.objects, names);
}

// Picks a new name for each source name, copies the objects into the level, records one undo group
// of creations, and re-creates the batch's particle links under the new names. newNames ends up
// parallel to names, or empty if the copy failed.
void Scene::PasteOrDuplicate(const ObjectMap& copies, const std::vector<std::string>& names,
                             const std::vector<ParticleLink>& links, std::vector<std::string>& newNames,
                             bool keepFreeNames) {
    // Names already chosen in this batch count as taken, so no two copies share one.
    std::set<std::string> chosen;
    newNames.clear();
    for (const std::string& name : names) {
        // A name is kept only on import (keepFreeNames) and only when neither level, reference
        // level nor this batch already uses it; otherwise, for example pasting "a" while "a"
        // exists, FindUnusedDuplicateName picks another.
        const bool free = keepFreeNames && !level.objects.count(name) && !referenceLevel.objects.count(name) && !chosen.count(name);
        std::string fresh = free ? name : FindUnusedDuplicateName(name, chosen);
        chosen.insert(fresh);
        newNames.push_back(std::move(fresh));
    }
    // On failure, the objects under the new names that are not in the reference level are erased,
    // and newNames is cleared so callers see that nothing was created.
    if (!CopyObjects(copies, names, level.objects, newNames)) {
        // Never leave half a batch without twins or undo steps.
        for (const std::string& name : newNames) {
            const auto it = level.objects.find(name);
            if (it != level.objects.end() && !referenceLevel.objects.count(name)) level.objects.erase(it);
        }
        newNames.clear();
        return;
    }
    std::map<std::string, std::string> renamed;
    // Maps each source name to its copy's name by index; this relies on newNames being parallel to
    // names.
    for (std::size_t i = 0; i < names.size(); ++i) renamed[names[i]] = newNames[i];
    // Only on import, an object-type property that names another object of the batch is pointed at
    // that object's copy: if "key" became a new name, a copied property holding "key" now holds
    // that name.
    if (keepFreeNames)
        for (const std::string& name : newNames)
            for (CustomProperty& p : level.objects.at(name).properties)
                if (p.type == CustomProperty::Type::Object && renamed.count(p.text)) p.text = renamed.at(p.text);
    // All creations form one group, so a single undo removes the whole paste.
    undo.startGroupStep();
    for (const std::string& name : newNames) {
        MirrorToReference(name);
        ReloadShadersOf(level.objects.at(name));
        auto step = std::make_shared<UndoSystem::CreateObject>();
        step->name = name;
        undo.addUndoStep(UndoStepType::CreateObject, step);
    }
    undo.endGroupStep();
    // A link inside the batch goes to the new copy; a link to an object outside it goes to
    // that object when it still exists.
    std::vector<ParticleLink> own;
    // Only links starting inside the batch are restored, each passed through renamed.
    for (const ParticleLink& l : links)
        if (renamed.count(l.source)) own.push_back(l);
    RestoreParticleLinks(level.objects, own, renamed);
}

// The selection changes only if the paste created something.
void Scene::PasteObjectsFromClipboardAndSelect() {
    if (state.clipboard.empty()) return;
    std::vector<std::string> names, newNames;
    for (const auto& [name, o] : state.clipboard) names.push_back(name);
    PasteOrDuplicate(state.clipboard, names, state.clipboardLinks, newNames);
    if (newNames.empty()) return;
    DeselectAll();
    SelectObjectAuto(newNames);
}

// Objects whose anyUsed() is false are left out; imported objects keep their names where free and
// bring no particle links.
void Scene::ImportObjects(const ObjectMap& copies, std::vector<std::string>& newNames) {
    std::vector<std::string> names;
    for (const auto& [name, o] : copies)
        if (o.anyUsed()) names.push_back(name);
    if (names.empty()) return;
    PasteOrDuplicate(copies, names, {}, newNames, true);
    if (newNames.empty()) return;
    DeselectAll();
    SelectObjectAuto(newNames);
}

// Appends the new names to `names` instead of replacing them and returns whether anything was
// created.
bool Scene::DuplicateSelectedObjects(std::vector<std::string>& names) {
    std::vector<std::string> selected;
    for (const auto& [name, kind] : state.selection) {
        if (IsAssetKind(static_cast<int>(kind))) continue;
        const auto it = level.objects.find(name);
        if (it != level.objects.end() && it->second.anyUsed()) selected.push_back(name);
    }
    if (selected.empty()) return false;
    ObjectMap copies;
    // The selection is first copied into a separate map, so PasteOrDuplicate reads from a snapshot
    // while it writes into level.objects.
    CopyObjects(level.objects, selected, copies, selected);
    std::vector<std::string> created;
    // Outgoing links are taken from the originals before the paste adds the copies.
    PasteOrDuplicate(copies, selected, OutgoingLinks(level.objects, selected), created);
    names.insert(names.end(), created.begin(), created.end());
    return !created.empty();
}

} // namespace rux
