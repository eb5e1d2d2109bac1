#include "gl3d/GL.hpp"
#include "gl3d/VertexBuffer3D.hpp"

namespace rux::gl3d {

unsigned CreateBuffer() {
    GLuint name = 0;
    glGenBuffers(1, &name);
    return name;
}

void DeleteBuffer(unsigned name) {
    if (name)
        glDeleteBuffers(1, &name);
}

// Each upload binds the buffer to GL_ARRAY_BUFFER and replaces its whole store.
void UploadBuffer(unsigned name, const void* data, std::size_t bytes, int usage) {
    // 1 maps to dynamic and 2 to stream; any other value, 0 included, gives static.
    const GLenum glUsage = usage == 1 ? GL_DYNAMIC_DRAW : usage == 2 ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, glUsage);
}

} // namespace rux::gl3d
