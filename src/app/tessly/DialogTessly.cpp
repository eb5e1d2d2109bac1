// The Tessly frame viewer (re-render to PNG) and video player (merge frames into a video).
#include "app/tessly/DialogTessly.hpp"

#include "app/tessly/TesslyTools.hpp"

#include "app/kit/DialogButtons.hpp"
#include "env/AppSettings.hpp"
#include "app/kit/PathInput.hpp"
#include "app/kit/ToolTip.hpp"
#include "generator/VideoExport.hpp"
#include "env/LL.hpp"
#include "env/Global.hpp"
#include "platform/Platform.hpp"

#include <SFML/System/FileInputStream.hpp>
#include <imgui.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace rux {

sf::Vector2i KeepAspect(sf::Vector2u image, sf::Vector2i before, sf::Vector2i edited, int maxSize) {
    // Every side is clamped to 0..maxSize first, so a negative typed value becomes 0.
    const auto clamp = [maxSize](long long v) { return static_cast<int>(std::clamp<long long>(v, 0, maxSize)); };
    sf::Vector2i out(clamp(edited.x), clamp(edited.y));
    if (image.x == 0 || image.y == 0)
        return out;
    // In integers, so that a ratio such as 2 / 3 never truncates to one pixel less.
    const long long w = image.x, h = image.y;
    // Example: a 100x300 image, width edited to 500 with maxSize 1000: height 300*500/100 = 1500
    // passes the limit, so height becomes 1000 and width 100*1000/300 = 333.
    if (edited.x != before.x) {
        out.y = static_cast<int>(h * out.x / w);
        if (out.y > maxSize) {
            out.y = maxSize;
            out.x = static_cast<int>(w * maxSize / h);
        }
    } else if (edited.y != before.y) {
        out.x = static_cast<int>(w * out.y / h);
        if (out.x > maxSize) {
            out.x = maxSize;
            out.y = static_cast<int>(h * maxSize / w);
        }
    }
    return out;
}

std::string ScaleText(std::string_view label, int resolutionWidth, unsigned imageWidth) {
    // q is resolution over image width: 600 over 300 gives ": 2.00 : 1", 150 over 300 gives ": 1 :
    // 2.00"; a q of 0 or below takes the first branch, so 1.0 / q is never taken of zero.
    const double q = imageWidth ? static_cast<double>(resolutionWidth) / imageWidth : 1.0;
    char text[64];
    if (q > 1.0 || q <= 0.0)
        std::snprintf(text, sizeof text, ": %.2f : 1", q);
    else
        std::snprintf(text, sizeof text, ": 1 : %.2f", 1.0 / q);
    return std::string(label) + text;
}

std::string ObjectsText(std::string_view label, std::string_view all, std::size_t shown, std::size_t total) {
    // shown at or above total, total 0 included, prints the "all" text instead of a number.
    return std::string(label) + ": " + (shown >= total ? std::string(all) : std::to_string(shown));
}

sf::Vector2u FitWithin(sf::Vector2u size, unsigned maxSide) {
    if (size.x == 0 || size.y == 0 || maxSide == 0)
        return {0, 0};
    // 64-bit arithmetic keeps v * maxSide from overflowing; example 4000x1000 with maxSide 1000
    // gives 1000x250, and a 10000x1 image keeps its side of 1 through the max.
    const std::uint64_t longest = std::max(size.x, size.y);
    if (longest <= maxSide)
        return size;
    const auto side = [&](unsigned v) {
        return static_cast<unsigned>(std::max<std::uint64_t>(1, v * std::uint64_t(maxSide) / longest));
    };
    return {side(size.x), side(size.y)};
}

ShapeTotals CountShapes(const tyu::FrameAnimation& animation) {
    ShapeTotals totals;
    // Each shape counts as six vertices in a frame, so the vertex count divided by six is its
    // shape count.
    for (std::size_t i = 0; i < animation.getFrameCount(); ++i)
        totals.total += animation.getFrame(i).getVertexCount() / 6;
    // The average is left at 0 for a video without frames, so nothing is divided by zero.
    if (animation.getFrameCount())
        totals.average = static_cast<float>(static_cast<double>(totals.total) / animation.getFrameCount());
    return totals;
}

