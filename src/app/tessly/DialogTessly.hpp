#pragma once
// The Tessly frame viewer and video player: their state, kept by the App for its lifetime,
// and the arithmetic behind their fields.
#include "Tessly.hpp"
#include "generator/TesslyRun.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rux {

// A line under a dialog's controls telling how the last load, render or export went.
struct DialogNote {
    std::string text;
    bool error = false;
};

struct TesslyViewerState {
    std::string fileName;
    std::string exportName;
    std::unique_ptr<tyu::Frame> frame = std::make_unique<tyu::Frame>();
    sf::RenderTexture preview;
    sf::Vector2u previewSize;  // 0 while there is no preview to show
    sf::Vector2u imageSize;
    int shown = 0;
    sf::Vector2i resolution;
    bool large = false;
    bool keepAspect = true;
    std::string texture;  // the chosen shape texture; empty for the default square
    DialogNote note;        // of the last load
    DialogNote renderNote;
};

struct TesslyVideoState {
    std::string videoName;
    std::string imageNames;
    std::string outputName;
    sf::Vector2i range;
    std::unique_ptr<tyu::FrameAnimation> animation;
    tyu::FrameAnimator animator;
    sf::RenderTexture preview;
    sf::Vector2u previewSize;
    sf::Vector2u videoSize;
    unsigned fps = 10;
    bool addZeros = false;
    bool large = false;
    bool loop = true;
    int shownFrame = 0;
    std::string texture;
    std::uint64_t totalObjects = 0;
    float averageObjects = 0.f;
    DialogNote note;
    DialogNote exportNote;
};

// The generator dialog's settings (reset on every opening) and its run.
struct TesslyGeneratorState {
    std::string target;  // single mode: the image
    std::string item;    // multiple mode: the images, with "*" where the number goes
    std::string output;
    int totalShapeCount = 500;
    bool exportPng = true;
    sf::Vector2i tyuScale{3, 512};  // shape size: minimum, maximum
    bool exportTyu = false;
    sf::Vector2i tyuRotation{0, 360};
    int evolutionCount = 500;
    int generationCount = 3;
    bool constantRotation = false;
    bool constantSize = false;
    sf::Vector2i frameRange{1, 1};
    bool addZeros = false;
    bool multiple = false;
    bool preview = true;
    int threadCount = 1;
    std::string texture;  // the chosen shape texture; empty for the default square
    // What the generator's OpenGL contexts offer, read when the dialog opens.
    int glVersion = 0;
    int maxTextureSize = 0;
    int uniformLimit = 0;
    // Last member: its destructor stops and joins every worker.
    tessly::Run run;
};

// The evolution count after the user edited it: within 30 and the smaller of a quarter of the
// largest texture and the driver's uniform limit, rounded down to a multiple of 10.
int EvolutionCountAfterEdit(int typed, int maxTextureSize, int uniformLimit);

// The run's settings from the dialog's: equal rotations or sizes make them constant, and
// the main job's frame file records only what varies.
tessly::Run::Settings GeneratorRunSettings(TesslyGeneratorState& g);

struct TesslyDialogs {
    TesslyViewerState viewer;
    TesslyVideoState video;
    TesslyGeneratorState generator;
    // Shape textures the user loaded from files in these dialogs, by path.
    std::map<std::string, sf::Texture> loadedTextures;
    std::string texturePath;
    DialogNote textureNote;
    // Set by whoever opens a dialog on a file; the dialog loads it when it opens.
    std::string openFile;
};

// The re-render resolution after the user changed it from `before` to `edited` with the
// aspect ratio kept: the side that changed leads (the width when both did), the other is
// truncate(image ratio x leading side); when that passes maxSize it becomes maxSize and the
// leading side follows from it. Every side ends within 0..maxSize; an image without area
// leaves the edit as it is, clamped.
sf::Vector2i KeepAspect(sf::Vector2u image, sf::Vector2i before, sf::Vector2i edited, int maxSize);

// "label: q : 1" when rendering larger than the image (q = resolution width / image width),
// otherwise "label: 1 : 1/q"; an image without width counts as scale 1.
std::string ScaleText(std::string_view label, int resolutionWidth, unsigned imageWidth);

// "label: all" when every shape is shown, else "label: shown".
std::string ObjectsText(std::string_view label, std::string_view all, std::size_t shown, std::size_t total);

// `size` scaled down, proportions kept, until neither side passes maxSide (each side at least
// 1); (0, 0) when `size` has no area.
sf::Vector2u FitWithin(sf::Vector2u size, unsigned maxSide);

// The shapes of all frames and their mean per frame (0 for a video without frames).
struct ShapeTotals {
    std::uint64_t total = 0;
    float average = 0.f;
};
ShapeTotals CountShapes(const tyu::FrameAnimation& animation);

// Shape textures on offer, by name.
using TextureChoices = std::vector<std::pair<std::string, const sf::Texture*>>;

// The texture of the chosen name; a choice that has gone away reverts to the default square.
const sf::Texture* ResolveTexture(const TextureChoices& choices, std::string& chosen);

// "Shape texture": the default square or one of the choices, its picture, and a field for
// loading another texture from a file. True when a texture was loaded: one loaded again under
// the same path keeps its address, so whoever draws with it must take it up afresh.
// With `imageFolder` its file field takes images dragged or dropped on it (InputPath).
bool ShapeTextureField(TesslyDialogs& dialogs, const TextureChoices& choices, std::string& chosen, float scale,
                       const std::filesystem::path* imageFolder = nullptr);

// The size of a Tessly dialog at the menu scale, kept inside the window.
sf::Vector2f TesslyDialogSize(bool large, float menuScale, sf::Vector2f display);

} // namespace rux
