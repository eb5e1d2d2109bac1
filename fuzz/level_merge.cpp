// Three-way merges and diffs of whatever three level files (or side files) git may hand over.
// The input is two 4-byte lengths, then base, ours and theirs. When all three load, the diff
// must print, and the merge must give a level that saves and loads again, saving to the same
// bytes from the second save on. A side-file merge that succeeds must give a side file that
// merges with itself.
#include "editor/SideFileMerge.hpp"
#include "level/LevelLoadOptions.hpp"
#include "level/LevelMerge.hpp"

#include <RUX.hpp>
#include <SFML/System/Err.hpp>
#include <SFML/System/MemoryInputStream.hpp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

bool Load(std::string_view bytes, rux::Level& level) {
    sf::MemoryInputStream in;
    in.open(bytes.data(), bytes.size());
    if (!level.loadFromStream(in, "/nonexistent-rux-fuzz/level")) return false;
    std::size_t records = 0;
    return rux::CountObjectRecords(bytes, records) && records == level.objects.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool init = [] {
        rux::Graphics::setHeadless(true);
        rux::SetAssetFilesChecked(false);
        static std::stringstream sink;
        sf::err().rdbuf(sink.rdbuf());
        return true;
    }();
    (void)init;
    if (size < 8) return 0;
    std::uint32_t a = 0, b = 0;
    std::memcpy(&a, data, 4);
    std::memcpy(&b, data + 4, 4);
    const std::string_view all(reinterpret_cast<const char*>(data) + 8, size - 8);
    if (a > all.size() || b > all.size() - a) return 0;
    const std::string_view base = all.substr(0, a), ours = all.substr(a, b), theirs = all.substr(a + b);

    std::string side;
    std::vector<rux::MergeConflict> sideConflicts;
    std::string error;
    if (rux::MergeSideFiles(base, ours, theirs, side, sideConflicts, error)) {
        std::string again;
        std::vector<rux::MergeConflict> none;
        if (!rux::MergeSideFiles(side, side, side, again, none, error) || again != side || !none.empty()) std::abort();
    }

    rux::Level lb, lo, lt;
    if (!Load(base, lb) || !Load(ours, lo) || !Load(theirs, lt)) return 0;
    const rux::LevelDiff diff = rux::DiffLevels(lb, lt);
    if (rux::DiffText(diff).empty() != diff.empty() || rux::DiffJson(diff).empty()) std::abort();
    const std::vector<rux::MergeConflict> conflicts = rux::MergeLevels(lb, lo, lt);
    rux::ConflictText(conflicts);
    rux::ConflictJson(conflicts);
    std::string merged;
    lo.saveToMemory(merged);
    // As for any level, the first save may still normalise a value read (an angle of 360 reads
    // back as 0); from the second on, saving and loading must be stable.
    auto reload = [](const std::string& bytes) {
        rux::Level again;
        if (!Load(bytes, again)) std::abort();
        std::string out;
        again.saveToMemory(out);
        return out;
    };
    const std::string resaved = reload(merged), third = reload(resaved);
    if (third != resaved) std::abort();
    return 0;
}
