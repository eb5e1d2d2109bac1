#pragma once
// Counts the OpenGL draw calls of the whole process: the executable defines glDrawArrays and
// glDrawElements itself, so the graphics library and ImGui's renderer call these, which count
// and forward to the driver's. Include from exactly one source file of an executable (benchmarks, tests).
#include <GL/gl.h>
#include <dlfcn.h>

#include <cstdint>

namespace rux_support {
// Draw calls since the process started; read before and after a frame.
inline std::uint64_t g_drawCalls = 0;
} // namespace rux_support

extern "C" {

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    using Fn = void (*)(GLenum, GLint, GLsizei);
    static const Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glDrawArrays"));
    ++rux_support::g_drawCalls;
    next(mode, first, count);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    using Fn = void (*)(GLenum, GLsizei, GLenum, const void*);
    static const Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glDrawElements"));
    ++rux_support::g_drawCalls;
    next(mode, count, type, indices);
}

} // extern "C"
