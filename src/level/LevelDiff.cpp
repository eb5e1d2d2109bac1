/*
 * Computes what differs between two loaded levels and renders the result as a text report or a
 * JSON document. DiffLevels compares groups and z layers, tile sets, assets and objects in turn.
 * For an object present in both levels it collects field and property changes through DiffFields,
 * and for tile maps it turns per-cell differences from CellEdits into rectangles with CellRects.
 * Objects found only in the first level are matched by SameContent against objects found only in
 * the second, and each match is reported as a rename. DiffText and DiffJson only read the finished
 * LevelDiff.
 */
#include "level/LevelDiff.hpp"
#include "level/TextCodec.hpp"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

namespace rux {
namespace {

const char* AssetKindName(ObjectType t) {
    switch (t) {
    case ObjectType::Texture: return "texture";
    case ObjectType::Font: return "font";
    case ObjectType::FragmentShader: return "fragment shader";
    case ObjectType::VertexShader: return "vertex shader";
    default: return "asset";
    }
}

std::string AssetSettings(const Level::AssetObject& a) {
    const std::string flags = ShowAssetFlags(a);
    return std::string(AssetKindName(a.type)) + (flags.empty() ? "" : ", " + flags);
}

// False whenever either map lacks column x, so the caller falls back to a cell-by-cell comparison
// instead of treating the column as equal.
bool SameColumn(const TileMap& a, const TileMap& b, unsigned x) {
    if (x >= a.tiles.size() || x >= b.tiles.size() || x >= a.cellFlags.size() || x >= b.cellFlags.size()) return false;
    return a.tiles[x] == b.tiles[x] && a.cellFlags[x] == b.cellFlags[x];
}

bool SameColumnShape(const TileMap& a, const TileMap& b, unsigned x) {
    const std::size_t h = a.count.y;
    return x < a.tiles.size() && x < b.tiles.size() && x < a.cellFlags.size() && x < b.cellFlags.size() &&
           a.tiles[x].size() == h && b.tiles[x].size() == h && a.cellFlags[x].size() == h && b.cellFlags[x].size() == h;
}

} // namespace

// A run is a vertical strip of consecutive rows in one column, all with the same before and after
// values. `previous` holds the prior column's runs keyed by first row, last row and values. A run
// whose key matches one in the column directly to its left widens that rectangle instead of
// starting a new one. Example: edits (3,5),(3,6),(4,5),(4,6), all 0 -> 7: column 3 creates {x 3, y
// 5, 1 x 2}, and column 4 finds key (5,6,0,7) and widens it to 2 x 2.
std::vector<CellRect> CellRects(const std::vector<CellEdit>& edits) {
    using Key = std::tuple<unsigned, unsigned, CellValue, CellValue>; // first row, last row, values
    std::vector<CellRect> rects;
    std::map<Key, std::size_t> previous, current;
    unsigned column = 0;
    bool any = false;
    for (std::size_t i = 0; i < edits.size();) {
        const CellEdit& e = edits[i];
        if (!any || e.x != column) {
            previous.swap(current);
            current.clear();
            // A skipped column breaks adjacency, so no run of the new column may join a rectangle
            // that ended before the gap.
            if (any && e.x != column + 1) previous.clear();
            column = e.x;
            any = true;
        }
        // One run: consecutive rows of this column with the same change.
        std::size_t j = i + 1;
        // This depends on the edits being sorted by x and then y; a gap in rows or any change in
        // values ends the run.
        while (j < edits.size() && edits[j].x == e.x && edits[j].y == edits[j - 1].y + 1 &&
               edits[j].before == e.before && edits[j].after == e.after)
            ++j;
        const unsigned last = edits[j - 1].y;
        const Key key{e.y, last, e.before, e.after};
        const auto it = previous.find(key);
        if (it != previous.end()) {
            rects[it->second].width += 1;
            current[key] = it->second;
            previous.erase(it);
        } else {
            rects.push_back(CellRect{e.x, e.y, 1, last - e.y + 1, e.before, e.after});
            current[key] = rects.size() - 1;
        }
        i = j;
    }
    // Rectangles are built column by column, but they are reported top row first and then left to
    // right.
    std::sort(rects.begin(), rects.end(), [](const CellRect& a, const CellRect& b) {
        return std::tie(a.y, a.x) < std::tie(b.y, b.x);
    });
    return rects;
}

std::vector<CellEdit> CellEdits(const TileMap& a, const TileMap& b) {
    std::vector<CellEdit> edits;
    // The larger size on each axis is used, so cells that exist in only one map are still visited.
    const unsigned w = std::max(a.count.x, b.count.x), h = std::max(a.count.y, b.count.y);
    const bool sameHeight = a.count.y == b.count.y;
    for (unsigned x = 0; x < w; ++x) {
        // This fast path skips columns that are identical in both maps.
        if (sameHeight && x < a.count.x && x < b.count.x && SameColumn(a, b, x)) continue;
        if (sameHeight && x < a.count.x && x < b.count.x && SameColumnShape(a, b, x)) {
            const auto &ai = a.tiles[x], &bi = b.tiles[x];
            const auto &af = a.cellFlags[x], &bf = b.cellFlags[x];
            for (unsigned y = 0; y < h; ++y)
                if (ai[y] != bi[y] || af[y] != bf[y])
                    edits.push_back(CellEdit{x, y, CellValue(ai[y]) | (CellValue(af[y] & TileMap::c_cellFlagMask) << 16),
                                             CellValue(bi[y]) | (CellValue(bf[y] & TileMap::c_cellFlagMask) << 16)});
            continue;
        }
        // The slow path covers maps of different sizes or columns of unexpected length; CellAt
        // supplies each value, including cells outside one map.
        for (unsigned y = 0; y < h; ++y) {
            const CellValue before = CellAt(a, x, y), after = CellAt(b, x, y);
            if (before != after) edits.push_back(CellEdit{x, y, before, after});
        }
    }
    return edits;
}

std::vector<FieldChange> DiffFields(const Level::Object& a, const Level::Object& b) {
    std::vector<FieldChange> changes;
    for (const ObjectField& f : ObjectFields()) {
        const bool inA = f.applies(a), inB = f.applies(b);
        if (!inA && !inB) continue;
        // A field that applies to only one of the objects shows as empty on the other side.
        std::string before = inA ? f.show(a) : "", after = inB ? f.show(b) : "";
        if (before != after) changes.push_back(FieldChange{f.name, std::move(before), std::move(after)});
    }
    for (const CustomProperty& p : a.properties) {
        const CustomProperty* q = b.findProperty(p.name);
        if (!q || !p.sameValue(*q)) changes.push_back(FieldChange{"property " + AsUtf8(p.name), ShowProperty(&p), ShowProperty(q)});
    }
    // Properties changed or removed were handled in the loop above; this loop adds only those new
    // in `b`, with an empty before value.
    for (const CustomProperty& q : b.properties)
        if (!a.findProperty(q.name)) changes.push_back(FieldChange{"property " + AsUtf8(q.name), "", ShowProperty(&q)});
    return changes;
}

namespace {

std::string LayerState(const LayerTable& table, const LayerSettings* l) {
    if (!l) return "";
    const std::string notes = DescribeLayer(table, *l);
    return "\"" + AsUtf8(l->name) + "\"" + (notes.empty() ? "" : " (" + notes + ")");
}

void DiffLayers(const LayerTable& a, const LayerTable& b, std::vector<FieldChange>& out) {
    // Groups are matched by index, so a group present on one side only is listed with an empty
    // state for the missing side.
    for (std::size_t g = 0; g < std::max(a.groups.size(), b.groups.size()); ++g) {
        const LayerSettings* x = g < a.groups.size() ? &a.groups[g] : nullptr;
        const LayerSettings* y = g < b.groups.size() ? &b.groups[g] : nullptr;
        if (!x || !y || *x != *y) out.push_back({"group " + std::to_string(g), LayerState(a, x), LayerState(b, y)});
    }
    // Walking every possible int8 z value both finds layers missing from either table and lists
    // them in z order.
    for (int z = -128; z <= 127; ++z) {
        const auto x = a.byZ.find(static_cast<std::int8_t>(z)), y = b.byZ.find(static_cast<std::int8_t>(z));
        const LayerSettings* p = x != a.byZ.end() ? &x->second : nullptr;
        const LayerSettings* q = y != b.byZ.end() ? &y->second : nullptr;
        if ((p || q) && (!p || !q || *p != *q)) out.push_back({"layer " + std::to_string(z), LayerState(a, p), LayerState(b, q)});
    }
    if (a.parallaxOrigin != b.parallaxOrigin) {
        auto pair = [](sf::Vector2f v) { return std::to_string(v.x) + ", " + std::to_string(v.y); };
        out.push_back({"parallax origin", pair(a.parallaxOrigin), pair(b.parallaxOrigin)});
    }
}

} // namespace

LevelDiff DiffLevels(const Level& a, const Level& b) {
    LevelDiff diff;
    DiffLayers(a.layers, b.layers, diff.layers);
    // Tile sets change as a whole, listed beside the layers.
    std::set<std::filesystem::path> atlases;
    for (const Level* l : {&a, &b})
        for (const auto& [path, set] : l->tileSets) atlases.insert(path);
    for (const auto& path : atlases) {
        const auto x = a.tileSets.find(path), y = b.tileSets.find(path);
        const TileSet* p = x == a.tileSets.end() ? nullptr : &x->second;
        const TileSet* q = y == b.tileSets.end() ? nullptr : &y->second;
        if (!p || !q || *p != *q)
            diff.layers.push_back({"tile set " + AsUtf8(path.string()), DescribeTileSet(p), DescribeTileSet(q)});
    }
    // Assets are compared through their settings text (kind plus flags), so a change to either the
    // kind or any shown flag counts as Changed.
    for (const auto& [path, asset] : a.assets) {
        const auto it = b.assets.find(path);
        const std::string name = AsUtf8(path.generic_string());
        if (it == b.assets.end())
            diff.assets.push_back({AssetDiff::Change::Removed, name, AssetKindName(asset.type), AssetSettings(asset), ""});
        else if (AssetSettings(asset) != AssetSettings(it->second))
            diff.assets.push_back({AssetDiff::Change::Changed, name, AssetKindName(asset.type), AssetSettings(asset), AssetSettings(it->second)});
    }
    for (const auto& [path, asset] : b.assets)
        if (!a.assets.count(path))
            diff.assets.push_back({AssetDiff::Change::Added, AsUtf8(path.generic_string()), AssetKindName(asset.type), "", AssetSettings(asset)});

    // These point into the map keys of `a` and `b`, which outlive this function's use of them.
    std::vector<const std::string*> removed, added;
    for (const auto& [name, o] : a.objects) {
        // Objects for which anyUsed is false are treated as absent on both sides, so they are
        // never reported as changed, added or removed.
        if (!o.anyUsed()) continue;
        const auto it = b.objects.find(name);
        if (it == b.objects.end() || !it->second.anyUsed()) {
            removed.push_back(&name);
            continue;
        }
        ObjectDiff d;
        d.name = name;
        d.kind = ObjectKindName(it->second);
        d.fields = DiffFields(o, it->second);
        if (o.tileMap && it->second.tileMap) {
            d.cells = CellRects(CellEdits(*o.tileMap, *it->second.tileMap));
            for (const CellRect& r : d.cells) d.changedCells += r.count();
        }
        // An object in both levels is recorded only when some field, property or cell differs.
        if (!d.fields.empty() || !d.cells.empty()) diff.objects.push_back(std::move(d));
    }
    for (const auto& [name, o] : b.objects) {
        const auto it = a.objects.find(name);
        if (o.anyUsed() && (it == a.objects.end() || !it->second.anyUsed())) added.push_back(&name);
    }
    // Marks added objects already claimed as rename targets, so each added object pairs with at
    // most one removed object, taken greedily in the order of `removed`.
    std::vector<bool> taken(added.size(), false);
    for (const std::string* name : removed) {
        const Level::Object& o = a.objects.at(*name);
        ObjectDiff d;
        d.change = ObjectDiff::Change::Removed;
        d.name = *name;
        d.kind = ObjectKindName(o);
        for (std::size_t i = 0; i < added.size(); ++i)
            if (!taken[i] && SameContent(o, b.objects.at(*added[i]))) {
                taken[i] = true;
                d.change = ObjectDiff::Change::Renamed;
                d.newName = *added[i];
                break;
            }
        diff.objects.push_back(std::move(d));
    }
    for (std::size_t i = 0; i < added.size(); ++i) {
        if (taken[i]) continue;
        ObjectDiff d;
        d.change = ObjectDiff::Change::Added;
        d.name = *added[i];
        d.kind = ObjectKindName(b.objects.at(*added[i]));
        diff.objects.push_back(std::move(d));
    }
    // Sorting by `name` places renames under their old name and added objects under their new
    // name; the stable sort keeps the insertion order among equal names.
    std::stable_sort(diff.objects.begin(), diff.objects.end(),
                     [](const ObjectDiff& x, const ObjectDiff& y) { return x.name < y.name; });
    return diff;
}

namespace {

std::string Quoted(const std::string& name) { return "\"" + AsUtf8(name) + "\""; }
// An empty value, meaning the item is absent on that side, is printed as "(none)".
std::string Shown(const std::string& value) { return value.empty() ? "(none)" : value; }

std::string RectText(const CellRect& r) {
    return "cells (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + ", " + std::to_string(r.count()) + (r.count() == 1 ? " cell: " : " cells: ") +
           ShowCell(r.before) + " -> " + ShowCell(r.after);
}

} // namespace

// Lines come in a fixed order: assets, then objects, then layer, group and tile-set changes.
// Example: a tile map with 150 rectangles and the default maxRects of 100 prints 100 rectangle
// lines followed by "... and 50 more rectangles".
std::string DiffText(const LevelDiff& diff, std::size_t maxRects) {
    std::string out;
    for (const AssetDiff& d : diff.assets) {
        switch (d.change) {
        case AssetDiff::Change::Added: out += "asset added: " + d.path + " (" + d.after + ")\n"; break;
        case AssetDiff::Change::Removed: out += "asset removed: " + d.path + " (" + d.before + ")\n"; break;
        case AssetDiff::Change::Changed: out += "asset changed: " + d.path + ": " + d.before + " -> " + d.after + "\n"; break;
        }
    }
    for (const ObjectDiff& d : diff.objects) {
        switch (d.change) {
        case ObjectDiff::Change::Added: out += "object added: " + Quoted(d.name) + " (" + d.kind + ")\n"; continue;
        case ObjectDiff::Change::Removed: out += "object removed: " + Quoted(d.name) + " (" + d.kind + ")\n"; continue;
        case ObjectDiff::Change::Renamed:
            out += "object renamed: " + Quoted(d.name) + " -> " + Quoted(d.newName) + " (" + d.kind + ")\n";
            continue;
        case ObjectDiff::Change::Changed: break;
        }
        out += "object changed: " + Quoted(d.name) + " (" + d.kind + ")\n";
        for (const FieldChange& f : d.fields) out += "  " + f.field + ": " + Shown(f.before) + " -> " + Shown(f.after) + "\n";
        if (d.cells.empty()) continue;
        out += "  " + std::to_string(d.changedCells) + " cells changed in " + std::to_string(d.cells.size()) +
               (d.cells.size() == 1 ? " rectangle\n" : " rectangles\n");
        const std::size_t shown = std::min(maxRects, d.cells.size());
        for (std::size_t i = 0; i < shown; ++i) out += "    " + RectText(d.cells[i]) + "\n";
        // The changed-cell total printed above still counts every rectangle, including the ones
        // not listed.
        if (shown < d.cells.size()) out += "    ... and " + std::to_string(d.cells.size() - shown) + " more rectangles\n";
    }
    for (const FieldChange& f : diff.layers) out += f.field + " changed: " + Shown(f.before) + " -> " + Shown(f.after) + "\n";
    return out;
}

std::string JsonQuote(std::string_view text) {
    const std::string utf8 = AsUtf8(text);
    std::string out = "\"";
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            // The comparison is made as unsigned char so that bytes of 0x80 and above are not
            // taken as negative and escaped.
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

namespace {

const char* ChangeName(ObjectDiff::Change c) {
    switch (c) {
    case ObjectDiff::Change::Added: return "added";
    case ObjectDiff::Change::Removed: return "removed";
    case ObjectDiff::Change::Renamed: return "renamed";
    default: return "changed";
    }
}

const char* ChangeName(AssetDiff::Change c) {
    switch (c) {
    case AssetDiff::Change::Added: return "added";
    case AssetDiff::Change::Removed: return "removed";
    default: return "changed";
    }
}

std::string FieldJson(const FieldChange& f) {
    return "{\"field\":" + JsonQuote(f.field) + ",\"before\":" + JsonQuote(f.before) + ",\"after\":" + JsonQuote(f.after) + "}";
}

} // namespace

// Builds the document by string concatenation. "equal" mirrors diff.empty(), "new_name" appears
// only on renames, and "fields", "changed_cells" and "cells" appear only on changed objects, with
// every rectangle included whatever its number.
std::string DiffJson(const LevelDiff& diff) {
    std::string out = "{\"equal\":";
    // An empty diff still produces empty "assets" and "objects" arrays, so readers can rely on
    // both keys being present.
    out += diff.empty() ? "true" : "false";
    out += ",\"assets\":[";
    for (std::size_t i = 0; i < diff.assets.size(); ++i) {
        const AssetDiff& d = diff.assets[i];
        if (i) out += ",";
        out += "{\"change\":\"" + std::string(ChangeName(d.change)) + "\",\"path\":" + JsonQuote(d.path) +
               ",\"kind\":" + JsonQuote(d.kind) + ",\"before\":" + JsonQuote(d.before) + ",\"after\":" + JsonQuote(d.after) + "}";
    }
    out += "],\"objects\":[";
    for (std::size_t i = 0; i < diff.objects.size(); ++i) {
        const ObjectDiff& d = diff.objects[i];
        if (i) out += ",";
        out += "{\"change\":\"" + std::string(ChangeName(d.change)) + "\",\"name\":" + JsonQuote(d.name) +
               ",\"kind\":" + JsonQuote(d.kind);
        if (d.change == ObjectDiff::Change::Renamed) out += ",\"new_name\":" + JsonQuote(d.newName);
        if (d.change == ObjectDiff::Change::Changed) {
            out += ",\"fields\":[";
            for (std::size_t k = 0; k < d.fields.size(); ++k) {
                if (k) out += ",";
                out += FieldJson(d.fields[k]);
            }
            out += "],\"changed_cells\":" + std::to_string(d.changedCells) + ",\"cells\":[";
            for (std::size_t k = 0; k < d.cells.size(); ++k) {
                const CellRect& r = d.cells[k];
                if (k) out += ",";
                out += "{\"x\":" + std::to_string(r.x) + ",\"y\":" + std::to_string(r.y) + ",\"width\":" + std::to_string(r.width) +
                       ",\"height\":" + std::to_string(r.height) + ",\"count\":" + std::to_string(r.count()) +
                       ",\"before\":" + JsonQuote(ShowCell(r.before)) + ",\"after\":" + JsonQuote(ShowCell(r.after)) + "}";
            }
            out += "]";
        }
        out += "}";
    }
    out += "]";
    // Only levels whose layers differ have the member, so other reports read as before.
    if (!diff.layers.empty()) {
        out += ",\"layers\":[";
        // The first element gets no leading comma, as in the asset and object loops above.
        for (std::size_t i = 0; i < diff.layers.size(); ++i) out += (i ? "," : "") + FieldJson(diff.layers[i]);
        out += "]";
    }
    out += "}\n";
    return out;
}

} // namespace rux