sf::Vector2f TesslyDialogSize(bool large, float menuScale, sf::Vector2f display) {
    const sf::Vector2f size = large ? sf::Vector2f(1000, 800) : sf::Vector2f(560, 620);
    // The base size grows with the menu scale, but each side stops at 95% of the display.
    return {std::min(size.x * menuScale, display.x * 0.95f), std::min(size.y * menuScale, display.y * 0.95f)};
}

namespace {

// Our own table's format with one text argument.
std::string Format(const char* key, const std::string& arg) {
    const std::string& format = LL::get().lookup(key);
    // snprintf with a null buffer only measures; a negative or zero length makes the untranslated
    // format itself the result.
    const int n = std::snprintf(nullptr, 0, format.c_str(), arg.c_str());
    if (n <= 0)
        return format;
    // One byte more holds the terminator snprintf writes, and the resize removes it again.
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), format.c_str(), arg.c_str());
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// "Save as video: [WebM] [MP4] [GIF]" beside a loaded frame (its shapes appearing) or video,
// written next to the loaded file at the given frame rate (0: the format's default).
void VideoButtons(const std::string& loaded, const sf::Texture* texture, unsigned fps, DialogNote& note) {
    const LL& ll = LL::get();
    ImGui::TextUnformatted(ll.lookup("Save as video").c_str());
    // The index picks both the option flag and the VideoFormat, so a click exports in exactly that
    // one format.
    const std::pair<const char*, int> formats[] = {{"WebM", 0}, {"MP4", 1}, {"GIF", 2}};
    for (const auto& [label, index] : formats) {
        ImGui::SameLine();
        // continue keeps every button drawn; only the clicked one exports.
        if (!ImGui::Button(label))
            continue;
        tessly::VideoOptions options;
        options.webm = index == 0;
        options.mp4 = index == 1;
        options.gif = index == 2;
        options.framesPerSecond = static_cast<int>(fps);
        // replace_extension() without an argument drops the loaded file's extension; the success
        // note names the written file by adding the chosen format's extension.
        const std::string output = fs::path(loaded).replace_extension().string();
        const tessly::VideoFormat format =
            index == 0 ? tessly::VideoFormat::WebM : index == 1 ? tessly::VideoFormat::Mp4 : tessly::VideoFormat::Gif;
        std::string why;
        if (tessly::ExportFile(loaded, texture, output, options, why))
            note = {Format("tesslySaved", output + tessly::VideoExtension(format)), false};
        else
            note = {why, true};
    }
}

void ShowNote(const DialogNote& note) {
    if (note.text.empty())
        return;
    // The colour is pushed and popped under the same condition, so ImGui's style stack stays
    // balanced.
    if (note.error)
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.f, 0.35f, 0.35f, 1.f));
    ImGui::TextWrapped("%s", note.text.c_str());
    if (note.error)
        ImGui::PopStyleColor();
}

void Heading(const char* key) {
    ImGui::Spacing();
    ImGui::TextUnformatted(LL::get().lookup(key).c_str());
    ImGui::Separator();
}

// Opens `path` and checks that it begins with `magic`; on failure says why in `note`.
bool OpenWithMagic(sf::FileInputStream& stream, const std::string& path, const char (&magic)[7],
                   const char* wrongKey, DialogNote& note) {
    std::error_code ec;
    // The dialogs fill their path fields with a folder when they open, so is_regular_file makes a
    // Load on an untouched field report that the file cannot be opened.
    if (!fs::is_regular_file(path, ec) || !stream.open(path)) {
        note = {Format("tesslyCannotOpen", path), true};
        return false;
    }
    char head[6] = {};
    // Only the six magic characters are compared, not the terminator; a shorter file or a failed
    // rewind counts as the wrong kind, and the rewind lets the loader read the file from its first
    // byte.
    if (stream.read(head, 6) != 6 || std::memcmp(head, magic, 6) != 0 || stream.seek(0) != 0) {
        note = {Format(wrongKey, path), true};
        return false;
    }
    return true;
}

