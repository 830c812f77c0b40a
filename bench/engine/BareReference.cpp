/*
 * Renders the same models as the engine's frame benchmark through a bare OpenGL path. Create makes
 * an off-screen framebuffer (RGBA8 colour, 24-bit depth), links a two-shader program and uploads
 * each model's vertices into a buffer of its own. DrawFrame then sets fixed states, draws every
 * buffer with its own matrix and reads the frame back. Create must have run, with a current
 * context, before DrawFrame. The destructor deletes each buffer, and each other object only when
 * its handle is nonzero.
 */
#include "BareReference.h"

#include <epoxy/gl.h>

namespace bench {

namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
uniform mat4 worldViewProjection;
void main() {
  gl_Position = worldViewProjection * vec4(position, 1.0);
  gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;
}
)";

const char* kFragment = R"(#version 330 core
out vec4 colour;
void main() { colour = vec4(1.0); }
)";

// Returns the shader even when compilation fails. On failure its log, cut to 1023 characters,
// replaces why.
unsigned Compile(GLenum kind, const char* source, std::string* why) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    *why = log;
  }
  return shader;
}

}  // namespace

bool BareReference::Create(std::uint32_t width, std::uint32_t height,
                           const std::vector<BareModel>& models, std::string* why) {
  width_ = width;
  height_ = height;
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glGenRenderbuffers(1, &colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height));
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height));
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    *why = "incomplete framebuffer";
    return false;
  }
  const GLuint vs = Compile(GL_VERTEX_SHADER, kVertex, why);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragment, why);
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  if (!linked) {
    // A compile log already in why is kept as the reason, because it tells more than the link
    // failure does.
    if (why->empty()) *why = "the pass-through program does not link";
    return false;
  }
  matrixAt_ = glGetUniformLocation(program_, "worldViewProjection");
  glGenVertexArrays(1, &vertexArray_);
  for (const BareModel& model : models) {
    // Count is vertices, one per list entry. The buffer handle is filled by the next call.
    Draw draw{0, static_cast<int>(model.vertices->size()), model.worldViewProjection};
    glGenBuffers(1, &draw.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, draw.buffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(model.vertices->size() * sizeof(scene::DrawVertex)),
                 model.vertices->data(), GL_STATIC_DRAW);
    draws_.push_back(draw);
  }
  return true;
}

BareReference::~BareReference() {
  for (const Draw& draw : draws_) glDeleteBuffers(1, &draw.buffer);
  if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
  if (program_) glDeleteProgram(program_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (colour_) glDeleteRenderbuffers(1, &colour_);
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
}

void BareReference::DrawFrame(std::vector<std::uint8_t>& pixels) {
  // The renderer's fixed states: depth test, back faces culled with the same winding.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  glClearColor(0, 0, 1, 1);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(program_);
  glBindVertexArray(vertexArray_);
  // One vertex array serves every draw, so attribute 0 is enabled once here. Its pointer is set
  // again per draw because the bound buffer changes.
  glEnableVertexAttribArray(0);
  for (const Draw& draw : draws_) {
    // GL_FALSE hands over the row-vector matrix unchanged. GL reads it as column-major, so matrix
    // * position in the shader equals position * matrix.
    glUniformMatrix4fv(matrixAt_, 1, GL_FALSE, draw.matrix.m.data());
    glBindBuffer(GL_ARRAY_BUFFER, draw.buffer);
    // Takes the first three floats of each vertex as the position, stepping by the whole vertex
    // size.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(scene::DrawVertex), nullptr);
    glDrawArrays(GL_TRIANGLES, 0, draw.count);
  }
  // Four bytes a pixel. For example, 1920 x 1080 needs 8,294,400 bytes. Rows arrive bottom row
  // first, as glReadPixels gives them.
  pixels.resize(static_cast<std::size_t>(width_) * height_ * 4);
  glReadPixels(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), GL_BGRA,
               GL_UNSIGNED_BYTE, pixels.data());
}

}  // namespace bench
