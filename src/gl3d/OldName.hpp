#pragma once
// The name the tile generator's code still gives this wrapper. Code inside namespace rux says
// gl3d:: and has no need of this header.
namespace rux::gl3d {}
namespace DDD = rux::gl3d;
