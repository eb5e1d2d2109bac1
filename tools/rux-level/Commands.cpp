/*
 * Implements the single-level commands of rux-level (info, json, resave, trace, render) and the
 * helpers they share. Each command loads through LoadLevel, which sets the headless mode before
 * parsing and silences the graphics library's error stream with an ErrCapture. On any failure it
 * prints one line via Fail and returns 1. Writers go through Write or SaveImage, which both put a
 * file in place in one step. Render needs a display and a real graphics context: it loads the
 * level non-headless, applies RenderOptions to the layer table, then draws through a camera. It
 * also calls WarnMissing once output is done, so the missing-asset warning never replaces a
 * result.
 */
#include "Commands.hpp"
#include "level/FileIO.hpp"
#include <RUX.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/System/Err.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace ruxlevel {

// Returns 1 so that callers can end a command with `return Fail(...)` and pass the exit status
// straight on.
int Fail(const std::string& file, const std::string& what) {
    std::cerr << "rux-level: " << file << ": " << what << "\n";
    return 1;
}

// m_text is declared before m_old, so the stringstream already exists when its buffer is swapped
// into the error stream; the old buffer is kept to be put back by the destructor.
ErrCapture::ErrCapture() : m_old(sf::err().rdbuf(m_text.rdbuf())) {}
ErrCapture::~ErrCapture() { sf::err().rdbuf(m_old); }

namespace {

// Loads `file` with assets from its project folder; on failure prints the line and returns
// false. Headless, the level is parsed without a graphics context: asset files are checked for
// existence but not decoded, which is all info, json and resave need.
bool LoadLevel(const std::string& file, rux::Level& level, bool headless) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        Fail(file, std::filesystem::exists(file, ec) ? "not a file" : "no such file");
        return false;
    }
    // Set before loading, since the level decides while parsing whether to decode asset files.
    rux::Graphics::setHeadless(headless);
    // Lives until the end of the function, so it covers the whole of loadFromFile.
    ErrCapture quiet; // texture and font trouble is not the tool's output
    if (!level.loadFromFile(file)) {
        Fail(file, level.getLoadError().empty() ? "cannot read" : level.getLoadError());
        return false;
    }
    return true;
}

// Bytes 4 to 7 of the file's first eight are shown as the version text; a file shorter than eight
// bytes gives "?".
std::string VersionTag(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char head[8] = {};
    in.read(head, 8);
    return in.gcount() == 8 ? std::string(head + 4, 4) : std::string("?");
}

// Checks the kinds in a fixed order and names the first one the object holds.
const char* KindName(const rux::Level::Object& o) {
    if (o.sprite) return "sprite";
    if (o.tileMap) return "tile map";
    if (o.particleSystem) return "particles";
    if (o.text) return "text";
    if (o.vertexObject) return "vertices";
    if (o.camera) return "camera";
    if (o.pointLight) return "point light";
    if (o.directionalLight) return "dir. light";
    return "none";
}

const char* AssetKindName(rux::ObjectType t) {
    switch (t) {
    case rux::ObjectType::Texture: return "texture";
    case rux::ObjectType::FragmentShader: return "fragment shader";
    case rux::ObjectType::VertexShader: return "vertex shader";
    case rux::ObjectType::Font: return "font";
    default: return "?";
    }
}

// Turns WriteFileAtomically's error text into the tool's one-line failure message.
bool Write(const std::string& file, const std::string& bytes) {
    std::string error;
    if (rux::WriteFileAtomically(file, bytes, &error)) return true;
    Fail(file, error);
    return false;
}

void WarnMissing(const std::string& file, const rux::Level& level) {
    if (level.assetsMissing)
        std::cerr << "rux-level: " << file << ": warning: some asset files are missing or unreadable\n";
}

// A layer's or group's settings other than the defaults, as " (hidden, opacity 0.50, ...)".
std::string LayerNotes(const rux::LayerTable& table, const rux::LayerSettings& l) {
    // Empty when the layer has only default settings, so nothing is appended to its line.
    const std::string notes = rux::DescribeLayer(table, l);
    return notes.empty() ? notes : "  (" + notes + ")";
}

bool Listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

