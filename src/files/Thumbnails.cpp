/*
 * Builds the files panel's thumbnails from image files and keeps them in a JPEG cache.
 * LoadThumbnail reads the file once, names the cache file after the SHA-256 of its bytes, and uses
 * the cached JPEG when one of the right size exists. Otherwise MakeThumbnail checks the header's
 * size against the limits before stb_image decodes anything. Fit averages the picture down onto a
 * black 64 x 64 square, and WriteJpeg stores the result through AtomicFileWriter.
 */
#include "files/Thumbnails.hpp"

#include "level/AtomicFile.hpp"

#include <openssl/evp.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace rux {

namespace {

constexpr int c_jpegQuality = 90;

// Gives false for a missing, unreadable or oversized file; the gcount check also fails when fewer
// bytes arrive than file_size reported.
bool ReadSmallFile(const fs::path& file, std::string& bytes) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size > c_thumbnailMaxFileBytes)
        return false;
    std::ifstream in(file, std::ios::binary);
    bytes.resize(static_cast<std::size_t>(size));
    return in.read(bytes.data(), static_cast<std::streamsize>(size)) && in.gcount() == static_cast<std::streamsize>(size);
}

struct StbiFree {
    void operator()(unsigned char* p) const { stbi_image_free(p); }
};
using Pixels = std::unique_ptr<unsigned char, StbiFree>;

Pixels Decode(std::string_view encoded, int& w, int& h) {
    int channels = 0;
    // Asking for 4 channels makes stb_image return RGBA whatever the source has; `channels` only
    // receives the source's own count.
    return Pixels(stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(encoded.data()),
                                        static_cast<int>(encoded.size()), &w, &h, &channels, 4));
}

// The RGBA picture w x h fitted into the thumbnail, premultiplied over black.
sf::Image Fit(const unsigned char* rgba, int w, int h) {
    const int side = static_cast<int>(c_thumbnailSize);
    // w and h are positive here, since MakeThumbnail rejects anything else first. For 200 x 100,
    // scale is 0.32, giving 64 x 32 placed at (0, 16).
    const double scale = static_cast<double>(side) / std::max(w, h);
    // The clamp keeps a very thin picture visible: 1000 x 1 gives lround(0.064) = 0, raised to one
    // row.
    const int dw = std::clamp(static_cast<int>(std::lround(w * scale)), 1, side);
    const int dh = std::clamp(static_cast<int>(std::lround(h * scale)), 1, side);
    const int ox = (side - dw) / 2, oy = (side - dh) / 2;
    sf::Image out;
    // Filled with opaque black, so the margins around a non-square picture stay black.
    out.create(c_thumbnailSize, c_thumbnailSize, sf::Color::Black);
    for (int y = 0; y < dh; ++y) {
        // Source rows and columns that fall into this pixel: at least one, several when shrinking.
        const int y0 = std::min(h - 1, static_cast<int>(y / scale));
        // For x = 1 at scale 0.32, columns 3 to 6 are averaged; when enlarging 16 to 64 (scale 4),
        // x = 5 takes only column 1, which gives nearest-pixel scaling.
        const int y1 = std::max(y0 + 1, std::min(h, static_cast<int>(std::ceil((y + 1) / scale))));
        for (int x = 0; x < dw; ++x) {
            const int x0 = std::min(w - 1, static_cast<int>(x / scale));
            const int x1 = std::max(x0 + 1, std::min(w, static_cast<int>(std::ceil((x + 1) / scale))));
            std::uint64_t sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const unsigned char* p = rgba + (static_cast<std::size_t>(sy) * w + sx) * 4;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += static_cast<std::uint64_t>(p[c]) * p[3];
                }
            // The 255 turns the alpha weighting back into a 0 to 255 value; the division below
            // truncates.
            const std::uint64_t n = static_cast<std::uint64_t>(y1 - y0) * (x1 - x0) * 255;
            out.setPixel(static_cast<unsigned>(ox + x), static_cast<unsigned>(oy + y),
                         sf::Color(static_cast<sf::Uint8>(sum[0] / n), static_cast<sf::Uint8>(sum[1] / n),
                                   static_cast<sf::Uint8>(sum[2] / n)));
        }
    }
    return out;
}

void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

