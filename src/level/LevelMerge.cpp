/*
 * Merges three versions of a level in place: `base` is the common ancestor, `ours` is edited into
 * the result, and `theirs` supplies the other side's edits. Track maps each used base object to
 * its name on one side, pairing removed names with new ones of equal content as renames. Merger
 * walks the base objects and, for those both sides kept, merges fields, properties and tile cells;
 * it then applies renames, adds theirs' new objects and merges texture flags. MergeLevels also
 * merges the layer table and the tile sets, each whole. Throughout, a side that left a value as in
 * base yields to the other side, and two different edits become a MergeConflict record that
 * ResolveTheirs can later settle.
 */
#include "level/LevelMerge.hpp"
#include "level/TextCodec.hpp"
#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace rux {
namespace {

using Obj = Level::Object;

// Where each base object went on one side: its name there (the same, or the name an object of
// the same content appeared under), or none when it was removed.
struct SideNames {
    std::map<std::string, std::string> of; // base name -> side name
    std::set<std::string> renamed;         // side names that are renamed base objects
};

// Objects for which anyUsed() is false count as absent on both levels. A base name still in use on
// the side maps to itself; every other base name is "gone". Side names that are used but absent or
// unused in base are "fresh". Each gone name, in base order, takes the first untaken fresh name
// with the same content, and each fresh name is matched at most once. For example, if base has "a"
// and the side has no "a" but a "b" of equal content, then of["a"] = "b" and "b" is added to
// renamed. An unmatched gone name stays out of `of`, which means it was removed.
SideNames Track(const Level& base, const Level& side) {
    SideNames names;
    std::vector<const std::string*> gone, fresh;
    for (const auto& [name, o] : base.objects) {
        if (!o.anyUsed()) continue;
        const auto it = side.objects.find(name);
        if (it != side.objects.end() && it->second.anyUsed()) names.of[name] = name;
        else gone.push_back(&name);
    }
    for (const auto& [name, o] : side.objects) {
        const auto it = base.objects.find(name);
        if (o.anyUsed() && (it == base.objects.end() || !it->second.anyUsed())) fresh.push_back(&name);
    }
    std::vector<bool> taken(fresh.size(), false);
    for (const std::string* name : gone)
        for (std::size_t i = 0; i < fresh.size(); ++i)
            if (!taken[i] && SameContent(base.objects.at(*name), side.objects.at(*fresh[i]))) {
                taken[i] = true;
                names.of[*name] = *fresh[i];
                names.renamed.insert(*fresh[i]);
                break;
            }
    return names;
}

// Returns null both for a missing name and for an object that is present but unused, matching
// Track's idea of absent.
const Obj* Find(const Level& level, const std::string& name) {
    const auto it = level.objects.find(name);
    return it != level.objects.end() && it->second.anyUsed() ? &it->second : nullptr;
}

// One column of three maps of one shape, cell by cell; `r` is ours and takes theirs' edits.
bool SameColumnShape(const TileMap& b, const TileMap& r, const TileMap& t, unsigned x) {
    // MergeColumn indexes all six vectors over the base column's range, so it runs only when every
    // tile and flag column x has that same height.
    const std::size_t h = b.tiles[x].size();
    return r.tiles[x].size() == h && t.tiles[x].size() == h && b.cellFlags[x].size() == h &&
           r.cellFlags[x].size() == h && t.cellFlags[x].size() == h;
}

// For each cell: if theirs is as in base, or ours already equals theirs, nothing happens. If ours
// is as in base, theirs' tile and flags are taken. Otherwise the cell clashes, recording both
// sides packed as the tile id in the low 16 bits with the masked flags above it, e.g. tile 5 with
// flag bits 0x3 gives 0x30005. Returns whether any cell was taken.
bool MergeColumn(const TileMap& b, TileMap& r, const TileMap& t, unsigned x, std::vector<CellEdit>& clashes) {
    const auto& bi = b.tiles[x];
    const auto& ti = t.tiles[x];
    const auto& bf = b.cellFlags[x];
    const auto& tf = t.cellFlags[x];
    auto& ri = r.tiles[x];
    auto& rf = r.cellFlags[x];
    bool touched = false;
    for (std::size_t y = 0; y < bi.size(); ++y) {
        if (ti[y] == bi[y] && tf[y] == bf[y]) continue;
        if (ri[y] == ti[y] && rf[y] == tf[y]) continue;
        if (ri[y] == bi[y] && rf[y] == bf[y]) {
            ri[y] = ti[y];
            rf[y] = tf[y];
            touched = true;
            continue;
        }
        clashes.push_back({x, static_cast<unsigned>(y), CellValue(ri[y]) | (CellValue(rf[y] & TileMap::c_cellFlagMask) << 16),
                           CellValue(ti[y]) | (CellValue(tf[y] & TileMap::c_cellFlagMask) << 16)});
    }
    return touched;
}

// Carries the three levels through one merge. `result` is ours, edited in place, and every
// disagreement is appended to `conflicts`.
struct Merger {
    const Level& base;
    Level& result;
    const Level& theirs;
    std::vector<MergeConflict> conflicts;

