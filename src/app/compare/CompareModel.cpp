/*
 * Builds the compare window's rows without drawing them. The rows are either the differences
 * between another version of the level and the scene, or the conflicts of a merge, each with text,
 * the object to select and, when placed, a four-corner outline in level coordinates. LoadVersion
 * loads every version and refuses one whose object records outnumber the loaded objects. MergeWith
 * applies a three-way merge to the scene as one undo group. Resolve opens each resolution's undo
 * group with a UIToggle marker, and Follow looks for those markers on the undo and redo lists to
 * tell which resolutions still hold. KeepSideFile rewrites the side file with the open conflicts,
 * or removes it when none are left.
 */
#include "app/compare/CompareModel.hpp"

#include "app/compare/SceneApply.hpp"
#include "editor/PropertyEdit.hpp"
#include "editor/Scene.hpp"
#include "level/FileIO.hpp"
#include "level/LevelLoadOptions.hpp"
#include "level/TextCodec.hpp"

#include <SFML/System/MemoryInputStream.hpp>

#include <algorithm>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace rux {

// Static, so marker ids keep counting across Close and new sessions instead of restarting.
std::uint16_t CompareModel::nextMarker = c_resolutionMarkers;

namespace {

// A version of the open level from its file's bytes, its assets looked up in the open project
// so that both sides name the same files.
bool LoadVersion(const std::string& bytes, const fs::path& folder, Level& level, std::string& error) {
    sf::MemoryInputStream stream;
    stream.open(bytes.data(), bytes.size());
    // A fixed text stands in when the loader gives no error of its own.
    if (!level.loadFromStream(stream, folder)) {
        error = level.getLoadError().empty() ? "not a level file" : level.getLoadError();
        return false;
    }
    std::size_t records = 0;
    // Objects are keyed by name, so duplicate names collapse, e.g. 5 records loading as 4 objects.
    // When CountObjectRecords fails, the check is skipped.
    if (CountObjectRecords(bytes, records) && records != level.objects.size()) {
        error = "object names used more than once; rename them in the editor first";
        return false;
    }
    return true;
}

bool LoadVersionFile(const fs::path& file, const fs::path& folder, Level& level, std::string& error) {
    std::string bytes;
    if (!ReadWholeFile(file, bytes, &error) || !LoadVersion(bytes, folder, level, error)) {
        // The file path is put before the error, whether reading or loading failed.
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

const Level::Object* Find(const Level& level, const std::string& name) {
    const auto it = level.objects.find(name);
    // An object that is present but has anyUsed false counts as absent and yields null.
    return it != level.objects.end() && it->second.anyUsed() ? &it->second : nullptr;
}

void Place(CompareRow& row, const sf::Transform& t, const sf::FloatRect& r) {
    // Corners run top-left, top-right, bottom-right, bottom-left, each mapped through t.
    row.quad = {t.transformPoint(r.left, r.top), t.transformPoint(r.left + r.width, r.top),
                t.transformPoint(r.left + r.width, r.top + r.height), t.transformPoint(r.left, r.top + r.height)};
    row.placed = true;
}

void PlaceObject(CompareRow& row, const Level::Object* o) {
    sf::FloatRect r;
    // Without an outline rect the row stays unplaced; without a transformable the identity
    // transform is used.
    if (o && o->getOutlineRect(r)) Place(row, o->transformable ? o->transformable->getTransform() : sf::Transform(), r);
}

void PlaceCells(CompareRow& row, const Level::Object* o, const CellRect& c) {
    if (!o || !o->tileMap) return;
    const sf::Vector2f size(o->tileMap->tileSize);
    // Cell units become pixels through tileSize, e.g. x 2 and width 3 with 16-pixel tiles give
    // left 32 and width 48, before the tile map's transform.
    Place(row, o->tileMap->getTransform(),
          {float(c.x) * size.x, float(c.y) * size.y, float(c.width) * size.x, float(c.height) * size.y});
}

std::string Quoted(const std::string& name) { return "\"" + AsUtf8(name) + "\""; }
std::string Shown(const std::string& value) { return value.empty() ? "(none)" : value; }

std::string CellsText(const CellRect& r, const char* arrow) {
    return "cells (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + ": " + ShowCell(r.before) + arrow + ShowCell(r.after);
}

} // namespace

CompareModel::CompareModel(Scene& scene) : scene(scene) {}
CompareModel::~CompareModel() = default;

// Clears the state of every mode; nextMarker is not reset.
void CompareModel::Close() {
    mode = Mode::Closed;
    other.reset();
    side = {};
    resolutions.clear();
    list.clear();
    source.clear();
    sidePath.clear();
}

bool CompareModel::CompareWith(const fs::path& file, std::string& error) {
    auto version = std::make_unique<Level>();
    // Loading comes before Close, so a file that fails leaves the current comparison open.
    if (!LoadVersionFile(file, scene.state.projectFolder, *version, error)) return false;
    Close();
    other = std::move(version);
    source = file;
    mode = Mode::Diff;
    Refresh();
    return true;
}

bool CompareModel::OpenConflicts(const fs::path& sideFile, const fs::path& levelFile, std::string& error) {
    ConflictFile content;
    if (!ReadConflictFile(sideFile, content, error)) {
        error = sideFile.string() + ": " + error;
        return false;
    }
    auto theirs = std::make_unique<Level>();
    // Their level comes from the bytes stored in the side file.
    if (!LoadVersion(content.theirs, scene.state.projectFolder, *theirs, error)) {
        error = sideFile.string() + ": their level: " + error;
        return false;
    }
    Close();
    other = std::move(theirs);
    side = std::move(content);
    resolutions.assign(side.conflicts.size(), {});
    source = levelFile;
    sidePath = sideFile;
    // The side file exists on disk, so KeepSideFile may remove it once everything is resolved.
    sideWritten = true;
    mode = Mode::Conflicts;
    Refresh();
    return true;
}

// No sidePath is set here, so KeepSideFile writes no side file for a merge started this way.
bool CompareModel::MergeWith(const fs::path& baseFile, const fs::path& theirsFile, std::string& error) {
    Level base;
    auto theirs = std::make_unique<Level>();
    ConflictFile content;
    if (!LoadVersionFile(baseFile, scene.state.projectFolder, base, error)) return false;
    if (!ReadWholeFile(theirsFile, content.theirs, &error) || !LoadVersion(content.theirs, scene.state.projectFolder, *theirs, error)) {
        error = theirsFile.string() + ": " + error;
        return false;
    }
    // The merge runs on a copy of the scene; the scene then takes the result step by step.
    std::string image;
    scene.getSceneSave(image);
    Level merged;
    if (!LoadVersion(image, scene.state.projectFolder, merged, error)) return false;
    content.conflicts = MergeLevels(base, merged, *theirs);
    // The scene-to-merged diff names each object to change. Renames go through RenameObject, and
    // every other object takes merged's version, or null when Find finds none there.
    const LevelDiff diff = DiffLevels(scene.level, merged);
    const std::int32_t start = scene.undo.getUndoStepCount();
    for (const ObjectDiff& d : diff.objects) {
        if (d.change == ObjectDiff::Change::Renamed) scene.RenameObject(d.name, d.newName);
        else ApplyObject(scene, d.name, Find(merged, d.name));
    }
    // Only the smooth and repeated flags carry over, and only for assets the scene already has
    // with a texture; assets new in merged are skipped.
    for (const auto& [path, asset] : merged.assets) {
        const auto mine = scene.level.assets.find(path);
        if (mine == scene.level.assets.end() || !mine->second.texture) continue;
        if (mine->second.isSmooth() != asset.isSmooth()) PropertyEdit::SetTextureSmooth(scene, path, asset.isSmooth());
        if (mine->second.isRepeated() != asset.isRepeated()) PropertyEdit::SetTextureRepeated(scene, path, asset.isRepeated());
    }
    // Everything since start becomes one undo step.
    scene.undo.groupSince(start);
    Close();
    other = std::move(theirs);
    side = std::move(content);
    resolutions.assign(side.conflicts.size(), {});
    source = theirsFile;
    mode = Mode::Conflicts;
    Refresh();
    return true;
}

bool CompareModel::resolved(std::size_t index) const {
    // Resolved means a marker exists and its step is on the undo list.
    return index < resolutions.size() && resolutions[index].marker != 0 && resolutions[index].inHistory;
}

std::size_t CompareModel::left() const {
    // The count of entries that resolved() would reject, over all conflicts.
    return static_cast<std::size_t>(std::count_if(resolutions.begin(), resolutions.end(),
                                                  [](const Resolution& r) { return r.marker == 0 || !r.inHistory; }));
}

bool CompareModel::Resolve(std::size_t index, bool theirs) {
    // Refuses outside conflict mode, for an index out of range, or for a conflict already
    // resolved.
    if (mode != Mode::Conflicts || index >= side.conflicts.size() || resolved(index)) return false;
    // Follow first takes in history changes since the last call, so the signature after this step
    // covers only this step.
    Follow();
    UndoSystem& undo = scene.undo;
    const std::int32_t start = undo.getUndoStepCount();
    // The marker opens the step: undoing the step takes it, and with it the resolution, away.
    if (nextMarker < c_resolutionMarkers) nextMarker = c_resolutionMarkers;
    const std::uint16_t marker = nextMarker++;
    // Taking ours adds only the marker, so the scene stays as it is while the step still records
    // the resolution.
    undo.addUIToggle(marker, false);
    if (theirs) ResolveInScene(scene, *other, side.conflicts[index]);
    undo.groupSince(start);
    resolutions[index] = {marker, true};
    seen = HistorySignature();
    Refresh();
    KeepSideFile();
    return true;
}

std::uint64_t CompareModel::HistorySignature() const {
    const UndoSystem& undo = scene.undo;
    // Mixes the undo, redo and dropped counts with the address of the last undo step. Equal
    // signatures are treated as no change.
    std::uint64_t h = static_cast<std::uint64_t>(undo.getUndoStepCount()) * 1000003u;
    h ^= static_cast<std::uint64_t>(undo.getRedoStepCount()) * 7919u;
    h ^= static_cast<std::uint64_t>(undo.getDroppedStepCount()) << 40;
    const auto& steps = undo.getSteps();
    if (!steps.empty()) h ^= reinterpret_cast<std::uintptr_t>(steps.back().second.get());
    return h;
}

bool CompareModel::Follow() {
    if (mode == Mode::Closed) return false;
    const std::uint64_t now = HistorySignature();
    if (now == seen) return false;
    seen = now;
    if (mode == Mode::Conflicts) {
        std::set<std::uint16_t> done, undone;
        // Collects the ids of UIToggle entries at or above c_resolutionMarkers, so other toggles
        // are ignored.
        const auto collect = [](const std::vector<UndoSystem::Entry>& list, std::set<std::uint16_t>& into) {
            for (const UndoSystem::Entry& e : list)
                if (e.first == UndoStepType::UIToggle && e.second)
                    if (const auto id = static_cast<const UndoSystem::UIToggle&>(*e.second).toggleId; id >= c_resolutionMarkers)
                        into.insert(id);
        };
        collect(scene.undo.getSteps(), done);
        collect(scene.undo.getRedoSteps(), undone);
        for (Resolution& r : resolutions) {
            if (r.marker == 0) continue;
            if (done.count(r.marker)) r.inHistory = true;
            else if (undone.count(r.marker)) r.inHistory = false;
            // Gone from both lists: dropped by the history's budget it stays resolved; a redo
            // list cleared by a new edit leaves it open for good.
            else if (!r.inHistory) r.marker = 0;
        }
    }
    Refresh();
    KeepSideFile();
    return true;
}

void CompareModel::KeepSideFile() {
    // Only conflict mode with a side path keeps a file.
    if (mode != Mode::Conflicts || sidePath.empty()) return;
    std::error_code ec;
    if (left() == 0) {
        // The file is removed only if it was written; a failure is held in ec and ignored.
        if (sideWritten) fs::remove(sidePath, ec);
        sideWritten = false;
        return;
    }
    ConflictFile open;
    open.theirs = side.theirs;
    for (std::size_t i = 0; i < side.conflicts.size(); ++i)
        if (!resolved(i)) open.conflicts.push_back(side.conflicts[i]);
    std::string error;
    // sideWritten records whether this write succeeded, so the final removal touches only a file
    // that was written.
    sideWritten = WriteConflictFile(sidePath, source, open, error);
}

void CompareModel::Refresh() {
    list.clear();
    if (mode == Mode::Diff) DiffRows();
    if (mode == Mode::Conflicts) ConflictRows();
    // seen matches the history the rows were made from.
    seen = HistorySignature();
}

void CompareModel::DiffRows() {
    // other is the before side and the scene the after, so "added" means in the scene but not in
    // the other version.
    const LevelDiff diff = DiffLevels(*other, scene.level);
    for (const AssetDiff& a : diff.assets) {
        // Loaded but used by no object, an asset is not part of the level saved.
        if (a.change == AssetDiff::Change::Added && scene.AssetUsers(a.path).empty()) continue;
        CompareRow row;
        row.kind = CompareRow::Kind::Asset;
        const char* what = a.change == AssetDiff::Change::Added     ? "asset added: "
                           : a.change == AssetDiff::Change::Removed ? "asset removed: "
                                                                    : "asset changed: ";
        row.text = what + a.path + (a.change == AssetDiff::Change::Changed ? ": " + a.before + " -> " + a.after : "");
        list.push_back(std::move(row));
    }
    for (const ObjectDiff& d : diff.objects) {
        CompareRow row;
        switch (d.change) {
        case ObjectDiff::Change::Added:
            row.kind = CompareRow::Kind::Added;
            row.text = "added " + Quoted(d.name) + " (" + d.kind + ")";
            row.object = d.name;
            PlaceObject(row, Find(scene.level, d.name));
            break;
        case ObjectDiff::Change::Removed:
            row.kind = CompareRow::Kind::Removed;
            row.text = "removed " + Quoted(d.name) + " (" + d.kind + ")";
            PlaceObject(row, Find(*other, d.name));
            break;
        case ObjectDiff::Change::Renamed:
            row.kind = CompareRow::Kind::Renamed;
            row.text = "renamed " + Quoted(d.name) + " -> " + Quoted(d.newName) + " (" + d.kind + ")";
            row.object = d.newName;
            PlaceObject(row, Find(scene.level, d.newName));
            break;
        case ObjectDiff::Change::Changed: {
            // For example, fields {position} with no cells give Moved, while {position, rotation}
            // give Changed.
            const bool moved = d.cells.empty() && d.fields.size() == 1 && d.fields[0].field == "position";
            row.kind = moved ? CompareRow::Kind::Moved : CompareRow::Kind::Changed;
            row.text = (moved ? "moved " : "changed ") + Quoted(d.name) + " (" + d.kind + ")";
            if (!d.cells.empty())
                row.text += ", " + std::to_string(d.changedCells) + (d.changedCells == 1 ? " cell" : " cells");
            row.object = d.name;
            PlaceObject(row, Find(scene.level, d.name));
            break;
        }
        }
        list.push_back(row);
        // Child rows copy the parent, so they share its object, and field rows also share its
        // outline.
        const CompareRow parent = row;
        for (const FieldChange& f : d.fields) {
            CompareRow field = parent;
            field.kind = CompareRow::Kind::Field;
            field.depth = 1;
            field.text = f.field + ": " + Shown(f.before) + " -> " + Shown(f.after);
            list.push_back(std::move(field));
        }
        const Level::Object* map = Find(scene.level, d.name);
        for (const CellRect& c : d.cells) {
            CompareRow cells = parent;
            cells.kind = CompareRow::Kind::Cells;
            cells.depth = 1;
            // Cell rows are unplaced unless PlaceCells finds a tile map on the scene's object.
            cells.placed = false;
            cells.text = CellsText(c, " -> ");
            PlaceCells(cells, map, c);
            list.push_back(std::move(cells));
        }
    }
}

void CompareModel::ConflictRows() {
    for (std::size_t i = 0; i < side.conflicts.size(); ++i) {
        const MergeConflict& c = side.conflicts[i];
        CompareRow row;
        row.kind = CompareRow::Kind::Conflict;
        row.conflict = i;
        // An object the scene lacks leaves the name empty, so the row selects nothing.
        row.object = Find(scene.level, c.object) ? c.object : std::string();
        std::string what = c.field;
        // A "cells" conflict outlines the cell block; any other outlines the whole object.
        if (c.field == "cells") {
            CellRect r = c.cells;
            what = "cells (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.width) + " x " +
                   std::to_string(r.height);
            PlaceCells(row, Find(scene.level, c.object), r);
        } else {
            PlaceObject(row, Find(scene.level, c.object));
        }
        // For example object "wall", field "position", ours "1,2" and empty theirs give "\"wall\"
        // position: ours 1,2; theirs (none)".
        row.text = (c.object.empty() ? "" : Quoted(c.object) + " ") + what + ": ours " + Shown(c.ours) + "; theirs " +
                   Shown(c.theirs);
        list.push_back(std::move(row));
    }
}

} // namespace rux