// Makes `preview` hold an image of `size` fitted to the texture limit; false when it cannot.
bool ResizePreview(sf::RenderTexture& preview, sf::Vector2u& previewSize, sf::Vector2u size, unsigned antialiasing) {
    // The preview is fitted to the largest texture the driver allows.
    const sf::Vector2u fitted = FitWithin(size, sf::Texture::getMaximumSize());
    // The texture is created again only when the fitted size changed; previewSize goes to 0 first,
    // so a failed creation leaves no preview, which every drawing and showing step checks.
    if (fitted != previewSize || fitted.x == 0) {
        previewSize = {0, 0};
        if (fitted.x == 0 || !preview.create(fitted.x, fitted.y, sf::ContextSettings(0, 0, antialiasing)))
            return false;
        previewSize = fitted;
    }
    // Even a kept texture is blanked, so the last file's picture never shows under a new load.
    preview.clear(sf::Color::Black);
    preview.display();
    return true;
}

// Maps image pixels onto a target of `target` pixels.
sf::RenderStates ScaledStates(sf::Vector2u image, sf::Vector2u target) {
    sf::RenderStates states;
    // An image without area keeps the identity transform instead of dividing by zero.
    if (image.x && image.y)
        states.transform.scale(static_cast<float>(target.x) / static_cast<float>(image.x),
                               static_cast<float>(target.y) / static_cast<float>(image.y));
    return states;
}

void DrawViewerPreview(TesslyViewerState& v) {
    if (v.previewSize.x == 0)
        return;
    v.preview.clear(sf::Color::Black);
    // shown limits how many shapes are drawn, so the object slider shows the frame as far as that
    // count.
    v.frame->drawShapes(v.preview, ScaledStates(v.imageSize, v.previewSize), static_cast<std::size_t>(v.shown));
    v.preview.display();
}

void DrawVideoPreview(TesslyVideoState& v) {
    if (v.previewSize.x == 0)
        return;
    v.preview.clear(sf::Color::Black);
    if (v.animation)
        v.animation->drawFrame(v.preview, ScaledStates(v.videoSize, v.previewSize),
                               static_cast<std::size_t>(v.shownFrame));
    v.preview.display();
}

// The preview as wide as the space left in the dialog.
void ShowPreview(const sf::RenderTexture& preview, sf::Vector2u previewSize) {
    if (previewSize.x == 0)
        return;
    const float w = ImGui::GetContentRegionAvail().x;
    // The preview fills the available width, and its height follows from the fitted size's aspect
    // ratio.
    platform::Image(preview, {w, w * static_cast<float>(previewSize.y) / static_cast<float>(previewSize.x)});
}

int MaxTextureSize() {
    // The driver's unsigned limit is capped at INT_MAX so that it fits the int fields and clamps
    // it feeds.
    return static_cast<int>(std::min<unsigned>(sf::Texture::getMaximumSize(), INT_MAX));
}

void LoadFrame(TesslyViewerState& v, const sf::Texture* texture, unsigned antialiasing) {
    sf::FileInputStream stream;
    if (!OpenWithMagic(stream, v.fileName, "TYU002", "tesslyNotFrame", v.note))
        return;
    auto frame = std::make_unique<tyu::Frame>();
    // A file that ends early is still shown, as far as it was read, with a note saying it was cut
    // short.
    const bool whole = frame->loadFromStream(stream);
    v.note = whole ? DialogNote{} : DialogNote{Format("tesslyCutShort", v.fileName), true};
    v.frame = std::move(frame);
    v.frame->setTexture(texture);
    v.imageSize = {v.frame->getWidth(), v.frame->getHeight()};
    const sf::Vector2i image(static_cast<int>(std::min<unsigned>(v.imageSize.x, INT_MAX)),
                             static_cast<int>(std::min<unsigned>(v.imageSize.y, INT_MAX)));
    // A before of (-1, -1) differs from any clamped width, so the width leads: the resolution
    // starts at the image size, kept in proportion within the texture limit, such as 20000x10000
    // under a 16384 limit giving 16384x8192.
    v.resolution = KeepAspect(v.imageSize, {-1, -1}, image, MaxTextureSize());
    // The object slider starts at all shapes.
    v.shown = static_cast<int>(std::min<std::size_t>(v.frame->getShapeCount(), INT_MAX));
    // The result is not checked: a preview that fails leaves previewSize at 0, and drawing and
    // showing then skip it.
    ResizePreview(v.preview, v.previewSize, v.imageSize, antialiasing);
    DrawViewerPreview(v);
}

