#pragma once

#include "Tessly.hpp"
#include "generator/FrameCodec.hpp"

#include <string>
#include <vector>

namespace rux::tessly {

// The generator's records as a frame body; flags as for Save.
FrameBody ToFrameBody(const std::vector<Tessly::Object>& shapes, sf::Vector2u imageSize, unsigned flags);

// Writes a video file of frame bodies (at most 65535). False when it cannot be written.
bool SaveVideo(const std::vector<FrameBody>& frames, sf::Vector2u imageSize, const std::string& path);

} // namespace rux::tessly
