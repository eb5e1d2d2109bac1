#pragma once
// What the compare window shows, without the window: the differences between the open level
// and another version of it, or the conflicts a merge left, each a row that names the object it
// concerns and the place it takes in the level. Conflicts are resolved as ours or theirs, each
// resolution one undo step; undo and redo open and close them again.
#include "app/compare/ConflictFile.hpp"
#include "level/LevelMerge.hpp"

#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rux {

class Scene;

struct CompareRow {
    enum class Kind { Asset, Added, Removed, Renamed, Moved, Changed, Field, Cells, Conflict };
    Kind kind = Kind::Changed;
    int depth = 0;         // 0 for an object, 1 for its fields and cells
    std::string text;      // the line shown
    std::string object;    // the scene object to select ("" when the scene has none)
    bool placed = false;   // whether `quad` holds its place
    std::array<sf::Vector2f, 4> quad{}; // its outline in the level, corner after corner
    std::size_t conflict = 0; // for Conflict, its index in conflicts()
};

class CompareModel {
public:
    explicit CompareModel(Scene& scene);
    ~CompareModel();
    CompareModel(const CompareModel&) = delete;
    CompareModel& operator=(const CompareModel&) = delete;

    // The differences from the level in `file` (another version of the open one, its assets
    // found in the open project) to the scene. False with the reason when it cannot be read.
    bool CompareWith(const std::filesystem::path& file, std::string& error);
    // The conflicts a merge listed in `sideFile` beside the open level `levelFile`; the side
    // file goes when none is left, and comes back if undo opens one again.
    bool OpenConflicts(const std::filesystem::path& sideFile, const std::filesystem::path& levelFile, std::string& error);
    // Merges into the scene, as one undo step, what `theirsFile` changed since `baseFile`; the
    // conflicts keep the scene's side and are listed to resolve.
    bool MergeWith(const std::filesystem::path& baseFile, const std::filesystem::path& theirsFile, std::string& error);
    void Close();

    bool open() const { return mode != Mode::Closed; }
    bool merging() const { return mode == Mode::Conflicts; }
    // The file compared with, or the level the conflicts belong to.
    const std::filesystem::path& file() const { return source; }
    const std::vector<CompareRow>& rows() const { return list; }
    const std::vector<MergeConflict>& conflicts() const { return side.conflicts; }

    // Takes our or their side of conflict `index` as one undo step; false when it is resolved.
    bool Resolve(std::size_t index, bool theirs);
    bool resolved(std::size_t index) const;
    // The number of conflicts not resolved.
    std::size_t left() const;
    // Follows the scene's history: after undo, redo or other edits the rows are made again and
    // the conflicts whose resolution was taken back are open again. True when anything changed.
    bool Follow();
    // Makes the rows again from the scene as it is.
    void Refresh();

private:
    enum class Mode { Closed, Diff, Conflicts };
    struct Resolution {
        std::uint16_t marker = 0; // the history's toggle that marks it; 0 when never resolved
        bool inHistory = false;   // on the undo list (resolved), not on the redo list (open)
    };
    void DiffRows();
    void ConflictRows();
    void KeepSideFile();
    std::uint64_t HistorySignature() const;

    Scene& scene;
    Mode mode = Mode::Closed;
    std::filesystem::path source, sidePath;
    std::unique_ptr<Level> other; // the version compared with, or theirs
    ConflictFile side;
    std::vector<Resolution> resolutions;
    std::vector<CompareRow> list;
    std::uint64_t seen = 0;
    bool sideWritten = true;
    static std::uint16_t nextMarker;
};

// The history toggles that mark resolutions use ids from here up.
inline constexpr std::uint16_t c_resolutionMarkers = 0x8000;

} // namespace rux