void RenderFrame(TesslyViewerState& v, unsigned antialiasing) {
    const std::string path = v.exportName + ".png";
    // The Render button is disabled unless both resolution sides are positive, so the casts to
    // unsigned are never given negatives.
    const sf::Vector2u size(static_cast<unsigned>(v.resolution.x), static_cast<unsigned>(v.resolution.y));
    sf::RenderTexture target;
    if (!target.create(size.x, size.y, sf::ContextSettings(0, 0, antialiasing))) {
        v.renderNote = {Format("tesslyNotSaved", path), true};
        return;
    }
    target.clear(sf::Color::Black);
    sf::RenderStates states = ScaledStates(v.imageSize, size);
    states.blendMode = sf::BlendAlpha;
    v.frame->drawShapes(target, states, static_cast<std::size_t>(v.shown));
    target.display();
    // The picture is copied back from the GPU, and saveToFile chooses PNG from the .png extension.
    const bool saved = target.getTexture().copyToImage().saveToFile(path);
    v.renderNote = {Format(saved ? "tesslySaved" : "tesslyNotSaved", path), !saved};
}

void LoadVideo(TesslyVideoState& v, const sf::Texture* texture, unsigned antialiasing) {
    sf::FileInputStream stream;
    if (!OpenWithMagic(stream, v.videoName, "TYV002", "tesslyNotVideo", v.note))
        return;
    auto animation = std::make_unique<tyu::FrameAnimation>();
    const bool whole = animation->loadFromStream(stream);
    v.note = whole ? DialogNote{} : DialogNote{Format("tesslyCutShort", v.videoName), true};
    v.animation = std::move(animation);
    // The animator is bound to the new animation and stopped at frame 0; fps comes from a slider
    // of 1..240, so it fits in sf::Uint8.
    v.animator.setAnimation(v.animation.get());
    v.animator.setFramesPerSecond(static_cast<sf::Uint8>(v.fps));
    v.animator.stop();
    v.shownFrame = 0;
    v.videoSize = {v.animation->getWidth(), v.animation->getHeight()};
    v.animation->setTexture(texture);
    const ShapeTotals totals = CountShapes(*v.animation);
    v.totalObjects = totals.total;
    v.averageObjects = totals.average;
    ResizePreview(v.preview, v.previewSize, v.videoSize, antialiasing);
    DrawVideoPreview(v);
}

} // namespace

const sf::Texture* ResolveTexture(const TextureChoices& choices, std::string& chosen) {
    // An empty name is the default square, drawn without a texture.
    if (chosen.empty())
        return nullptr;
    for (const auto& [name, texture] : choices)
        if (name == chosen)
            return texture;
    // A name no longer among the choices is cleared, so the caller falls back to the default
    // square.
    chosen.clear();
    return nullptr;
}

