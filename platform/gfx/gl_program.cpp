// GLSL program building with readable logs, and the device's private matrix helpers.
#include "platform/gfx/gl_program.h"

#include <cmath>
#include <epoxy/gl.h>
#include <utility>

namespace plat::gfx {

namespace {

// The info log of a shader or program object.
template <typename GetIv, typename GetLog> std::string InfoLog(GLuint object, GetIv getIv, GetLog getLog) {
    GLint len = 0;
    getIv(object, GL_INFO_LOG_LENGTH, &len);
    // At least one character, so the buffer is valid even when the driver reports an empty log.
    std::string text(static_cast<size_t>(len > 0 ? len : 1), '\0');
    getLog(object, len, nullptr, text.data());
    // Going through c_str drops the terminating NUL that GL counts in the log length.
    return text.c_str();
}

unsigned CompileStage(GLenum type, const std::string& source, const char* label, std::string* log) {
    GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        *log += std::string(label) + ": " + InfoLog(s, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

// Both stages are compiled before either result is tested, so one call logs the errors of both.
// The caller owns the returned program.
unsigned LinkProgram(const std::string& vertex, const std::string& fragment, std::string* log) {
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, "vertex shader", log);
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment, "fragment shader", log);
    if (!vs || !fs) {
        // Deleting name 0 is ignored by GL, so the stage that failed needs no test.
        glDeleteShader(vs);
        glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; they go away with the program, so the
    // caller has nothing but the program to release.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        *log += "link: " + InfoLog(p, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

} // namespace plat::gfx
