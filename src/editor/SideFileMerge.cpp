/*
 * Parses three side-file images into records keyed by object name, each a list of fields holding
 * their stored bytes and readable text. It then merges them name by name and writes the merged
 * image. A name missing from ours or theirs merges as a whole record, while a name on both sides
 * merges field by field against base. Conflicts carry the readable values and keep ours. The
 * output lists records in name order after the version tag and a count.
 */
#include "editor/SideFileMerge.hpp"
#include "editor/SideFile.hpp"
#include "level/Binary.hpp"
#include <map>
#include <set>

namespace rux {
namespace {

// One record: its fields in file order, each as its stored bytes and as people read it.
struct Field {
    std::string name, bytes, shown;
};
using Record = std::vector<Field>;

// When a name appears twice, the last record read is kept.
struct SideImage {
    std::uint32_t objectCount = 0;
    std::map<std::string, Record> records;
};

bool Parse(std::string_view bytes, SideImage& image, std::string& error) {
    ByteReader in(bytes);
    if (in.str() != c_sideFileVersion || !in.ok()) {
        error = "not a side file (unknown version tag)";
        return false;
    }
    image.objectCount = in.u32();
    // The loop also ends when no bytes remain, so a count higher than the number of records
    // present is accepted.
    for (std::uint32_t n = 0; n < image.objectCount && in.ok() && in.remaining() > 0; ++n) {
        const std::string name(in.str());
        Record r;
        auto take = [&](const std::string& field, std::size_t from, std::string shown) {
            // Each field's bytes are the input between the offsets before and after reading it, so
            // unchanged fields are written back byte for byte.
            r.push_back({field, std::string(bytes.substr(from, in.offset() - from)), std::move(shown)});
        };
        auto flag = [&](const std::string& field) {
            const std::size_t from = in.offset();
            const unsigned v = in.u8();
            take(field, from, v ? "yes" : "no");
        };
        flag("continuous emission");
        flag("both colours");
        std::size_t from = in.offset();
        take("emit duration", from, std::to_string(in.i64()) + " us");
        flag("secondary colours");
        from = in.offset();
        take("event flags", from, std::to_string(in.u8()));
        for (int i = 1; i <= 3; ++i) {
            const std::string slot = "event " + std::to_string(i) + " ";
            from = in.offset();
            std::string target = "(none)";
            // A target string follows only when this byte is 1.
            if (in.u8() == 1) target = "\"" + std::string(in.str()) + "\"";
            take(slot + "target", from, target);
            flag(slot + "inherits position");
            flag(slot + "inherits colour");
            flag(slot + "inherits lifetime");
        }
        // A record cut off mid-read is not stored; the failure is reported below.
        if (!in.ok()) break;
        image.records[name] = std::move(r);
    }
    if (!in.ok()) {
        error = "damaged side file: " + in.error();
        return false;
    }
    return true;
}

std::string Shown(const Record& r) { return r.empty() ? "" : "particle settings"; }

} // namespace

bool MergeSideFiles(std::string_view base, std::string_view ours, std::string_view theirs, std::string& out,
                    std::vector<MergeConflict>& conflicts, std::string& error) {
    SideImage b, o, t;
    if (!Parse(base, b, error)) return error = "base: " + error, false;
    if (!Parse(ours, o, error)) return error = "ours: " + error, false;
    if (!Parse(theirs, t, error)) return error = "theirs: " + error, false;
    std::set<std::string> names;
    for (const SideImage* image : {&b, &o, &t})
        for (const auto& [name, r] : image->records) names.insert(name);
    std::map<std::string, Record> merged;
    for (const std::string& name : names) {
        const auto bi = b.records.find(name), oi = o.records.find(name), ti = t.records.find(name);
        const Record none;
        const Record& br = bi != b.records.end() ? bi->second : none;
        const Record& orr = oi != o.records.end() ? oi->second : none;
        const Record& tr = ti != t.records.end() ? ti->second : none;
        if (orr.empty() || tr.empty()) {
            // Present on one side only (or neither): whole records, as objects merge.
            auto same = [](const Record& x, const Record& y) {
                if (x.size() != y.size()) return false;
                for (std::size_t i = 0; i < x.size(); ++i)
                    if (x[i].bytes != y[i].bytes) return false;
                return true;
            };
            const bool oursSame = same(orr, br), theirsSame = same(tr, br);
            // If ours is unchanged from base, theirs is taken, even a removal; otherwise ours is
            // kept. For example, when base has the record, ours removed it and theirs left it
            // alone, pick is ours' empty record and the name is dropped. A conflict needs both
            // sides to change it differently.
            const Record& pick = oursSame ? tr : orr;
            if (!oursSame && !theirsSame && !same(orr, tr))
                conflicts.push_back({name, name, "side record", orr.empty() ? "removed" : Shown(orr),
                                     tr.empty() ? "removed" : Shown(tr), {}});
            if (!pick.empty()) merged[name] = pick;
            continue;
        }
        Record r = orr;
        // Only fields both sides have are compared, and fields past theirs' length stay as in
        // ours. Equal values, or theirs matching base, keep ours; ours matching base takes theirs;
        // anything else is a conflict that keeps ours.
        for (std::size_t i = 0; i < r.size() && i < tr.size(); ++i) {
            const std::string* bv = i < br.size() ? &br[i].bytes : nullptr;
            if (r[i].bytes == tr[i].bytes || (bv && *bv == tr[i].bytes)) continue;
            if (bv && *bv == r[i].bytes) r[i] = tr[i];
            else conflicts.push_back({name, name, r[i].name, r[i].shown, tr[i].shown, {}});
        }
        merged[name] = std::move(r);
    }
    out.clear();
    PutStr(out, c_sideFileVersion);
    // The count written is the larger of ours' count and the number of merged records.
    PutU32(out, std::max<std::uint32_t>(o.objectCount, static_cast<std::uint32_t>(merged.size())));
    for (const auto& [name, r] : merged) {
        PutStr(out, name);
        for (const Field& f : r) out += f.bytes;
    }
    return true;
}

} // namespace rux