    void conflict(const std::string& object, const std::string& theirsName, std::string field, std::string ours,
                  std::string theirValue) {
        MergeConflict c;
        c.object = object;
        c.theirsName = theirsName;
        c.field = std::move(field);
        c.ours = std::move(ours);
        c.theirs = std::move(theirValue);
        conflicts.push_back(std::move(c));
    }

    // Starts at index 1, so the first entry of ObjectFields never takes part. Fields are compared
    // through their shown text. If ours and theirs agree, nothing happens. If ours equals base,
    // theirs is copied in. If neither side equals base, the field conflicts. When only theirs
    // equals base, ours is kept without any step.
    void fields(const std::string& name, const std::string& theirsName, const Obj& b, Obj& r, const Obj& t) {
        const auto& all = ObjectFields();
        for (std::size_t i = 1; i < all.size(); ++i) {
            const ObjectField& f = all[i];
            if (!f.applies(r)) continue;
            std::string o = f.show(r), tv = f.show(t);
            if (o == tv) continue;
            const std::string bv = f.show(b);
            if (bv == o) f.copy(r, result, t);
            else if (bv != tv) conflict(name, theirsName, f.name, std::move(o), std::move(tv));
        }
    }

    // Property names are gathered from ours, theirs and base in first-seen order, so properties
    // added or removed on any side are visited. A missing property is shown through
    // ShowProperty(nullptr), so an addition or removal compares like a change. When ours is
    // unchanged, theirs' value is set, or the property is removed if theirs removed it.
    void properties(const std::string& name, const std::string& theirsName, const Obj& b, Obj& r, const Obj& t) {
        std::vector<std::string> names;
        for (const Obj* o : {static_cast<const Obj*>(&r), &t, &b})
            for (const CustomProperty& p : o->properties)
                if (std::find(names.begin(), names.end(), p.name) == names.end()) names.push_back(p.name);
        for (const std::string& p : names) {
            const CustomProperty* tp = t.findProperty(p);
            std::string o = ShowProperty(r.findProperty(p)), tv = ShowProperty(tp);
            if (o == tv) continue;
            const std::string bv = ShowProperty(b.findProperty(p));
            if (bv == o) {
                if (tp) r.setProperty(*tp);
                else r.removeProperty(p);
            } else if (bv != tv) {
                conflict(name, theirsName, "property " + AsUtf8(p), std::move(o), std::move(tv));
            }
        }
    }