bool ShapeTextureField(TesslyDialogs& dialogs, const TextureChoices& choices, std::string& chosen, float scale,
                       const std::filesystem::path* imageFolder) {
    const LL& ll = LL::get();
    const std::string& square = ll.lookup("Square (default)");
    if (ImGui::BeginCombo(ll.lookup("Shape texture").c_str(), chosen.empty() ? square.c_str() : chosen.c_str())) {
        if (ImGui::Selectable(square.c_str(), chosen.empty()))
            chosen.clear();
        for (const auto& choice : choices)
            if (ImGui::Selectable(choice.first.c_str(), choice.first == chosen))
                chosen = choice.first;
        ImGui::EndCombo();
    }
    if (const sf::Texture* texture = ResolveTexture(choices, chosen)) {
        const sf::Vector2u size = texture->getSize();
        const float h = 50.f * scale;
        // The picture is 50 pixels tall at the menu scale and as wide as its ratio gives; a
        // texture without height is shown square.
        platform::Image(*texture, {size.y ? h * static_cast<float>(size.x) / static_cast<float>(size.y) : h, h});
        if (ImGui::Button(ll.lookup("Set default texture").c_str()))
            chosen.clear();
    }
    InputPath(ll.lookup("Texture file").c_str(), dialogs.texturePath, imageFolder);
    ImGui::SameLine();
    bool loaded = false;
    if (ImGui::Button(ll.lookup("Load texture").c_str())) {
        sf::Texture texture;
        if (texture.loadFromFile(dialogs.texturePath)) {
            texture.setSmooth(true);
            // Loading the same path again assigns into the map entry already there, and the path
            // becomes the chosen name.
            dialogs.loadedTextures[dialogs.texturePath] = std::move(texture);
            chosen = dialogs.texturePath;
            dialogs.textureNote = {};
            loaded = true;
        } else {
            dialogs.textureNote = {Format("tesslyTextureFailed", dialogs.texturePath), true};
        }
    }
    ShowNote(dialogs.textureNote);
    return loaded;
}

sf::Vector2f TesslyViewerDialog::size(float scale, sf::Vector2f display) const {
    return TesslyDialogSize(tools.state.viewer.large, scale, display);
}

void TesslyViewerDialog::draw() {
    TesslyDialogs& tessly = tools.state;
    TesslyViewerState& v = tessly.viewer;
    const LL& ll = LL::get();
    const AppSettings& settings = tools.settings;
    const float scale = settings.menuScale;
    TextureChoices choices = ShapeTextureChoices(tools);
    // Each opening resets the viewer, then loads the file it was opened on; exchange empties
    // openFile, so that file loads only once.
    if (fresh) {
        fresh = false;
        const std::string folder = TesslyFolder(tools);
        v.fileName = folder;
        v.exportName = (fs::path(folder) / "output").string();
        v.imageSize = {0, 0};
        v.shown = 0;
        if (v.previewSize.x) {
            v.preview.clear(sf::Color::Black);
            v.preview.display();
        }
        v.frame = std::make_unique<tyu::Frame>();
        v.large = false;
        v.keepAspect = true;
        v.resolution = {0, 0};
        v.texture.clear();
        v.note = {};
        v.renderNote = {};
        tessly.textureNote = {};
        if (!tessly.openFile.empty()) {
            v.fileName = std::exchange(tessly.openFile, {});
            // The texture choice was just cleared, so a file opened this way starts with the
            // default square.
            LoadFrame(v, nullptr, settings.antialiasing);
        }
    }

    // The child leaves 30 scaled pixels at the bottom for the OK row.
    ImGui::BeginChild("##TesslyViewer", {0, -30 * scale}, false);
    Heading("Viewer");
    if (ImGui::Checkbox(ll.lookup("Large window").c_str(), &v.large))
        recentre();
    if (ShapeTextureField(tessly, choices, v.texture, scale)) {
        choices = ShapeTextureChoices(tools);
        // A reloaded texture can keep its address; clearing the frame's texture makes the
        // comparison below differ, so the frame takes it up again and the preview is redrawn.
        v.frame->setTexture(nullptr);
    }
    const sf::Texture* texture = ResolveTexture(choices, v.texture);
    // The preview is redrawn only when the frame's texture really changes.
    if (texture != v.frame->getTexture()) {
        v.frame->setTexture(texture);
        DrawViewerPreview(v);
    }
    InputPath(ll.lookup("File name").c_str(), v.fileName);
    ImGui::SameLine();
    if (ImGui::Button(ll.lookup("Load").c_str()))
        LoadFrame(v, texture, settings.antialiasing);
    ShowNote(v.note);

    const std::size_t shapes = v.frame->getShapeCount();
    // The preview, the object slider and the video buttons appear only for a frame with shapes.
    if (shapes > 0) {
        ShowPreview(v.preview, v.previewSize);
        const int most = static_cast<int>(std::min<std::size_t>(shapes, INT_MAX));
        if (ImGui::SliderInt(ll.lookup("Object count").c_str(), &v.shown, 0, most, "%d", ImGuiSliderFlags_AlwaysClamp))
            DrawViewerPreview(v);
        // A rate of 0 leaves the frame rate to each video format's default.
        VideoButtons(v.fileName, texture, 0, v.note);
    }

    Heading("Re-render");
    // This disabled block encloses the Render button's own and ends after the scale text, so the
    // two BeginDisabled calls and the two EndDisabled calls pair inside out.
    ImGui::BeginDisabled(shapes == 0);
    const int maxSize = MaxTextureSize();
    int resolution[2] = {v.resolution.x, v.resolution.y};
    if (ImGui::InputInt2(ll.lookup("Resolution").c_str(), resolution)) {
        const sf::Vector2i edited(resolution[0], resolution[1]);
        // Without the kept ratio an image size of 0 is passed, so KeepAspect only clamps each
        // side.
        v.resolution = v.keepAspect ? KeepAspect(v.imageSize, v.resolution, edited, maxSize)
                                    : KeepAspect({0, 0}, v.resolution, edited, maxSize);
    }
    ImGui::Checkbox(ll.lookup("Maintain aspect ratio").c_str(), &v.keepAspect);
    InputPath(ll.lookup("Export name").c_str(), v.exportName);
    const bool renderable = v.resolution.x > 0 && v.resolution.y > 0 && v.imageSize.x > 0 && v.imageSize.y > 0;
    ImGui::BeginDisabled(!renderable);
    if (ImGui::Button(ll.lookup("Render").c_str()))
        RenderFrame(v, settings.antialiasing);
    ImGui::EndDisabled();
    ImGui::TextUnformatted(
        ObjectsText(ll.lookup("Objects to render"), ll.lookup("all"), static_cast<std::size_t>(v.shown), shapes).c_str());
    ImGui::TextUnformatted(ScaleText(ll.lookup("Rendering at scale"), v.resolution.x, v.imageSize.x).c_str());
    ImGui::EndDisabled();
    ShowNote(v.renderNote);
    ImGui::EndChild();
    if (OkRow(scale, input()))
        close();
}