void ApplyRenderOptions(rux::Level& level, const RenderOptions& options) {
    // Always applied, even when no visibility option is given.
    level.setAnimationTime(options.advanceAnimations);
    // Without hide, show or ignore options, the level's own visibility is left as saved.
    if (options.hideLayers.empty() && options.showLayers.empty() && !options.ignoreVisibility) return;
    rux::LayerTable& table = level.layers;
    if (options.ignoreVisibility)
        for (rux::LayerSettings& g : table.groups) g.visible = true;
    // Only layers that hold at least one object are touched, looked up by each object's z. The
    // hide test runs after the ignore step and the show filter runs last, so hiding wins. Example:
    // with showLayers {"fg"}, every layer whose display name is not "fg" ends hidden, even one
    // named in neither list.
    for (const auto& [name, o] : level.objects) {
        const std::string shown = table.displayName(o.zOrder);
        rux::LayerSettings& layer = table.byZ[o.zOrder];
        if (options.ignoreVisibility) layer.visible = true;
        if (Listed(options.hideLayers, shown)) layer.visible = false;
        if (!options.showLayers.empty() && !Listed(options.showLayers, shown)) layer.visible = false;
    }
}

int Info(const std::string& file) {
    rux::Level level;
    // Headless: the listing only needs paths and fields, not decoded textures.
    if (!LoadLevel(file, level, true)) return 1;
    std::printf("%s: version %s, %zu assets, %zu objects\n", file.c_str(), VersionTag(file).c_str(),
                level.assets.size(), level.objects.size());
    for (const auto& [path, asset] : level.assets)
        std::printf("  %-16s %s\n", AssetKindName(asset.type), path.string().c_str());
    if (!level.objects.empty()) std::printf("  %-12s %5s  %-24s %s\n", "kind", "z", "position", "name");
    for (const auto& [name, o] : level.objects) {
        sf::Vector2f p;
        // Objects with neither a transformable nor a camera keep the (0, 0) default position.
        if (o.transformable) p = o.transformable->getPosition();
        else if (o.camera) p = o.camera->getCenter();
        char pos[64];
        std::snprintf(pos, sizeof pos, "%.2f, %.2f", p.x, p.y);
        // What only "#1.8" can hold, so that a reader sees why the file has that tag.
        std::string extra;
        if (o.tileMap && o.tileMap->hasCellFlags()) extra += "flipped or empty cells";
        if (!o.properties.empty())
            extra += (extra.empty() ? "" : ", ") + std::to_string(o.properties.size()) +
                     (o.properties.size() == 1 ? " property" : " properties");
        if (!extra.empty()) extra = "  (" + extra + ")";
        std::printf("  %-12s %5d  %-24s %s%s\n", KindName(o), o.zOrder, pos, name.c_str(), extra.c_str());
    }
    for (std::size_t g = 0; g < level.layers.groups.size(); ++g)
        std::printf("  group %5zu  %s%s\n", g, level.layers.groups[g].name.c_str(),
                    LayerNotes(level.layers, level.layers.groups[g]).c_str());
    for (const auto& [z, l] : level.layers.byZ)
        std::printf("  layer %5d  %s%s\n", z, level.layers.displayName(z).c_str(), LayerNotes(level.layers, l).c_str());
    for (const auto& [path, set] : level.tileSets)
        std::printf("  tile set     %s: %s\n", path.string().c_str(), rux::DescribeTileSet(&set).c_str());
    // Printed last on stderr, so the listing on stdout is complete even when assets are missing.
    WarnMissing(file, level);
    return 0;
}

