#pragma once
// Rendering a camera's view to an image file: the size checks, the encoders and the export
// worker's job that encodes and writes the image.
#include "app/export/ExportWorker.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace rux {

// The bytes written between two progress steps.
inline constexpr std::size_t c_exportChunk = 1024 * 1024;

// The pixel size of a camera render: the view size times the multiplier, each side truncated.
// Empty when the render can be made; otherwise why not (a side that is not finite, below one
// pixel or above maxTextureSize).
std::string CameraRenderSize(sf::Vector2f viewSize, float multiplier, unsigned maxTextureSize, sf::Vector2u& size);

// "png", "bmp", "tga" or "jpg" after the path's extension in any case (".jpeg" is "jpg");
// empty for a missing or unknown extension.
std::string ImageFormatOf(const std::filesystem::path& path);

// Encodes the image in `format` (see ImageFormatOf); false for an unknown format, an empty
// image or a failed encoding.
bool EncodeImage(const sf::Image& image, std::string_view format, std::string& bytes);

// The progress shown before the chunk that starts at `written` of `total` bytes.
float WriteProgress(std::size_t written, std::size_t total);

// The export worker's job for a rendered image: progress 0.5, encode, then write through the
// atomic writer in c_exportChunk pieces with progress 0.75 to 1. It returns the reason when
// nothing was written.
ExportWorker::Job CameraExportJob(sf::Image image, std::filesystem::path target);

} // namespace rux
