/*
 * Turns a placed-shape list into SVG text and writes it to a file. Number, Hex, Base64 and Png
 * turn numbers, colours and the texture into text, and Placement gives each shape's transform.
 * SvgDocument writes the header, then, only with a texture, a defs block holding the embedded PNG
 * and one colour filter per distinct colour. It then writes the black background and one element
 * per shape, in list order. SaveSvg writes that text out. stb_image_write is compiled into this
 * file with static linkage.
 */
#include "generator/SvgExport.hpp"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <unordered_set>

namespace rux::tessly {

namespace {
// Gives the shortest text that reads back as the same double, or "0" when to_chars reports an
// error.
std::string Number(double value) {
    std::array<char, 32> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? std::string(text.data(), end) : "0";
}

// Lower-case "#rrggbb" with alpha left out: seven characters plus the terminator fill the eight
// bytes.
std::string Hex(const sf::Color& c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// Standard base64: every 3 input bytes become 4 digits. A last group of n < 3 bytes gives n + 1
// digits padded with '=', so 4 bytes give "xxxx" + "xx==". The reserve is that exact length: (4 +
// 2) / 3 * 4 = 8.
std::string Base64(const std::string& bytes) {
    static const char* const c_digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        // Casting to uint8_t first keeps a negative char from sign-extending into the upper bits.
        std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        if (n > 1)
            v |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        if (n > 2)
            v |= std::uint8_t(bytes[i + 2]);
        // Digit k takes bits 18 - 6k down; with n data bytes only the first n + 1 digits carry
        // data.
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? c_digits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// Encodes the RGBA pixels as PNG with a row stride of width * 4; stb hands the bytes to the
// callback in pieces, which appends them to the string.
std::string Png(const sf::Image& image) {
    std::string bytes;
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
    };
    const sf::Vector2u size = image.getSize();
    stbi_write_png_to_func(append, &bytes, int(size.x), int(size.y), 4, image.getPixelsPtr(), int(size.x) * 4);
    return bytes;
}

// Where the frame file puts the shape: centre (x, row) and the turn it is drawn with.
std::string Placement(const Tessly::Object& shape, unsigned height) {
    // The row is height - y, so with height 100 a shape at y 30 is placed at row 70.
    std::string text =
        "translate(" + std::to_string(shape.x) + " " + std::to_string(std::int64_t(height) - shape.y) + ")";
    // The mask keeps the turn in 0..511 steps of 360/512 degrees; 128 gives rotate(-90), and a
    // turn of 0 adds no rotate.
    const int turn = shape.rotation & 511;
    if (turn != 0)
        text += " rotate(" + Number(-double(turn) * 360.0 / 512.0) + ")";
    return text;
}
} // namespace

std::string SvgDocument(const std::vector<Tessly::Object>& shapes, sf::Vector2u imageSize, const sf::Image* texture) {
    const std::string w = std::to_string(imageSize.x), h = std::to_string(imageSize.y);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                      "width=\"" +
                      w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
    // A null or empty texture falls back to plain filled squares.
    const bool textured = texture && texture->getSize().x > 0 && texture->getSize().y > 0;
    if (textured) {
        // The texture once, and one colour filter per colour in use: painting multiplies
        // the texture by the shape's colour, in the picture's own (sRGB) values.
        svg += "<defs>\n<image id=\"shape\" width=\"1\" height=\"1\" preserveAspectRatio=\"none\" "
               "xlink:href=\"data:image/png;base64," +
               Base64(Png(*texture)) + "\"/>\n";
        // Keyed by 24-bit RGB, so colours that differ only in alpha share one filter.
        std::unordered_set<std::uint32_t> defined;
        for (const Tessly::Object& shape : shapes) {
            const sf::Color& c = shape.color;
            if (!defined.insert((std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b).second)
                continue;
            // The id is "c" plus the hex digits, the same id each shape's filter reference builds.
            // The matrix scales red, green and blue by the colour / 255 and keeps alpha.
            svg += "<filter id=\"c" + Hex(c).substr(1) +
                   "\" color-interpolation-filters=\"sRGB\">"
                   "<feColorMatrix type=\"matrix\" values=\"" +
                   Number(c.r / 255.0) + " 0 0 0 0 0 " + Number(c.g / 255.0) + " 0 0 0 0 0 " + Number(c.b / 255.0) +
                   " 0 0 0 0 0 1 0\"/></filter>\n";
        }
        svg += "</defs>\n";
    }
    // Painted first, so every shape lies over black.
    svg += "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"#000000\"/>\n";
    for (const Tessly::Object& shape : shapes) {
        const std::string size = std::to_string(shape.size);
        // Transforms apply right to left: the 1x1 image is centred on the origin, scaled to the
        // shape's size, then turned and placed.
        if (textured)
            svg += "<use xlink:href=\"#shape\" transform=\"" + Placement(shape, imageSize.y) + " scale(" + size +
                   ") translate(-0.5 -0.5)\" filter=\"url(#c" + Hex(shape.color).substr(1) + ")\"/>\n";
        else
            svg += "<rect x=\"" + Number(-shape.size / 2.0) + "\" y=\"" + Number(-shape.size / 2.0) + "\" width=\"" +
                   size + "\" height=\"" + size + "\" transform=\"" + Placement(shape, imageSize.y) + "\" fill=\"" +
                   Hex(shape.color) + "\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

bool SaveSvg(const std::vector<Tessly::Object>& shapes, sf::Vector2u imageSize, const std::string& path,
             const sf::Image* texture) {
    // Truncates any existing file, and binary mode writes the text byte for byte.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    const std::string svg = SvgDocument(shapes, imageSize, texture);
    file.write(svg.data(), std::streamsize(svg.size()));
    // The flush's state reports a failed write; a file that did not open has already returned
    // false.
    return static_cast<bool>(file.flush());
}

} // namespace rux::tessly
