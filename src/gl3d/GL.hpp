#pragma once
// The small OpenGL wrapper the tile generator draws with, in namespace rux::gl3d: render
// targets (framebuffers over textures), GLSL programs, textures, vertex buffers, and the
// 4 x 4 transforms and projections they take. Only its .cpp files and the generator's own GL
// code include this header.
//
// OpenGL entry points come from libepoxy, which resolves them in whatever context is
// current. It must be included before any other OpenGL header.
#include <epoxy/gl.h>
