#pragma once

#include "Tessly.hpp"

#include <SFML/Graphics/Image.hpp>

#include <string>
#include <vector>

namespace rux::tessly {

// The generated picture as an SVG document: a black background the size of the image (also
// the view box), then one element per shape in painting order. Without a texture a shape is
// a rotated square filled with its colour; with one it is the texture, embedded once as a
// PNG, drawn over the square and multiplied by the shape's colour as the generator paints it.
std::string SvgDocument(const std::vector<Tessly::Object>& shapes, sf::Vector2u imageSize, const sf::Image* texture);

// Writes SvgDocument to path; false when the file cannot be written.
bool SaveSvg(const std::vector<Tessly::Object>& shapes, sf::Vector2u imageSize, const std::string& path,
             const sf::Image* texture);

} // namespace rux::tessly