int Json(const std::string& file, const std::string& out) {
    rux::Level level;
    if (!LoadLevel(file, level, true)) return 1;
    std::string text;
    level.saveJSON(text);
    // The warning goes out before writing, so it also appears when the write then fails.
    WarnMissing(file, level);
    // An output of "-" means stdout, written raw with no trailing newline added.
    if (out == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    return Write(out, text) ? 0 : 1;
}

int Resave(const std::string& in, const std::string& out) {
    rux::Level level;
    if (!LoadLevel(in, level, true)) return 1;
    // Saving now would replace the missing files' references by the placeholder for good.
    if (level.assetsMissing)
        return Fail(in, "some asset files are missing or unreadable; their references would be lost, nothing written");
    std::string bytes;
    level.saveToMemory(bytes);
    return Write(out, bytes) ? 0 : 1;
}

int Trace(const std::string& atlas, unsigned cellWidth, unsigned cellHeight, unsigned alpha, float tolerance) {
    sf::Image image;
    {
        // Scoped to the load alone; tracing itself prints nothing to be silenced.
        ErrCapture quiet;
        if (!image.loadFromFile(atlas)) return Fail(atlas, "cannot read the image");
    }
    rux::TraceSettings settings;
    settings.cellSize = {cellWidth, cellHeight};
    settings.alpha = static_cast<std::uint8_t>(alpha);
    settings.tolerance = tolerance;
    // The polygons go to stdout as JSON; this command writes no file.
    const std::string json = rux::TraceJson(rux::TraceAlpha(image, settings));
    std::fwrite(json.data(), 1, json.size(), stdout);
    return 0;
}

bool SaveImage(sf::Image image, const std::string& out) {
    std::error_code ec;
    // Blending onto a transparent target leaves colours multiplied by their coverage; a PNG
    // holds them unmultiplied, or half-transparent areas would come out darker than drawn.
    const sf::Vector2u pixels = image.getSize();
    for (unsigned y = 0; y < pixels.y; ++y)
        for (unsigned x = 0; x < pixels.x; ++x) {
            sf::Color c = image.getPixel(x, y);
            // Fully transparent and fully opaque pixels are already correct, and skipping alpha 0
            // also avoids dividing by zero.
            if (c.a == 0 || c.a == 255) continue;
            // Divides by coverage and rounds to the nearest value. Example: v 64 at alpha 128
            // gives (16320 + 64) / 128 = 128. Values above the alpha are clamped to 255.
            auto undo = [&](sf::Uint8 v) { return static_cast<sf::Uint8>(std::min(255, (v * 255 + c.a / 2) / c.a)); };
            c.r = undo(c.r), c.g = undo(c.g), c.b = undo(c.b);
            image.setPixel(x, y, c);
        }
    // Encode beside the output under a temporary name with the same extension (which picks the
    // format), then rename: the output appears whole or not at all.
    const std::filesystem::path target_path(out);
    // Example: out "shots/a.png" in process 4242 gives "shots/.a.tmp4242.png". The leading dot
    // hides the file, the pid keeps parallel runs apart, and the extension stays last.
    std::string tempName = ".";
    tempName += target_path.stem().string();
    tempName += ".tmp";
    tempName += std::to_string(::getpid());
    tempName += target_path.extension().string();
    const std::filesystem::path temp =
        (target_path.has_parent_path() ? target_path.parent_path() : std::filesystem::path(".")) / tempName;
    if (!image.saveToFile(temp.string())) {
        std::filesystem::remove(temp, ec);
        Fail(out, "cannot write the image (the name must end in .png, .bmp, .tga or .jpg)");
        return false;
    }
    // Same directory as the target, so the rename is a single replacement rather than a copy.
    std::filesystem::rename(temp, target_path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        Fail(out, "cannot write: " + ec.message());
        return false;
    }
    return true;
}

int Render(const std::string& in, const std::string& out, const RenderOptions& options) {
    // Checked first because the window library ends the process when no display can be opened.
    if (!HasDisplay()) return Fail(in, "render draws with OpenGL and needs an X display (is DISPLAY set? on a server use xvfb-run)");
    rux::Level level;
    // Not headless: drawing needs the textures decoded.
    if (!LoadLevel(in, level, false)) return 1;
    const std::string cameraName = options.camera.empty() ? rux::c_mainCameraName : options.camera;
    const auto found = level.objects.find(cameraName);
    if (found == level.objects.end() || !found->second.camera)
        return Fail(in, "no camera named \"" + cameraName + "\"");
    const rux::Camera& camera = *found->second.camera;
    ApplyRenderOptions(level, options);

    unsigned width = options.width, height = options.height;
    sf::View view = camera;
    // Only an empty camera option gives the main camera; naming it explicitly takes the other
    // branch.
    if (options.camera.empty()) {
        // The main camera's size belongs to the editor's window; show the level 1:1 instead.
        if (width == 0) width = 1280, height = 720;
        view.setSize(float(width), float(height));
    } else if (width == 0) {
        // A named camera renders like the editor's camera export: its size times its multiplier.
        width = static_cast<unsigned>(std::abs(camera.getSize().x * camera.textureMultiplier));
        height = static_cast<unsigned>(std::abs(camera.getSize().y * camera.textureMultiplier));
    }
    const unsigned limit = sf::Texture::getMaximumSize();
    // Larger sizes could not be created as a render texture on this graphics driver.
    if (width == 0 || height == 0 || width > limit || height > limit)
        return Fail(out, "image size " + std::to_string(width) + "x" + std::to_string(height) +
                             " outside 1.." + std::to_string(limit));

    sf::RenderTexture target;
    if (!target.create(width, height)) return Fail(out, "cannot create a render target");
    // Transparent clear is what SaveImage's unpremultiply step expects.
    target.clear(sf::Color::Transparent);
    target.setView(view);
    target.draw(level);
    // Finishes the drawing before the texture is copied out.
    target.display();
    if (!SaveImage(target.getTexture().copyToImage(), out)) return 1;
    WarnMissing(in, level);
    return 0;
}

} // namespace ruxlevel