sf::Vector2f TesslyVideoDialog::size(float scale, sf::Vector2f display) const {
    return TesslyDialogSize(tools.state.video.large, scale, display);
}

void TesslyVideoDialog::draw() {
    TesslyDialogs& tessly = tools.state;
    TesslyVideoState& v = tessly.video;
    const LL& ll = LL::get();
    const AppSettings& settings = tools.settings;
    const float scale = settings.menuScale;
    TextureChoices choices = ShapeTextureChoices(tools);
    // Each opening resets the video player, loading the file it was opened on once, as the viewer
    // does.
    if (fresh) {
        fresh = false;
        const std::string folder = TesslyFolder(tools);
        v.videoName = folder;
        v.imageNames = folder;
        v.outputName = (fs::path(folder) / "output").string();
        v.range = {0, 0};
        v.videoSize = {0, 0};
        if (v.previewSize.x) {
            v.preview.clear(sf::Color::Black);
            v.preview.display();
        }
        v.addZeros = false;
        v.fps = 10;
        v.large = false;
        v.texture.clear();
        v.loop = true;
        v.shownFrame = 0;
        v.animator.stop();
        v.note = {};
        v.exportNote = {};
        tessly.textureNote = {};
        if (!tessly.openFile.empty()) {
            v.videoName = std::exchange(tessly.openFile, {});
            LoadVideo(v, nullptr, settings.antialiasing);
        }
    }

    ImGui::BeginChild("##TesslyVideo", {0, -30 * scale}, false);
    Heading("Play Tessly video");
    if (ImGui::Checkbox(ll.lookup("Large window").c_str(), &v.large))
        recentre();
    if (ShapeTextureField(tessly, choices, v.texture, scale)) {
        choices = ShapeTextureChoices(tools);
        // As in the viewer, a freshly loaded texture is dropped first so the comparison below
        // takes it up again; the animation may not exist yet.
        if (v.animation)
            v.animation->setTexture(nullptr);
    }
    const sf::Texture* texture = ResolveTexture(choices, v.texture);
    // No redraw is needed here, since the preview is redrawn on every draw while an animation is
    // loaded.
    if (v.animation && texture != v.animation->getTexture())
        v.animation->setTexture(texture);
    InputPath(ll.lookup("Video name").c_str(), v.videoName);
    ImGui::SameLine();
    if (ImGui::Button(ll.lookup("Load").c_str()))
        LoadVideo(v, texture, settings.antialiasing);
    ShowNote(v.note);

    const unsigned fpsMin = 1, fpsMax = 240;
    // The slider edits the unsigned fps in place, clamped to 1..240.
    if (ImGui::SliderScalar(ll.lookup("Frames per second").c_str(), ImGuiDataType_U32, &v.fps, &fpsMin, &fpsMax, "%u",
                            ImGuiSliderFlags_AlwaysClamp))
        v.animator.setFramesPerSecond(static_cast<sf::Uint8>(v.fps));

    const int frames = v.animation ? v.animation->getFrameCount() : 0;
    if (v.animation) {
        ImGui::Text(ll.lookup("totalObjects").c_str(), static_cast<unsigned long long>(v.totalObjects));
        ImGui::Text(ll.lookup("averageObjects").c_str(), static_cast<double>(v.averageObjects));
    }
    if (v.animator.getState() == tyu::FrameAnimator::Stopped) {
        // Play does nothing for a video without frames.
        if (ImGui::Button(ll.lookup("Play").c_str()) && frames > 0)
            v.animator.play();
    } else if (ImGui::Button(ll.lookup("Stop").c_str())) {
        v.animator.stop();
    }
    ImGui::SameLine();
    ImGui::Checkbox(ll.lookup("Loop").c_str(), &v.loop);

    if (v.animator.getState() == tyu::FrameAnimator::Playing) {
        FrameRequests::get().RequestFrames(1);
        v.animator.setLoop(v.loop);
        // While playing, each draw advances the animator by the frame's time step, with the loop
        // setting taken up on every draw.
        v.animator.advance(TimeControl::get().deltaTime);
        // The animator's frame is held to the last valid index, and to 0 when there are no frames,
        // so the slider below gets a value within its range.
        v.shownFrame = std::min<int>(v.animator.getFrame(), std::max(frames - 1, 0));
    }
    if (v.animation) {
        if (frames > 0 && ImGui::SliderInt(ll.lookup("Frame").c_str(), &v.shownFrame, 0, frames - 1, "%d",
                                           ImGuiSliderFlags_AlwaysClamp))
            v.animator.setFrame(static_cast<sf::Uint16>(v.shownFrame));
        DrawVideoPreview(v);
        ShowPreview(v.preview, v.previewSize);
        VideoButtons(v.videoName, texture, v.fps, v.note);
    }

    Heading("Export Tessly video");
    InputPath(ll.lookup("Image names").c_str(), v.imageNames);
    ToolTip(ll.lookup("ruxTooltip1").c_str());
    int range[2] = {v.range.x, v.range.y};
    if (ImGui::InputInt2(ll.lookup("Range").c_str(), range))
        v.range = {std::clamp(range[0], 0, 9999), std::clamp(range[1], 0, 9999)};
    ImGui::Checkbox(ll.lookup("Add zeros").c_str(), &v.addZeros);
    ToolTip(ll.lookup("ruxTooltip2").c_str());
    InputPath(ll.lookup("Output name").c_str(), v.outputName);
    if (ImGui::Button(ll.lookup("Export").c_str())) {
        // The checks run in order: the image names need a * for the number, the range must not run
        // backwards, and only then are the images merged; each note names the .tyv file.
        const std::string path = v.outputName + ".tyv";
        if (v.imageNames.find('*') == std::string::npos)
            v.exportNote = {ll.lookup("tesslyNoStar"), true};
        else if (v.range.y < v.range.x)
            v.exportNote = {ll.lookup("tesslyBadRange"), true};
        else if (Tessly::Merge(v.imageNames, v.outputName, v.range, v.addZeros))
            v.exportNote = {Format("tesslySaved", path), false};
        else
            v.exportNote = {Format("tesslyMergeFailed", path), true};
    }
    ShowNote(v.exportNote);
    ImGui::EndChild();
    if (OkRow(scale, input()))
        close();
}

} // namespace rux