bool WriteJpeg(const sf::Image& image, const fs::path& file) {
    std::string jpeg;
    const sf::Vector2u size = image.getSize();
    // Every pixel is opaque here, so the JPEG writer's lack of alpha loses nothing.
    if (!stbi_write_jpg_to_func(AppendBytes, &jpeg, static_cast<int>(size.x), static_cast<int>(size.y), 4,
                                image.getPixelsPtr(), c_jpegQuality))
        return false;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // Whole or not at all, since another editor may read the cache at the same time; not
    // synced, since a thumbnail lost in a crash is simply made again.
    AtomicFileWriter out(file);
    // With && nothing is committed after a failed write.
    return out.Write(jpeg.data(), jpeg.size()) && out.Commit(false);
}

std::optional<sf::Image> ReadCached(const fs::path& file) {
    std::string bytes;
    int w = 0, h = 0;
    if (!ReadSmallFile(file, bytes))
        return std::nullopt;
    const Pixels pixels = Decode(bytes, w, h);
    // A cached file that is not exactly 64 x 64 is ignored, and the caller then makes the
    // thumbnail again.
    if (!pixels || w != static_cast<int>(c_thumbnailSize) || h != static_cast<int>(c_thumbnailSize))
        return std::nullopt;
    sf::Image image;
    image.create(c_thumbnailSize, c_thumbnailSize, pixels.get());
    return image;
}

} // namespace

std::string Sha256Hex(std::string_view bytes) {
    // Sized for any digest; for SHA-256 `length` becomes 32, giving 64 hex digits.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr))
        return {};
    static const char* const c_hex = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < length; ++i) {
        // High nibble first: the byte 0xA5 becomes "a5".
        hex += c_hex[digest[i] >> 4];
        hex += c_hex[digest[i] & 15];
    }
    return hex;
}

bool ImageHash(const fs::path& file, std::string& hash) {
    hash.clear();
    std::string bytes;
    if (!ReadSmallFile(file, bytes))
        return false;
    hash = Sha256Hex(bytes);
    return !hash.empty();
}

std::optional<sf::Image> MakeThumbnail(std::string_view encoded, unsigned maxSide) {
    int w = 0, h = 0, channels = 0;
    // stb_image takes the length as an int, so larger buffers are refused; stbi_info reads only
    // the header.
    if (encoded.size() > static_cast<std::size_t>(INT32_MAX) ||
        !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(encoded.data()), static_cast<int>(encoded.size()), &w,
                               &h, &channels))
        return std::nullopt;
    // maxSide 0 refuses every image. 8192 x 8192 is exactly 2^26 pixels and passes, while 10000 x
    // 7000 does not.
    if (w <= 0 || h <= 0 || static_cast<unsigned>(std::max(w, h)) > maxSide ||
        static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > c_thumbnailMaxPixels)
        return std::nullopt;
    const Pixels pixels = Decode(encoded, w, h);
    if (!pixels)
        return std::nullopt;
    return Fit(pixels.get(), w, h);
}

bool CreateThumbnail(const fs::path& image, const std::string& hash, const fs::path& cache, unsigned maxSide) {
    std::string bytes;
    if (hash.empty() || !ReadSmallFile(image, bytes))
        return false;
    const auto thumbnail = MakeThumbnail(bytes, maxSide);
    // The cache file is named after the caller's hash; it is not worked out again from the bytes.
    return thumbnail && WriteJpeg(*thumbnail, cache / hash);
}

std::optional<sf::Image> LoadThumbnail(const fs::path& image, const fs::path& cache, unsigned maxSide) {
    // One read serves the hash and, when the cache has no picture yet, the decoder.
    std::string bytes;
    if (!ReadSmallFile(image, bytes))
        return std::nullopt;
    const std::string hash = Sha256Hex(bytes);
    if (hash.empty())
        return std::nullopt;
    const fs::path cached = cache / hash;
    if (auto picture = ReadCached(cached))
        return picture;
    // The freshly made picture is returned rather than the JPEG copy, so only later loads see the
    // compressed version.
    auto thumbnail = MakeThumbnail(bytes, maxSide);
    if (thumbnail)
        WriteJpeg(*thumbnail, cached);  // a cache that cannot be written only costs time
    return thumbnail;
}

} // namespace rux
