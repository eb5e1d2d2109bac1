/*
 * Builds one GLSL program one stage at a time and sets its uniforms. Each loadFromMemory compiles
 * a stage, attaches it, relinks the whole program and empties the uniform location cache, so a
 * program loaded with vertex then fragment source links twice, the first time with one stage only.
 * The setters change the program currently in use, so BindShader must come before them.
 */
#include "gl3d/GL.hpp"
#include "gl3d/Shader3D.hpp"

#include <SFML/System/Err.hpp>

#include <algorithm>
#include <ostream>
#include <vector>

namespace rux::gl3d {

namespace {
// The driver's messages about a shader (glGetShaderiv, glGetShaderInfoLog) or a program.
template <class GetValue, class GetLog> std::string InfoLog(GLuint id, GetValue getValue, GetLog getLog) {
    GLint length = 0;
    getValue(id, GL_INFO_LOG_LENGTH, &length);
    // At least one byte, so the buffer has a terminator even when the driver reports no log.
    std::vector<char> log(std::max(length, 1));
    getLog(id, length, nullptr, log.data());
    // The log is null-terminated, so the string stops at its end.
    return log.data();
}

std::string ShaderLog(GLuint shader) { return InfoLog(shader, glGetShaderiv, glGetShaderInfoLog); }
std::string ProgramLog(GLuint program) { return InfoLog(program, glGetProgramiv, glGetProgramInfoLog); }
} // namespace

Shader3D::~Shader3D() {
    if (m_program)
        glDeleteProgram(m_program);
}

bool Shader3D::loadFromMemory(const std::string& source, Type type) {
    // The program is created on the first load and kept for every later one.
    if (!m_program)
        m_program = glCreateProgram();
    const GLuint shader = glCreateShader(type == Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);

    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        sf::err() << ShaderLog(shader) << "Failed to compile shader!" << std::endl;
        // The program keeps the stages attached before; only this one is thrown away.
        glDeleteShader(shader);
        m_usable = false;
        return false;
    }
    glAttachShader(m_program, shader);
    glLinkProgram(m_program);
    // Deleting an attached shader only marks it; GL frees it when the program is deleted.
    glDeleteShader(shader);
    // Relinking can move uniforms, so every cached location is dropped.
    m_locations.clear();

    glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        sf::err() << ProgramLog(m_program) << "Failed to link shader!" << std::endl;
        m_usable = false;
        return false;
    }
    // Validation judges the program against the current state, which the caller has
    // not finished setting up yet; a failure is worth a message but not a stop.
    glValidateProgram(m_program);
    glGetProgramiv(m_program, GL_VALIDATE_STATUS, &ok);
    if (ok != GL_TRUE)
        sf::err() << ProgramLog(m_program) << "Failed to validate program!" << std::endl;
    return true;
}

int Shader3D::location(const std::string& name) {
    const auto found = m_locations.find(name);
    if (found != m_locations.end())
        return found->second;
    // An unknown name gives -1, which is cached like any other; GL ignores uniform calls at -1, so
    // a misspelt name changes nothing without a message.
    const int loc = glGetUniformLocation(m_program, name.c_str());
    m_locations.emplace(name, loc);
    return loc;
}

void Shader3D::setUniform(const std::string& name, int v) { glUniform1i(location(name), v); }
void Shader3D::setUniform(const std::string& name, float v) { glUniform1f(location(name), v); }
void Shader3D::setUniform(const std::string& name, const sf::Vector2f& v) { glUniform2f(location(name), v.x, v.y); }
void Shader3D::setUniform(const std::string& name, const sf::Vector2i& v) { glUniform2i(location(name), v.x, v.y); }
void Shader3D::setUniform(const std::string& name, const sf::Vector3f& v) {
    glUniform3f(location(name), v.x, v.y, v.z);
}
void Shader3D::setUniform(const std::string& name, const sf::Vector3i& v) {
    glUniform3i(location(name), v.x, v.y, v.z);
}
void Shader3D::setUniform(const std::string& name, const sf::Color& v) { setUniform(name, ColorF(v)); }
void Shader3D::setUniform(const std::string& name, const ColorF& v) { glUniform4f(location(name), v.r, v.g, v.b, v.a); }
void Shader3D::setUniform(const std::string& name, const Transform3D& v) {
    // GL_TRUE passes the 16 floats transposed, reading getMatrix's values row by row.
    glUniformMatrix4fv(location(name), 1, GL_TRUE, v.getMatrix());
}

// Null binds program 0, so nothing is in use.
void BindShader(const Shader3D* shader) { glUseProgram(shader ? shader->getHandle() : 0); }

} // namespace rux::gl3d
