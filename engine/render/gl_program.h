// A linked GLSL program and its uniform locations. Internal to the renderer.
#pragma once
#include <GLES3/gl3.h>

#include <string>

namespace ks {

class GlProgram {
public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links "#version 300 es", then `defines` (lines of #define), then each
  // source. On failure `error` holds the driver's log, prefixed with `name` and the defines.
  bool Build(const char* name, const std::string& defines, const char* vertex, const char* fragment, std::string& error);
  GLuint Id() const { return id_; }
  // -1 when the program has no such active uniform (GL ignores writes to -1).
  GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

private:
  GLuint id_ = 0;
};

// Logs and clears pending GL errors; returns false if there were any.
bool CheckGl(const char* where);

}  // namespace ks
