#pragma once
// The commands of rux-level. Each returns the process exit status: 0 on success, 1 when a file
// cannot be read or written (after one line on stderr naming the file and the fault).
#include <cstdint>
#include <string>
#include <vector>

#include <SFML/Graphics/Image.hpp>

namespace rux { class Level; }

#include <sstream>
#include <streambuf>

namespace ruxlevel {

// One line on stderr naming the file and the fault; returns 1, the failure status.
int Fail(const std::string& file, const std::string& what);

// Collects what the graphics library writes to its error stream while alive, out of the
// tool's own output.
class ErrCapture {
public:
    ErrCapture();
    ~ErrCapture();
    ErrCapture(const ErrCapture&) = delete;
    ErrCapture& operator=(const ErrCapture&) = delete;
    std::string text() const { return m_text.str(); }

private:
    std::stringstream m_text;
    std::streambuf* m_old;
};

int Info(const std::string& level);
int Json(const std::string& level, const std::string& out);
int Resave(const std::string& in, const std::string& out);
struct RenderOptions {
    unsigned width = 0, height = 0; // 0: the default for the camera
    std::string camera;             // empty: the main camera
    // Layers picked as tmxrasterizer picks them: by a layer's own name, groups never named.
    std::vector<std::string> hideLayers; // layers left out
    std::vector<std::string> showLayers; // when any, only these layers
    bool ignoreVisibility = false;       // hidden layers and groups are drawn too
    std::uint64_t advanceAnimations = 0; // milliseconds the tile animations have run
};
// Sets the animation clock and the visibility of every layer the level draws as the options ask.
void ApplyRenderOptions(rux::Level& level, const RenderOptions& options);
// Writes a picture drawn onto a transparent target as OUT (its colours unmultiplied by their
// alpha), replaced in one step; false after a line on stderr.
bool SaveImage(sf::Image image, const std::string& out);
// Draws through a camera into an image; needs an X display for OpenGL.
int Render(const std::string& in, const std::string& out, const RenderOptions& options);
// Runs the script's main once against the level (assets from its project folder) and writes
// the result; any error or message of the script fails and writes nothing. Needs no display.
int Script(const std::string& in, const std::string& script, const std::string& out, double seconds);

// The levels of project L/N, one line each: name, x, y, width, height, then "side:name" for
// each neighbour, tab separated. Exit 1 (after lines naming them) when world entries are bad.
int InfoLevels(const std::string& project);
// Draws the whole world (`level` empty: the bounding box of its levels) or one level over its
// bounds, 1:1 and transparent where no level is; needs an X display.
int RenderWorld(const std::string& project, const std::string& level, const std::string& out,
                const RenderOptions& options);
// The opaque area of each cell of an atlas picture as polygons, as JSON on stdout. Needs no display.
int Trace(const std::string& atlas, unsigned cellWidth, unsigned cellHeight, unsigned alpha, float tolerance);

// Whether an X display can be opened: the window library ends the process without one.
bool HasDisplay();
// The package of project folder L/N with every file, as the editor's save dialog writes it.
int Pack(const std::string& project, const std::string& out);
// Every record of the package into project folder L/N (created when missing).
int Unpack(const std::string& package, const std::string& project);

// A Tiled map (TMX or JSON) as the new project L/N, or a Tiled world (.world) as project L/N
// with one level per map; what the levels have no place for is listed as notes on stderr.
int ImportMap(const std::string& map, const std::string& project);
// The level as a Tiled map: OUT.tmx with its tilesets beside it, or OUT.tmj; for OUT.world,
// every level of project `level` (L/N) as NAME.tmx beside it and the world listing them.
int ExportMap(const std::string& level, const std::string& out);

// What changed from level A to level B, as text or JSON: 0 when equal, 1 when they differ,
// 2 when either cannot be read.
int Diff(const std::string& a, const std::string& b, bool json);
// git's external diff: the path, then the two versions (/dev/null for none). Always 0.
int GitDiff(const std::string& path, const std::string& a, const std::string& b);
// The level as lines of text (git's textconv): assets, objects with their fields, tile rows.
int Text(const std::string& file);
// The three-way merge into `out`: 0 clean, 1 with conflicts (listed on stderr and in the side
// file `name`.conflicts, or `out`.conflicts), 2 when an input cannot be read or the output
// cannot be written.
int Merge(const std::string& base, const std::string& ours, const std::string& theirs, const std::string& out,
          const std::string& name);
// Sets up the merge and diff drivers of the repository holding `repo`, and .gitattributes.
int GitSetup(const std::string& repo);

} // namespace ruxlevel