    // Cells: `ours` is our map as it was before the fields were merged into `r`.
    void cells(const std::string& name, const std::string& theirsName, const TileMap& b, const TileMap& ours, TileMap& r,
               const TileMap& t) {
        std::vector<CellEdit> clashes;
        // The width and height are the largest among the four maps, so the per-cell loop visits
        // every position any of them has.
        const unsigned w = std::max({b.count.x, ours.count.x, t.count.x, r.count.x});
        const unsigned h = std::max({b.count.y, ours.count.y, t.count.y, r.count.y});
        // Only when all counts match and every tiles vector has count.x columns can whole columns
        // be compared by index without leaving a vector's range.
        const bool sameShape = b.count == ours.count && ours.count == t.count && t.count == r.count &&
                               b.tiles.size() == b.count.x && r.tiles.size() == r.count.x && t.tiles.size() == t.count.x &&
                               ours.tiles.size() == ours.count.x;
        bool touched = false;
        for (unsigned x = 0; x < w; ++x) {
            if (sameShape) {
                // A column-level shortcut: theirs unchanged skips the column, and ours unchanged
                // takes theirs' whole column. Otherwise the column is merged cell by cell.
                const bool oursSame = ours.tiles[x] == b.tiles[x] && ours.cellFlags[x] == b.cellFlags[x];
                const bool theirsSame = t.tiles[x] == b.tiles[x] && t.cellFlags[x] == b.cellFlags[x];
                if (theirsSame) continue;
                if (oursSame) {
                    r.tiles[x] = t.tiles[x];
                    r.cellFlags[x] = t.cellFlags[x];
                    touched = true;
                    continue;
                }
                // MergeColumn reads ours' cells from r itself. It is therefore used only when
                // `ours` is r rather than the copy taken before the fields were merged, and only
                // when the column heights agree.
                if (&ours == &r && SameColumnShape(b, r, t, x)) {
                    touched |= MergeColumn(b, r, t, x, clashes);
                    continue;
                }
            }
            for (unsigned y = 0; y < h; ++y) {
                const CellValue bv = CellAt(b, x, y), o = CellAt(ours, x, y), tv = CellAt(t, x, y);
                // Either both sides agree or theirs is as in base, so ours' value is the merged
                // one.
                if (o == tv || bv == tv) {
                    // Ours stands; it is lost only where the merged size leaves out a cell ours edited.
                    if (o != bv && o != c_noCell && bv != c_noCell && CellAt(r, x, y) == c_noCell)
                        clashes.push_back({x, y, o, tv});
                    else if (o != c_noCell && CellAt(r, x, y) != c_noCell && CellAt(r, x, y) != o) {
                        // r may differ from ours here after the fields were merged (for instance a
                        // size taken from theirs), so ours' value is written back.
                        SetCell(r, x, y, o);
                        touched = true;
                    }
                    continue;
                }
                if (bv == o) {
                    // Only theirs changed. Theirs' value is unpacked with the tile id from the low
                    // 16 bits and the flags from the bits above, e.g. 0x20007 gives tile 7 and
                    // flags 2. It is written only where r has the cell.
                    if (CellAt(r, x, y) != c_noCell && tv != c_noCell) {
                        r.tiles[x][y] = static_cast<std::uint16_t>(tv & 0xFFFF);
                        r.cellFlags[x][y] = static_cast<std::uint8_t>(tv >> 16);
                        touched = true;
                    } else if (tv != c_noCell && bv != c_noCell) {
                        // The merged map lacks a cell that theirs edited and base had, so theirs'
                        // edit would be lost; it is reported instead.
                        clashes.push_back({x, y, o, tv});
                    }
                    continue;
                }
                // Both sides changed the cell in different ways.
                clashes.push_back({x, y, o, tv});
            }
        }
        // Set only when some cell changed, so a map left untouched keeps its flags.
        if (touched) r.flags = TileMap::All;
        // Clashing cells are grouped into rectangles by CellRects, and each rectangle becomes one
        // "cells" conflict carrying its before and after values.
        for (const CellRect& rect : CellRects(clashes)) {
            MergeConflict c;
            c.object = name;
            c.theirsName = theirsName;
            c.field = "cells";
            c.ours = ShowCell(rect.before);
            c.theirs = ShowCell(rect.after);
            c.cells = rect;
            conflicts.push_back(std::move(c));
        }
    }

    // An object both sides kept (perhaps renamed): `r` is ours in the result.
    void object(const std::string& name, const std::string& theirsName, const Obj& b, Obj& r, const Obj& t) {
        // When the three objects do not share a kind, the whole object merges by content: equal
        // sides leave it alone, an unchanged ours takes theirs' copy, and an unchanged theirs
        // keeps ours. Otherwise a "kind" conflict is raised.
        if (ObjectKindOf(b) != ObjectKindOf(r) || ObjectKindOf(b) != ObjectKindOf(t)) {
            if (SameContent(r, t)) return;
            if (SameContent(b, r)) CopyObject(r, result, t);
            else if (!SameContent(b, t)) conflict(name, theirsName, "kind", ObjectKindName(r), ObjectKindName(t));
            return;
        }
        // When the map sizes differ, merging the fields may change r's map, so a copy of ours' map
        // is kept first and cells() reads ours' own values from it.
        std::optional<TileMap> oursCells;
        if (r.tileMap && (r.tileMap->count != t.tileMap->count || r.tileMap->count != b.tileMap->count))
            oursCells.emplace(*r.tileMap);
        fields(name, theirsName, b, r, t);
        properties(name, theirsName, b, r, t);
        if (r.tileMap) cells(name, theirsName, *b.tileMap, oursCells ? *oursCells : *r.tileMap, *r.tileMap, *t.tileMap);
    }

