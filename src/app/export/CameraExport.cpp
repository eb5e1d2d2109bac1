/*
 * Turns a camera's rendered view into image file bytes and writes them. CameraRenderSize checks
 * each side of the render before it is made, ImageFormatOf picks the encoder from the extension,
 * and EncodeImage runs it into a string. CameraExportJob packs encoding and writing into one job
 * for the export worker, which reports progress through an atomic float.
 */
#include "app/export/CameraExport.hpp"

#include "level/AtomicFile.hpp"

#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace rux {

namespace {

// The encoders' write callback: the context is the output string, and each piece is appended to
// it.
void Append(void* context, void* data, int size) {
    if (size > 0)
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::string Side(float side, float multiplier, unsigned maxTextureSize, unsigned& out) {
    // The product is taken in double, so a large side times the multiplier cannot overflow a
    // float.
    const double pixels = static_cast<double>(side) * static_cast<double>(multiplier);
    if (!std::isfinite(pixels))
        return "its size is not a finite number";
    if (pixels < 1.0)
        return "it is smaller than one pixel";
    // With a limit of 4096, 4096.9 passes and truncates to 4096, while 4097 fails; 800 times 1.5
    // gives 1200, and 0.5 times 1.9 gives 0.95, which is below one pixel.
    if (pixels >= static_cast<double>(maxTextureSize) + 1.0)
        return "it is larger than the largest texture (" + std::to_string(maxTextureSize) + " pixels a side)";
    out = static_cast<unsigned>(pixels);
    return {};
}

} // namespace

std::string CameraRenderSize(sf::Vector2f viewSize, float multiplier, unsigned maxTextureSize, sf::Vector2u& size) {
    // The width is checked first, and the height only when the width passes; the first reason is
    // returned.
    std::string why = Side(viewSize.x, multiplier, maxTextureSize, size.x);
    if (why.empty())
        why = Side(viewSize.y, multiplier, maxTextureSize, size.y);
    return why;
}

std::string ImageFormatOf(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // The cast to unsigned char keeps tolower's argument valid for every byte: "Shot.PNG" gives
    // "png".
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".png" || ext == ".bmp" || ext == ".tga" || ext == ".jpg")
        return ext.substr(1);
    if (ext == ".jpeg")
        return "jpg";
    return {};
}

bool EncodeImage(const sf::Image& image, std::string_view format, std::string& bytes) {
    bytes.clear();
    const sf::Vector2u size = image.getSize();
    // The row stride, w times 4, must fit in an int, as the encoders take int sizes.
    if (size.x == 0 || size.y == 0 || size.x > 0x7FFFFFFFu / 4 || size.y > 0x7FFFFFFFu)
        return false;
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    const void* pixels = image.getPixelsPtr();
    // An unknown format runs no encoder, so `ok` stays 0.
    int ok = 0;
    if (format == "png")
        ok = stbi_write_png_to_func(Append, &bytes, w, h, 4, pixels, w * 4);
    else if (format == "bmp")
        ok = stbi_write_bmp_to_func(Append, &bytes, w, h, 4, pixels);
    else if (format == "tga")
        ok = stbi_write_tga_to_func(Append, &bytes, w, h, 4, pixels);
    else if (format == "jpg")
        ok = stbi_write_jpg_to_func(Append, &bytes, w, h, 4, pixels, 90);
    return ok != 0 && !bytes.empty();
}

float WriteProgress(std::size_t written, std::size_t total) {
    // Writing covers progress 0.75 to 1: 512 of 1024 bytes gives 0.875, and a total of 0 gives
    // 0.75.
    return total ? 0.75f + 0.25f * static_cast<float>(static_cast<double>(written) / static_cast<double>(total)) : 0.75f;
}

ExportWorker::Job CameraExportJob(sf::Image image, std::filesystem::path target) {
    // The job owns the image and the path, so it can run on the worker after the caller returns.
    return [image = std::move(image), target = std::move(target)](std::atomic<float>& progress) -> std::string {
        progress = 0.5f;
        const std::string format = ImageFormatOf(target);
        if (format.empty())
            return "Cannot export to " + target.string() + ": the name needs the extension .png, .bmp, .tga or .jpg.";
        std::string bytes;
        if (!EncodeImage(image, format, bytes))
            return "Cannot export to " + target.string() + ": the image could not be encoded as " + format + ".";
        std::string error;
        // Each written chunk moves the progress bar forward.
        if (!WriteFileAtomically(target, bytes, c_exportChunk,
                                 [&](std::size_t written, std::size_t total) { progress = WriteProgress(written, total); },
                                 &error))
            return "Cannot export to " + target.string() + ": " + error + ".";
        return {};
    };
}

} // namespace rux
