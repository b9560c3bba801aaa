/*
 * Turns GLSL ES 3.00 sources into a linked program and drains pending GL errors into the log.
 * Build compiles both stages, links them and replaces id_ last, so a failed build leaves an
 * earlier program usable. Objects made on the way are deleted on each failing path. The GL context
 * must be current for these calls, including the destructor's.
 */
#include "engine/render/gl_program.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace ks {
namespace {

std::string ShaderLog(GLuint shader) {
  GLint len = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
  // A shader without a log reports length 0; the one zeroed byte then yields an empty string.
  std::vector<char> log(std::size_t(std::max(len, 1)), '\0');
  glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
  return log.data();
}

GLuint Compile(GLenum type, const std::string& defines, const char* source, const char* name, std::string& error) {
  GLuint shader = glCreateShader(type);
  // GLSL ES wants #version ahead of everything else, so the defines come second and must end in a
  // newline before the source.
  const char* parts[3] = {"#version 300 es\n", defines.c_str(), source};
  glShaderSource(shader, 3, parts, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    error = Cat("shader '", name, "' (", type == GL_VERTEX_SHADER ? "vertex" : "fragment", ", defines: ", defines,
                ") does not compile: ", ShaderLog(shader));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(const char* name, const std::string& defines, const char* vertex, const char* fragment,
                      std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, defines, vertex, name, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, defines, fragment, name, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // While attached to p the shaders are only flagged for deletion; they go when p is deleted.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(std::size_t(std::max(len, 1)), '\0');
    glGetProgramInfoLog(p, GLsizei(log.size()), nullptr, log.data());
    error = Cat("shader '", name, "' (defines: ", defines, ") does not link: ", log.data());
    glDeleteProgram(p);
    return false;
  }
  if (id_) glDeleteProgram(id_);
  id_ = p;
  return true;
}

bool CheckGl(const char* where) {
  bool clean = true;
  // One call returns one recorded error, so it takes a loop to clear several.
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", unsigned(e));
    Log::Error("GL error ", code, " in ", where);
    clean = false;
  }
  return clean;
}

}  // namespace ks