    // Only texture assets present on all three sides are merged, compared through their shown
    // smooth and repeated flags. Taking theirs also applies the flags to a loaded texture. A
    // conflict has no object name and the field "asset " followed by the generic path, which
    // ResolveTheirs parses back.
    void assets() {
        for (auto& [path, a] : result.assets) {
            if (a.type != ObjectType::Texture) continue;
            const auto bt = base.assets.find(path), tt = theirs.assets.find(path);
            if (bt == base.assets.end() || tt == theirs.assets.end()) continue;
            const std::string bv = ShowAssetFlags(bt->second), o = ShowAssetFlags(a), tv = ShowAssetFlags(tt->second);
            if (o == tv || bv == tv) continue;
            if (bv == o) {
                a.smooth = tt->second.isSmooth();
                a.repeated = tt->second.isRepeated();
                if (a.texture) {
                    a.texture->setSmooth(a.smooth);
                    a.texture->setRepeated(a.repeated);
                }
            } else {
                conflict("", "", "asset " + AsUtf8(path.generic_string()), o, tv);
            }
        }
    }

    void run() {
        // Both sides are tracked against base: `result` holds ours, so renames on each side are
        // known before any object is touched.
        const SideNames ours = Track(base, result), their = Track(base, theirs);
        std::vector<std::pair<std::string, std::string>> renames; // ours name -> theirs name
        for (const auto& [name, b] : base.objects) {
            if (!b.anyUsed()) continue;
            const auto oi = ours.of.find(name), ti = their.of.find(name);
            const bool inOurs = oi != ours.of.end(), inTheirs = ti != their.of.end();
            if (!inOurs && !inTheirs) continue;
            // Ours removed the object while theirs kept it. The removal stands only if theirs kept
            // it unchanged under the base name; otherwise it conflicts.
            if (!inOurs) {
                const Obj& t = theirs.objects.at(ti->second);
                if (ti->second != name || !SameContent(b, t)) conflict(name, ti->second, "object", "removed", "changed");
                continue;
            }
            Obj& r = result.objects.at(oi->second);
            if (!inTheirs) {
                // Theirs removed the object. Ours drops it too, unless ours renamed or changed it,
                // which conflicts.
                if (oi->second != name || !SameContent(b, r)) conflict(oi->second, "", "object", "changed", "removed");
                else result.objects.erase(oi->second);
                continue;
            }
            object(oi->second, ti->second, b, r, theirs.objects.at(ti->second));
            // If both sides chose the same name, or theirs kept the base name, ours' name stands.
            // A rename by theirs alone is queued, and two different renames conflict.
            if (oi->second == ti->second || ti->second == name) continue;
            if (oi->second == name) renames.emplace_back(name, ti->second);
            else conflict(oi->second, ti->second, "name", oi->second, ti->second);
        }
        // Renames are applied after the base loop, so no name is moved while objects are still
        // looked up by name. A target name already in use becomes a "name" conflict. extract and
        // insert move the node under its new key without copying the object.
        for (const auto& [from, to] : renames) {
            if (Find(result, to)) {
                conflict(from, to, "name", from, to);
                continue;
            }
            auto node = result.objects.extract(from);
            node.key() = to;
            result.objects.insert(std::move(node));
        }
        // Only objects theirs added remain: those not used in base and not a rename of a base
        // object. A name free in the result receives theirs' copy. One already there with
        // different content conflicts, and one with equal content needs nothing.
        for (const auto& [name, t] : theirs.objects) {
            if (!t.anyUsed() || Find(base, name) || their.renamed.count(name)) continue;
            const Obj* r = Find(result, name);
            if (!r) CopyObject(result.objects[name], result, t);
            else if (!SameContent(*r, t)) conflict(name, name, "object", "added", "added differently");
        }
        assets();
    }
};

} // namespace

