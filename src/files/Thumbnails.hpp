#pragma once
// Thumbnails of the files panel: 64 x 64 JPEG pictures cached in "Cache/Thumbnails" under the
// SHA-256 of the image file's bytes, so identical images share one file and a changed image
// gets a new one. Everything here runs on the loader thread: no OpenGL.
#include <SFML/Graphics/Image.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rux {

inline constexpr unsigned c_thumbnailSize = 64;
// Larger files are neither hashed nor shown as thumbnails.
inline constexpr std::uintmax_t c_thumbnailMaxFileBytes = 100000000;
// Images with more pixels are not decoded, whatever their sides: the decoder would need
// four bytes for each.
inline constexpr std::uint64_t c_thumbnailMaxPixels = std::uint64_t(1) << 26;

// The SHA-256 digest of `bytes` as 64 lowercase hex digits.
std::string Sha256Hex(std::string_view bytes);

// The digest of a file's bytes; false (hash empty) when it cannot be read or is larger than
// c_thumbnailMaxFileBytes.
bool ImageHash(const std::filesystem::path& file, std::string& hash);

// The picture scaled to fit 64 x 64 (its larger side fills it), centred, over black: averaged
// when it shrinks, nearest pixel when it grows. Nothing when the bytes do not decode, or the
// header declares a side above `maxSide` or more than c_thumbnailMaxPixels pixels; the header
// is read before anything is decoded.
std::optional<sf::Image> MakeThumbnail(std::string_view encoded, unsigned maxSide);

// Writes the thumbnail of `image` as a JPEG (quality 90) to cache / hash, creating the cache
// folder when missing; false when the picture cannot be made or the file cannot be written.
bool CreateThumbnail(const std::filesystem::path& image, const std::string& hash,
                     const std::filesystem::path& cache, unsigned maxSide);

// The thumbnail of `image`: read from the cache, or made and cached first. Nothing for files
// without a thumbnail.
std::optional<sf::Image> LoadThumbnail(const std::filesystem::path& image, const std::filesystem::path& cache,
                                       unsigned maxSide);

} // namespace rux
