/*
 * Turns placed shapes into a frame body and writes it to disk, either as one frame file or as a
 * series of bodies in a video file. Both files begin with a six-character tag followed by the
 * picture width and height, each as two bytes with the low byte first. The video header adds a
 * two-byte frame count. The encoded bodies follow, as EncodeFrameBody produces them.
 */
#include "Tessly.hpp"

#include "generator/VideoSave.hpp"

#include <fstream>

namespace rux::tessly {

// The body's rotation and size come from the first shape; an empty list keeps the FrameBody
// defaults.
FrameBody ToFrameBody(const std::vector<Tessly::Object>& shapes, sf::Vector2u imageSize, unsigned flags) {
    FrameBody body;
    body.flags = flags;
    if (!shapes.empty()) {
        body.rotation = shapes.front().rotation;
        body.size = shapes.front().size;
    }
    body.shapes.reserve(shapes.size());
    const int height = static_cast<int>(imageSize.y);
    for (const Tessly::Object& o : shapes) {
        FrameShape s;
        s.x = o.x;
        // y is flipped against the picture height: with a height of 480, a y of 100 is stored as
        // 380.
        s.y = height - o.y;
        s.rotation = o.rotation;
        s.size = o.size;
        s.red = o.color.r;
        s.green = o.color.g;
        s.blue = o.color.b;
        body.shapes.push_back(s);
    }
    return body;
}

bool SaveVideo(const std::vector<FrameBody>& frames, sf::Vector2u imageSize, const std::string& path) {
    // The count has only two bytes in the header, so a longer series is refused before any file is
    // created.
    if (frames.size() > 65535)
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    const std::size_t count = frames.size();
    // clang-format off
    const char header[12] = {'T', 'Y', 'V', '0', '0', '2',
                             char(imageSize.x & 0xFF), char((imageSize.x >> 8) & 0xFF),
                             char(imageSize.y & 0xFF), char((imageSize.y >> 8) & 0xFF),
                             char(count & 0xFF), char((count >> 8) & 0xFF)};
    // clang-format on
    file.write(header, sizeof header);
    for (const FrameBody& body : frames) {
        const std::string encoded = EncodeFrameBody(body);
        file.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
    }
    // A failed write leaves the stream in an error state, so this one result covers every earlier
    // write.
    return static_cast<bool>(file.flush());
}

} // namespace rux::tessly

bool Tessly::Save(const std::vector<Tessly::Object>& shapes, sf::Vector2u imageSize, const std::string& path,
                  unsigned flags) {
    // The body is built before the file is opened, so an open failure leaves the shape list
    // unused.
    const rux::tessly::FrameBody body = rux::tessly::ToFrameBody(shapes, imageSize, flags);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    // clang-format off
    const char header[10] = {'T', 'Y', 'U', '0', '0', '2',
                             char(imageSize.x & 0xFF), char((imageSize.x >> 8) & 0xFF),
                             char(imageSize.y & 0xFF), char((imageSize.y >> 8) & 0xFF)};
    // clang-format on
    file.write(header, sizeof header);
    const std::string encoded = rux::tessly::EncodeFrameBody(body);
    file.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
    return static_cast<bool>(file.flush());
}