namespace {

// A layer table as a conflict shows it: its layers' names in drawing order.
std::string LayerSummary(const LayerTable& table) {
    // Starts from the layer count, then lists display names in byZ order, e.g. a table with no
    // layers gives "0 layers". Any other table gives the count followed by ": " and the names
    // joined by ", ".
    std::string text = std::to_string(table.byZ.size()) + " layers";
    const char* separator = ": ";
    for (const auto& [z, l] : table.byZ) {
        text += separator + table.displayName(z);
        separator = ", ";
    }
    return text;
}

} // namespace

// Merges `theirs` into `ours` in place and returns the conflicts, in the order they were found.
// Wherever a conflict is reported, ours keeps its own value until ResolveTheirs is applied.
std::vector<MergeConflict> MergeLevels(const Level& base, Level& ours, const Level& theirs) {
    Merger m{base, ours, theirs, {}};
    m.run();
    // The layer table merges whole: one side's change is taken, two different ones conflict.
    if (theirs.layers != base.layers && theirs.layers != ours.layers) {
        // Only theirs changed the table, so theirs' table is taken.
        if (ours.layers == base.layers) ours.layers = theirs.layers;
        else m.conflicts.push_back({"", "", "layers", LayerSummary(ours.layers), LayerSummary(theirs.layers), {}});
    }
    // So does each atlas's tile set.
    std::set<std::filesystem::path> atlases;
    // The union of atlas paths from all three levels, so a set that a side added or removed is
    // also visited.
    for (const Level* l : {&base, static_cast<const Level*>(&ours), &theirs})
        for (const auto& [path, set] : l->tileSets) atlases.insert(path);
    auto find = [](const Level& l, const std::filesystem::path& p) -> const TileSet* {
        const auto it = l.tileSets.find(p);
        return it == l.tileSets.end() ? nullptr : &it->second;
    };
    // Two absent sets, or the same pointer, count as equal, so an atlas missing from two levels
    // reads as unchanged between them.
    auto same = [](const TileSet* a, const TileSet* b) { return a == b || (a && b && *a == *b); };
    for (const auto& path : atlases) {
        const TileSet *b = find(base, path), *o = find(ours, path), *t = find(theirs, path);
        // If theirs is as in base or already matches ours, ours stays. If only theirs changed, its
        // set is taken, and its removal erases ours' set.
        if (same(t, b) || same(t, o)) continue;
        if (same(o, b)) {
            if (t) ours.tileSets[path] = *t;
            else ours.tileSets.erase(path);
        } else {
            m.conflicts.push_back({"", "", "tile set " + AsUtf8(path.string()), DescribeTileSet(o), DescribeTileSet(t), {}});
        }
    }
    return std::move(m.conflicts);
}

// Applies theirs' side of one conflict to `level`, choosing the action from the field text written
// when the conflict was made.
void ResolveTheirs(Level& level, const Level& theirs, const MergeConflict& c) {
    if (c.field == "layers") {
        level.layers = theirs.layers;
        return;
    }
    if (c.field.rfind("tile set ", 0) == 0) {
        // substr(9) drops the "tile set " prefix, leaving the path text that MergeLevels wrote.
        const std::filesystem::path path = c.field.substr(9);
        const auto t = theirs.tileSets.find(path);
        if (t == theirs.tileSets.end()) level.tileSets.erase(path);
        else level.tileSets[path] = t->second;
        return;
    }
    if (c.field.rfind("asset ", 0) == 0) {
        const std::filesystem::path path = c.field.substr(6);
        const auto a = level.assets.find(path);
        const auto t = theirs.assets.find(path);
        if (a == level.assets.end() || t == theirs.assets.end()) return;
        a->second.smooth = t->second.isSmooth();
        a->second.repeated = t->second.isRepeated();
        if (a->second.texture) {
            a->second.texture->setSmooth(a->second.smooth);
            a->second.texture->setRepeated(a->second.repeated);
        }
        return;
    }
    // t is null when the conflict names no theirs object, or when theirs no longer uses that name.
    const Obj* t = c.theirsName.empty() ? nullptr : Find(theirs, c.theirsName);
    const auto it = level.objects.find(c.object);
    // For "object" and "kind", theirs' removal erases ours' object; otherwise theirs' object is
    // copied in under theirs' name.
    if (c.field == "object" || c.field == "kind") {
        if (!t) {
            if (it != level.objects.end()) level.objects.erase(it);
        } else {
            CopyObject(level.objects[c.theirsName], level, *t);
        }
        return;
    }
    if (it == level.objects.end() || !t) return;
    Obj& r = it->second;
    if (c.field == "name") {
        // A name already in use by another object is left as it is.
        if (Find(level, c.theirsName)) return;
        auto node = level.objects.extract(it);
        node.key() = c.theirsName;
        level.objects.insert(std::move(node));
        return;
    }
    // Writes the rectangle's single "after" value into every cell of the rectangle that r's map
    // has.
    if (c.field == "cells") {
        if (!r.tileMap) return;
        for (unsigned x = c.cells.x; x < c.cells.x + c.cells.width; ++x)
            for (unsigned y = c.cells.y; y < c.cells.y + c.cells.height; ++y)
                if (CellAt(*r.tileMap, x, y) != c_noCell) SetCell(*r.tileMap, x, y, c.cells.after);
        return;
    }
    if (c.field.rfind("property ", 0) == 0) {
        // substr(9) drops "property ", leaving the property name used for the lookups below.
        const std::string name = c.field.substr(9);
        if (const CustomProperty* p = t->findProperty(name)) r.setProperty(*p);
        else r.removeProperty(name);
        return;
    }
    // Falls back to the first listed field with this name that applies to both objects and copies
    // theirs' value.
    for (const ObjectField& f : ObjectFields())
        if (f.name == c.field && f.applies(r) && f.applies(*t)) {
            f.copy(r, level, *t);
            return;
        }
}

namespace {
// Empty values are shown as "(none)", so an empty side is still visible in the text.
std::string Shown(const std::string& v) { return v.empty() ? "(none)" : v; }
} // namespace

// Writes one line per conflict. A "cells" conflict shows its rectangle's origin, size and cell
// count, with "cell" for exactly one and "cells" otherwise, in place of the field name.
std::string ConflictText(const std::vector<MergeConflict>& conflicts) {
    std::string out;
    for (const MergeConflict& c : conflicts) {
        out += "conflict: ";
        if (!c.object.empty()) out += "\"" + AsUtf8(c.object) + "\" ";
        if (c.field == "cells") {
            const CellRect& r = c.cells;
            out += "cells (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.width) + " x " +
                   std::to_string(r.height) + ", " + std::to_string(r.count()) + (r.count() == 1 ? " cell" : " cells");
        } else {
            out += c.field;
        }
        out += ": ours " + Shown(c.ours) + "; theirs " + Shown(c.theirs) + "\n";
    }
    return out;
}

// Builds a JSON array with one object per conflict, with every text value passed through
// JsonQuote. "cells" conflicts also carry the rectangle and both packed cell values as numbers.
std::string ConflictJson(const std::vector<MergeConflict>& conflicts) {
    std::string out = "[";
    for (std::size_t i = 0; i < conflicts.size(); ++i) {
        const MergeConflict& c = conflicts[i];
        if (i) out += ",";
        out += "{\"object\":" + JsonQuote(c.object) + ",\"theirs_name\":" + JsonQuote(c.theirsName) +
               ",\"field\":" + JsonQuote(c.field) + ",\"ours\":" + JsonQuote(c.ours) + ",\"theirs\":" + JsonQuote(c.theirs);
        if (c.field == "cells") {
            const CellRect& r = c.cells;
            out += ",\"x\":" + std::to_string(r.x) + ",\"y\":" + std::to_string(r.y) + ",\"width\":" + std::to_string(r.width) +
                   ",\"height\":" + std::to_string(r.height) + ",\"ours_cell\":" + std::to_string(r.before) +
                   ",\"theirs_cell\":" + std::to_string(r.after);
        }
        out += "}";
    }
    return out + "]";
}

} // namespace rux
