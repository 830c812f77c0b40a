/*
 * Implements the device over OpenGL 3.3 on the context current when it is created. Resources wrap
 * GL names and share the device's liveness flag, so their destructors delete those names only
 * while the device exists. Setters mostly record bindings, and Draw asks CurrentProgram for a
 * program linked once per vertex shader, pixel shader and layout and then cached. Vertex
 * attributes are respecified only when an input has changed. The device's images are top row
 * first, so viewports and read-backs are flipped against OpenGL's bottom-up origin. Creation calls
 * first drain stale GL errors and then turn any new error into a result code.
 */
#include "gpu/opengl/GlDevice.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "platform/ByteBuffer.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"

namespace gpu {

namespace {

// Set false when the device goes away: GL names of resources that outlive it are then left to
// the context's destruction instead of being deleted without a current context.
using Liveness = std::shared_ptr<bool>;

// `target` is GL_ARRAY_BUFFER or GL_UNIFORM_BUFFER. Only constant buffers have a non-empty shadow,
// which is how MapDiscard tells the two kinds apart.
class GlBuffer : public Buffer {
 public:
  GlBuffer(Liveness alive, GLenum target) : alive_(std::move(alive)), target(target) {
    glGenBuffers(1, &name);
  }
  ~GlBuffer() override {
    // Once the device is gone the name is left to the context rather than deleted without one.
    if (*alive_) glDeleteBuffers(1, &name);
  }
  Liveness alive_;
  GLenum target;
  GLuint name = 0;
  // Constant buffers: the CPU copy written between MapDiscard and Unmap.
  std::vector<std::byte> shadow;
  bool mapped = false;
};

class GlTexture2D : public Texture2D {
 public:
  explicit GlTexture2D(Liveness alive) : alive_(std::move(alive)) { glGenTextures(1, &name); }
  ~GlTexture2D() override {
    if (*alive_) glDeleteTextures(1, &name);
  }
  Liveness alive_;
  GLuint name = 0;
  TextureDesc desc;
  // The CPU copy written between MapDiscard and Unmap, held only while mapped.
  platform::ByteBuffer staging;
  bool mapped = false;
};

// No GL object of its own: binding the view binds its texture's name, and holding the texture
// keeps that name alive.
class GlView : public Texture {
 public:
  std::shared_ptr<GlTexture2D> texture;
};

class GlShader : public Shader {
 public:
  // Any stage other than Vertex becomes a fragment shader.
  GlShader(Liveness alive, ShaderStage stage)
      : alive_(std::move(alive)),
        stage(stage),
        name(glCreateShader(stage == ShaderStage::Vertex ? GL_VERTEX_SHADER
                                                         : GL_FRAGMENT_SHADER)) {}
  ~GlShader() override {
    if (*alive_) glDeleteShader(name);
  }
  Liveness alive_;
  ShaderStage stage;
  GLuint name;
  std::string source;  // as compiled, the entry point's define included
};

// Whether the source declares a vertex input of this name ("in <type> name;"). Inputs the
// program does not read are not attributes of the linked program, yet they are part of its input
// signature.
bool DeclaresInput(const std::string& source, const std::string& name) {
  // Each whole-word hit (space or tab before; ';', space or end after) is tested on the text from
  // its line start up to the name. "in vec2 uv;" starts with "in ", and "layout(location = 0) in
  // vec3 pos;" contains " in ". "uniform float pos;" fails both tests and the search goes on.
  std::size_t at = 0;
  while ((at = source.find(name, at)) != std::string::npos) {
    const std::size_t end = at + name.size();
    const bool whole = (at > 0 && (source[at - 1] == ' ' || source[at - 1] == '\t')) &&
                       (end >= source.size() || source[end] == ';' || source[end] == ' ');
    if (whole) {
      const std::size_t lineStart = source.rfind('\n', at);
      const std::string line =
          source.substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                        at - (lineStart == std::string::npos ? 0 : lineStart + 1));
      const std::size_t first = line.find_first_not_of(" \t");
      if (first != std::string::npos && line.compare(first, 3, "in ") == 0) return true;
      if (line.find(" in ") != std::string::npos) return true;
    }
    // Resumes after this hit, so every occurrence is tried.
    at = end;
  }
  return false;
}

// A created program shares the compiled shader object of its code.
class GlProgramStage : public Shader {
 public:
  // Each created stage is a separate object, so CurrentProgram's key tells two stages apart even
  // when they share compiled code.
  std::shared_ptr<GlShader> code;
};

// The name is copied, so the layout does not depend on the caller's strings after creation.
struct GlElement {
  std::string name;
  std::uint32_t components;
  std::uint32_t offset;
};

class GlLayout : public InputLayout {
 public:
  std::vector<GlElement> elements;
  std::uint32_t stride = 0;
};

// Only the description is stored; SetRasterizerState turns it into GL state when bound.
class GlRasterizer : public State {
 public:
  RasterizerDesc desc;
};

class GlSampler : public State {
 public:
  explicit GlSampler(Liveness alive) : alive_(std::move(alive)) { glGenSamplers(1, &name); }
  ~GlSampler() override {
    if (*alive_) glDeleteSamplers(1, &name);
  }
  Liveness alive_;
  GLuint name = 0;
};

// Applied by SetBlendState; only `enabled` is read.
class GlBlend : public State {
 public:
  BlendDesc desc;
};

class GlDepth : public DepthBuffer {
 public:
  explicit GlDepth(Liveness alive) : alive_(std::move(alive)) { glGenRenderbuffers(1, &name); }
  ~GlDepth() override {
    if (*alive_) glDeleteRenderbuffers(1, &name);
  }
  Liveness alive_;
  GLuint name = 0;
  std::uint32_t width = 0, height = 0;
  // Set by a clear, reset by any draw while the buffer is bound: a second clear to the same
  // value before anything is drawn would change nothing, and is left out.
  bool cleared = false;
  // Compared with the requested value, so a clear to a different value is still done.
  float clearedTo = 0;
};

// A framebuffer whose colour is a renderbuffer of its own; attachedDepth records which depth
// buffer is attached, compared by address in SetRenderTargets so the attach call is made only on a
// change.
class GlTarget : public RenderTarget {
 public:
  explicit GlTarget(Liveness alive) : alive_(std::move(alive)) {
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour);
  }
  ~GlTarget() override {
    if (!*alive_) return;
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
  }
  Liveness alive_;
  GLuint framebuffer = 0;
  GLuint colour = 0;
  std::uint32_t width = 0, height = 0;
  const GlDepth* attachedDepth = nullptr;
};

// An empty string when the driver reports no log.
std::string ShaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
  return log;
}

// Errors are sticky until read: one left behind by an earlier call (of ours or of a toolkit
// sharing the context) would otherwise be taken for a failure of the next creation. A lost
// context may report an error on every read, so the loop is bounded.
void ClearErrors() {
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

std::string ProgramLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) glGetProgramInfoLog(program, length, nullptr, log.data());
  return log;
}

}  // namespace

// Holds the handles of both stages and the layout, so the objects whose addresses form its cache
// key cannot be freed and their addresses reused while the entry exists. A failed link is cached
// too (linked false), so a bad combination is not relinked on every draw.
struct GlDevice::Program {
  GLuint name = 0;
  ShaderHandle vertex, pixel;
  InputLayoutHandle layout;
  // Read back after linking; -1 where the linker dropped an input the program never reads.
  std::vector<GLint> locations;  // per layout element
  bool linked = false;
};

std::shared_ptr<GlDevice> GlDevice::CreateOnCurrentContext() {
  // epoxy reports the version of the current context; 0 or a failed query means there is none.
  const auto* version = glGetString(GL_VERSION);
  // epoxy encodes the version as 10*major+minor, so 4.6 gives 46 and passes while 3.2 gives 32 and
  // is refused.
  if (version == nullptr || epoxy_gl_version() < 33) return nullptr;
  std::shared_ptr<GlDevice> device(new GlDevice);
  // A core profile needs a bound vertex array object before attributes can be set up.
  glGenVertexArrays(1, &device->vertexArray_);
  glBindVertexArray(device->vertexArray_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_MULTISAMPLE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  // BGRA rows are whole multiples of 4 bytes, so an alignment of 4 never adds padding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  device->topology_ = GL_TRIANGLES;
  return device;
}

// Deletes the objects only the device holds, then marks resources still held elsewhere as
// orphaned; this must run while the context is current.
GlDevice::~GlDevice() {
  for (auto& [key, program] : programs_) {
    if (program->name != 0) glDeleteProgram(program->name);
  }
  programs_.clear();
  glDeleteVertexArrays(1, &vertexArray_);
  *alive_ = false;
}

Result GlDevice::CreateVertexBuffer(const void* data, std::size_t bytes, BufferHandle& buffer) {
  // Drains older errors, so the glGetError below reports only this upload.
  ClearErrors();
  if (bytes == 0 || data == nullptr) return kInvalidArg;
  auto created = std::make_shared<GlBuffer>(alive_, GL_ARRAY_BUFFER);
  glBindBuffer(GL_ARRAY_BUFFER, created->name);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
  const GLenum error = glGetError();
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  vertexInputsDirty_ = true;
  if (error == GL_OUT_OF_MEMORY) return kOutOfMemory;
  if (error != GL_NO_ERROR) return kFail;
  buffer = std::move(created);
  return kOk;
}

Result GlDevice::CreateTexture2D(const TextureDesc& desc, Texture2DHandle& texture) {
  ClearErrors();
  GLint maxSize = 0;
  // The limit comes from the driver, unlike the headless device's fixed 8192.
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (desc.width == 0 || desc.height == 0 || desc.width > static_cast<std::uint32_t>(maxSize) ||
      desc.height > static_cast<std::uint32_t>(maxSize)) {
    return kInvalidArg;
  }
  std::shared_ptr<GlTexture2D> created;
  try {
    created = std::make_shared<GlTexture2D>(alive_);
    created->desc = desc;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  glBindTexture(GL_TEXTURE_2D, created->name);
  // With one level only, the texture is complete without mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Storage is reserved with no data; the pixels arrive at Unmap.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(desc.width),
               static_cast<GLsizei>(desc.height), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  const GLenum error = glGetError();
  // On failure `created` is dropped and its destructor deletes the texture name.
  if (error == GL_OUT_OF_MEMORY) return kOutOfMemory;
  if (error != GL_NO_ERROR) return kFail;
  texture = std::move(created);
  return kOk;
}

Result GlDevice::MapDiscard(const Texture2DHandle& texture, MappedTexture& mapped) {
  auto* gl = dynamic_cast<GlTexture2D*>(texture.get());
  if (gl == nullptr || gl->mapped) return kInvalidArg;
  // Discarded contents need no zeroing: the caller writes every byte before Unmap.
  try {
    gl->staging.resize(std::size_t{gl->desc.width} * gl->desc.height * 4);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  gl->mapped = true;
  mapped.data = gl->staging.data();
  // A tight pitch, matching the unpack alignment of 4 set at device creation.
  mapped.rowPitch = std::size_t{gl->desc.width} * 4;
  return kOk;
}

void GlDevice::Unmap(const Texture2DHandle& texture) {
  auto* gl = dynamic_cast<GlTexture2D*>(texture.get());
  if (gl == nullptr || !gl->mapped) return;
  gl->mapped = false;
  // Row 0 of the image goes to texture row 0, so v = 0 samples the image's top row.
  glBindTexture(GL_TEXTURE_2D, gl->name);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(gl->desc.width),
                  static_cast<GLsizei>(gl->desc.height), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                  gl->staging.data());
  // Swapping with an empty buffer frees the staging memory instead of only emptying it.
  platform::ByteBuffer().swap(gl->staging);
}

Result GlDevice::CreateShaderResourceView(const Texture2DHandle& texture, TextureHandle& view) {
  auto gl = std::dynamic_pointer_cast<GlTexture2D>(texture);
  if (!gl || gl->mapped) return kInvalidArg;
  auto created = std::make_shared<GlView>();
  created->texture = std::move(gl);
  view = std::move(created);
  return kOk;
}

Result GlDevice::CompileShader(ShaderStage stage, const std::string& source, const char* entry,
                               ShaderHandle& code, std::string* messages) {
  // An empty name would produce an empty `#define`.
  if (entry == nullptr || *entry == '\0') return kInvalidArg;
  // The define goes after the #version line, which must stay first.
  std::string text = source;
  // With "#version 330 core\n" first and entry vsMain, the text becomes "#version 330
  // core\n#define vsMain 1\n" and then the rest. Without a #version line the define goes first,
  // and a #version line with no newline gets one before the define.
  std::size_t insertAt = 0;
  const std::size_t version = text.find("#version");
  if (version != std::string::npos) {
    const std::size_t end = text.find('\n', version);
    insertAt = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) text += '\n';
  }
  text.insert(insertAt, std::string("#define ") + entry + " 1\n");

  // On each failure return the shader object is dropped and its name deleted.
  auto created = std::make_shared<GlShader>(alive_, stage);
  const char* pointer = text.c_str();
  glShaderSource(created->name, 1, &pointer, nullptr);
  glCompileShader(created->name);
  GLint ok = GL_FALSE;
  glGetShaderiv(created->name, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    if (messages) *messages = ShaderLog(created->name);
    return kFail;
  }
  // A stage without the entry point compiles but has no main; linking the stage alone finds it
  // out, so that a missing entry point fails here as a compile of that entry point.
  const GLuint probe = glCreateProgram();
  glAttachShader(probe, created->name);
  glLinkProgram(probe);
  GLint linked = GL_FALSE;
  glGetProgramiv(probe, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE && messages) *messages = ProgramLog(probe);
  glDeleteProgram(probe);
  if (linked != GL_TRUE) return kFail;
  // Kept for DeclaresInput when a layout is made from this code.
  created->source = std::move(text);
  code = std::move(created);
  return kOk;
}

Result GlDevice::CreateVertexShader(const ShaderHandle& code, ShaderHandle& shader) {
  // Only compiled code of the vertex stage is accepted; a created stage handle fails the cast.
  auto compiled = std::dynamic_pointer_cast<GlShader>(code);
  if (!compiled || compiled->stage != ShaderStage::Vertex) return kInvalidArg;
  auto created = std::make_shared<GlProgramStage>();
  created->code = std::move(compiled);
  shader = std::move(created);
  return kOk;
}

Result GlDevice::CreatePixelShader(const ShaderHandle& code, ShaderHandle& shader) {
  auto compiled = std::dynamic_pointer_cast<GlShader>(code);
  if (!compiled || compiled->stage != ShaderStage::Pixel) return kInvalidArg;
  auto created = std::make_shared<GlProgramStage>();
  created->code = std::move(compiled);
  shader = std::move(created);
  return kOk;
}

Result GlDevice::CreateInputLayout(const VertexElement* elements, std::size_t count,
                                   std::uint32_t stride, const ShaderHandle& vertexCode,
                                   InputLayoutHandle& layout) {
  // Both compiled code and a created vertex shader are accepted, the latter through the code it
  // shares.
  auto compiled = std::dynamic_pointer_cast<GlShader>(vertexCode);
  if (auto stage = std::dynamic_pointer_cast<GlProgramStage>(vertexCode)) compiled = stage->code;
  if (!compiled || compiled->stage != ShaderStage::Vertex || elements == nullptr || count == 0 ||
      stride == 0) {
    return kInvalidArg;
  }
  auto created = std::make_shared<GlLayout>();
  created->stride = stride;
  for (std::size_t i = 0; i < count; ++i) {
    const VertexElement& e = elements[i];
    if (e.name == nullptr || e.components < 1 || e.components > 4 ||
        e.offset + e.components * 4 > stride) {
      return kInvalidArg;
    }
    created->elements.push_back({e.name, e.components, e.offset});
  }
  // Validation against the program's inputs: link the vertex program alone and look every
  // element up among its attributes.
  const GLuint probe = glCreateProgram();
  glAttachShader(probe, compiled->name);
  glLinkProgram(probe);
  GLint linked = GL_FALSE;
  glGetProgramiv(probe, GL_LINK_STATUS, &linked);
  Result result = linked == GL_TRUE ? kOk : kInvalidArg;
  for (std::size_t i = 0; i < count && result == kOk; ++i) {
    // An input the program never reads has no attribute location after linking, so the source is
    // searched for its declaration instead.
    if (glGetAttribLocation(probe, elements[i].name) < 0 &&
        !DeclaresInput(compiled->source, elements[i].name)) {
      result = kInvalidArg;
    }
  }
  glDeleteProgram(probe);
  // `layout` is left untouched on failure.
  if (result == kOk) layout = std::move(created);
  return result;
}

Result GlDevice::CreateConstantBuffer(std::size_t bytes, BufferHandle& buffer) {
  ClearErrors();
  if (bytes == 0 || bytes % 16 != 0) return kInvalidArg;
  GLint maxBlock = 0;
  // A buffer larger than one uniform block could not be bound as one.
  glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &maxBlock);
  if (bytes > static_cast<std::size_t>(maxBlock)) return kInvalidArg;
  auto created = std::make_shared<GlBuffer>(alive_, GL_UNIFORM_BUFFER);
  // The shadow's size marks this as a constant buffer for MapDiscard.
  created->shadow.resize(bytes);
  glBindBuffer(GL_UNIFORM_BUFFER, created->name);
  glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  // Any GL error here is reported as out of memory.
  if (glGetError() != GL_NO_ERROR) return kOutOfMemory;
  buffer = std::move(created);
  return kOk;
}

Result GlDevice::MapDiscard(const BufferHandle& buffer, void*& data) {
  auto* gl = dynamic_cast<GlBuffer*>(buffer.get());
  // An empty shadow means a vertex buffer, which cannot be mapped.
  if (gl == nullptr || gl->shadow.empty() || gl->mapped) return kInvalidArg;
  gl->mapped = true;
  // The shadow keeps the previous write, so bytes not written again keep their old values.
  data = gl->shadow.data();
  return kOk;
}

void GlDevice::Unmap(const BufferHandle& buffer) {
  auto* gl = dynamic_cast<GlBuffer*>(buffer.get());
  if (gl == nullptr || !gl->mapped) return;
  gl->mapped = false;
  // A fresh store each time: the driver need not wait for draws still reading the old one.
  glBindBuffer(GL_UNIFORM_BUFFER, gl->name);
  glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(gl->shadow.size()), gl->shadow.data(),
               GL_STREAM_DRAW);
}

Result GlDevice::CreateRasterizerState(const RasterizerDesc& desc, StateHandle& state) {
  auto created = std::make_shared<GlRasterizer>();
  created->desc = desc;
  state = std::move(created);
  return kOk;
}

Result GlDevice::CreateSamplerState(const SamplerDesc& desc, StateHandle& state) {
  auto created = std::make_shared<GlSampler>(alive_);
  // One description drives both filters and all three wrap axes.
  const GLint filter = desc.linear ? GL_LINEAR : GL_NEAREST;
  const GLint address = desc.wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glSamplerParameteri(created->name, GL_TEXTURE_MIN_FILTER, filter);
  glSamplerParameteri(created->name, GL_TEXTURE_MAG_FILTER, filter);
  glSamplerParameteri(created->name, GL_TEXTURE_WRAP_S, address);
  glSamplerParameteri(created->name, GL_TEXTURE_WRAP_T, address);
  glSamplerParameteri(created->name, GL_TEXTURE_WRAP_R, address);
  // A level range of 0 to 0 samples only the base level, the only level textures here have.
  glSamplerParameterf(created->name, GL_TEXTURE_MIN_LOD, 0.0f);
  glSamplerParameterf(created->name, GL_TEXTURE_MAX_LOD, 0.0f);
  state = std::move(created);
  return kOk;
}

Result GlDevice::CreateBlendState(const BlendDesc& desc, StateHandle& state) {
  auto created = std::make_shared<GlBlend>();
  created->desc = desc;
  state = std::move(created);
  return kOk;
}

Result GlDevice::CreateRenderTarget(std::uint32_t width, std::uint32_t height,
                                    RenderTargetHandle& target) {
  ClearErrors();
  GLint maxSize = 0;
  // Colour storage is a renderbuffer, so its size cap applies rather than the texture one.
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  if (width == 0 || height == 0 || width > static_cast<std::uint32_t>(maxSize) ||
      height > static_cast<std::uint32_t>(maxSize)) {
    return kInvalidArg;
  }
  auto created = std::make_shared<GlTarget>(alive_);
  created->width = width;
  created->height = height;
  glBindRenderbuffer(GL_RENDERBUFFER, created->colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height));
  glBindFramebuffer(GL_FRAMEBUFFER, created->framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            created->colour);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  const GLenum error = glGetError();
  // Restores the current target's framebuffer, so a target created mid-frame does not take over
  // later draws.
  BindTargetFramebuffer();
  if (error == GL_OUT_OF_MEMORY) return kOutOfMemory;
  // An incomplete framebuffer is a failure even without a GL error.
  if (status != GL_FRAMEBUFFER_COMPLETE || error != GL_NO_ERROR) return kFail;
  target = std::move(created);
  return kOk;
}

Result GlDevice::CreateDepthBuffer(std::uint32_t width, std::uint32_t height,
                                   DepthBufferHandle& depth) {
  ClearErrors();
  if (width == 0 || height == 0) return kInvalidArg;
  // 32-bit float depth, as declared for depth buffers.
  auto created = std::make_shared<GlDepth>(alive_);
  created->width = width;
  created->height = height;
  glBindRenderbuffer(GL_RENDERBUFFER, created->name);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height));
  const GLenum error = glGetError();
  if (error == GL_OUT_OF_MEMORY) return kOutOfMemory;
  if (error != GL_NO_ERROR) return kFail;
  depth = std::move(created);
  return kOk;
}

void GlDevice::BindTargetFramebuffer() {
  auto* target = dynamic_cast<GlTarget*>(target_.get());
  // Framebuffer 0, the context's own, when no GL target is set.
  glBindFramebuffer(GL_FRAMEBUFFER, target ? target->framebuffer : 0);
}

void GlDevice::SetRenderTargets(const RenderTargetHandle& target, const DepthBufferHandle& depth) {
  target_ = target;
  depth_ = depth;
  // Binding the output starts a frame: a context shared with a GUI toolkit may have changed the
  // vertex array, program and depth state since the last one.
  glBindVertexArray(vertexArray_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  // Clearing the cached program forces glUseProgram on the next draw, and the dirty flag forces
  // attributes to be respecified.
  usedProgram_ = nullptr;
  vertexInputsDirty_ = true;
  auto* gl = dynamic_cast<GlTarget*>(target.get());
  if (gl == nullptr) {
    // A null or foreign target draws into framebuffer 0, with no depth attached.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, gl->framebuffer);
  const auto* depthBuffer = dynamic_cast<const GlDepth*>(depth.get());
  // A null depth handle detaches the depth attachment (name 0).
  if (gl->attachedDepth != depthBuffer) {
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                              depthBuffer ? depthBuffer->name : 0);
    gl->attachedDepth = depthBuffer;
  }
  // The viewport flip depends on the target height, so it is recomputed for the new target.
  ApplyViewport();
}

void GlDevice::SetViewport(const Viewport& viewport) {
  viewport_ = viewport;
  ApplyViewport();
}

void GlDevice::ApplyViewport() {
  const auto* target = dynamic_cast<const GlTarget*>(target_.get());
  // For a target 600 high, a viewport with top 100 and height 200 gets GL y = 600 - 100 - 200 =
  // 300. Without a GL target the viewport's own height is used, giving y = -top.
  const float height = target ? static_cast<float>(target->height) : viewport_.height;
  // The device's viewport counts from the top; OpenGL's from the bottom.
  glViewport(static_cast<GLint>(viewport_.left),
             static_cast<GLint>(height - viewport_.top - viewport_.height),
             static_cast<GLsizei>(viewport_.width), static_cast<GLsizei>(viewport_.height));
  glDepthRange(viewport_.minDepth, viewport_.maxDepth);
}

void GlDevice::ClearRenderTarget(const RenderTargetHandle& target, const float rgba[4]) {
  auto* gl = dynamic_cast<GlTarget*>(target.get());
  if (gl == nullptr) return;
  glBindFramebuffer(GL_FRAMEBUFFER, gl->framebuffer);
  // glClear honours the colour mask, so it is opened fully first.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
  glClear(GL_COLOR_BUFFER_BIT);
  // Rebinds the current target, since the cleared one may differ.
  BindTargetFramebuffer();
}

void GlDevice::ClearDepth(const DepthBufferHandle& depth, float value) {
  // Depth buffers are cleared where they are bound: on the current target.
  if (!depth || depth != depth_ || !target_) return;
  auto* gl = dynamic_cast<GlDepth*>(depth.get());
  // Two clears to 1.0 with no draw between skip the second; any Draw resets the flag.
  if (gl != nullptr && gl->cleared && gl->clearedTo == value) return;
  BindTargetFramebuffer();
  // Clears honour the depth mask, which must be open.
  glDepthMask(GL_TRUE);
  glClearDepth(value);
  glClear(GL_DEPTH_BUFFER_BIT);
  if (gl != nullptr) {
    gl->cleared = true;
    gl->clearedTo = value;
  }
}

Result GlDevice::Present(const RenderTargetHandle& target) {
  auto* gl = dynamic_cast<GlTarget*>(target.get());
  if (gl == nullptr) return kInvalidArg;
  // A non-negative name, including the context's own framebuffer 0, receives a same-size copy;
  // otherwise presenting only flushes.
  if (presentFramebuffer_ >= 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(presentFramebuffer_));
    const auto w = static_cast<GLint>(gl->width), h = static_cast<GLint>(gl->height);
    // Both framebuffers are bottom-up, so no flip is needed.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    BindTargetFramebuffer();
  } else {
    glFlush();
  }
  const GLenum error = glGetError();
  return error == GL_NO_ERROR ? kOk : kFail;
}

Result GlDevice::ReadPixels(const RenderTargetHandle& target, std::vector<std::uint8_t>& bgra,
                            std::uint32_t& width, std::uint32_t& height) {
  ClearErrors();
  auto* gl = dynamic_cast<GlTarget*>(target.get());
  if (gl == nullptr) return kInvalidArg;
  const std::size_t row = std::size_t{gl->width} * 4;
  // The bottom-up copy is kept between calls: a video reads a frame every tick, and a fresh
  // buffer each time would cost its page faults and clearing again and again.
  std::vector<std::uint8_t>& bottomUp = readBack_;
  bottomUp.resize(row * gl->height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl->framebuffer);
  // OpenGL returns rows bottom row first.
  glReadPixels(0, 0, static_cast<GLsizei>(gl->width), static_cast<GLsizei>(gl->height), GL_BGRA,
               GL_UNSIGNED_BYTE, bottomUp.data());
  BindTargetFramebuffer();
  if (glGetError() != GL_NO_ERROR) return kFail;
  bgra.resize(bottomUp.size());
  // Flips into top-first order: with height 3, output row 0 comes from GL row 2.
  for (std::uint32_t y = 0; y < gl->height; ++y) {
    std::memcpy(&bgra[y * row], &bottomUp[(gl->height - 1 - y) * row], row);
  }
  width = gl->width;
  height = gl->height;
  return kOk;
}

// Recorded only; the program is resolved at Draw.
void GlDevice::SetVertexShader(const ShaderHandle& shader) { vertexShader_ = shader; }
void GlDevice::SetPixelShader(const ShaderHandle& shader) { pixelShader_ = shader; }

void GlDevice::SetInputLayout(const InputLayoutHandle& layout) {
  // Only a change of layout forces attributes to be respecified.
  if (layout != layout_) vertexInputsDirty_ = true;
  layout_ = layout;
}

void GlDevice::SetVertexBuffer(const BufferHandle& buffer, std::uint32_t stride,
                               std::uint32_t offset) {
  if (buffer != vertexBuffer_ || stride != vertexStride_ || offset != vertexOffset_) {
    vertexInputsDirty_ = true;
  }
  vertexBuffer_ = buffer;
  vertexStride_ = stride;
  vertexOffset_ = offset;
}

void GlDevice::SetConstantBuffer(std::uint32_t slot, const BufferHandle& buffer) {
  auto* gl = dynamic_cast<GlBuffer*>(buffer.get());
  // Binding index k feeds the program's k-th active uniform block, which CurrentProgram binds at
  // index k.
  glBindBufferBase(GL_UNIFORM_BUFFER, slot, gl ? gl->name : 0);
}

void GlDevice::SetTexture(std::uint32_t slot, const TextureHandle& view) {
  const auto* gl = dynamic_cast<const GlView*>(view.get());
  // Slot k selects texture unit k, but programs read only unit 0, since CurrentProgram points
  // every sampler there.
  glActiveTexture(GL_TEXTURE0 + slot);
  glBindTexture(GL_TEXTURE_2D, gl && gl->texture ? gl->texture->name : 0);
}

void GlDevice::SetSampler(std::uint32_t slot, const StateHandle& sampler) {
  const auto* gl = dynamic_cast<const GlSampler*>(sampler.get());
  // A sampler object on a unit overrides the texture's own filtering and wrap settings.
  glBindSampler(slot, gl ? gl->name : 0);
}

void GlDevice::SetRasterizerState(const StateHandle& state) {
  const auto* gl = dynamic_cast<const GlRasterizer*>(state.get());
  // A null or foreign state applies the default description.
  const RasterizerDesc desc = gl ? gl->desc : RasterizerDesc{};
  if (desc.cull == CullMode::None) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(desc.cull == CullMode::Back ? GL_BACK : GL_FRONT);
  }
  // Winding is judged on the top-first image, which OpenGL sees upside down.
  glFrontFace(desc.frontCounterClockwise ? GL_CW : GL_CCW);
}

void GlDevice::SetBlendState(const StateHandle& state) {
  const auto* gl = dynamic_cast<const GlBlend*>(state.get());
  if (gl == nullptr || !gl->desc.enabled) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  // Colour blends by source alpha, while the alpha channel takes source alpha unchanged.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
  glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GlDevice::SetTopology(Topology topology) {
  // Any topology other than LineList draws triangles.
  topology_ = topology == Topology::LineList ? GL_LINES : GL_TRIANGLES;
}

GlDevice::Program* GlDevice::CurrentProgram() {
  const auto* layout = dynamic_cast<const GlLayout*>(layout_.get());
  const auto* vs = dynamic_cast<const GlProgramStage*>(vertexShader_.get());
  const auto* ps = dynamic_cast<const GlProgramStage*>(pixelShader_.get());
  // Without all three bound, nothing can be drawn.
  if (layout == nullptr || vs == nullptr || ps == nullptr) return nullptr;
  const ProgramKey key{vs, ps, layout};
  auto found = programs_.find(key);
  // A cached failed link returns null without linking again.
  if (found != programs_.end()) return found->second->linked ? found->second.get() : nullptr;

  auto program = std::make_unique<Program>();
  program->vertex = vertexShader_;
  program->pixel = pixelShader_;
  program->layout = layout_;
  program->name = glCreateProgram();
  glAttachShader(program->name, vs->code->name);
  glAttachShader(program->name, ps->code->name);
  for (std::size_t i = 0; i < layout->elements.size(); ++i) {
    // Element i is bound to attribute i before linking, the only point where the binding takes
    // effect.
    glBindAttribLocation(program->name, static_cast<GLuint>(i), layout->elements[i].name.c_str());
  }
  glLinkProgram(program->name);
  GLint linked = GL_FALSE;
  glGetProgramiv(program->name, GL_LINK_STATUS, &linked);
  program->linked = linked == GL_TRUE;
  if (!program->linked) {
    // The failure is only logged; Draw then skips drawing.
    platform::DebugOutput(platform::FromUtf8("program link failed: " +
                                             ProgramLog(program->name) + "\n"));
  } else {
    // Constant block k at binding k; every sampler reads texture unit 0 (slot 0).
    GLint blocks = 0;
    glGetProgramiv(program->name, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    for (GLint b = 0; b < blocks; ++b) {
      glUniformBlockBinding(program->name, static_cast<GLuint>(b), static_cast<GLuint>(b));
    }
    // glUniform1i sets uniforms on the program in use, so this program is made current. The draw
    // cache is reset below because it no longer matches.
    glUseProgram(program->name);
    GLint uniforms = 0;
    glGetProgramiv(program->name, GL_ACTIVE_UNIFORMS, &uniforms);
    for (GLint u = 0; u < uniforms; ++u) {
      char name[256];
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(program->name, static_cast<GLuint>(u), sizeof name, nullptr, &size,
                         &type, name);
      // Only 2D samplers are set, and each one to unit 0.
      if (type == GL_SAMPLER_2D) glUniform1i(glGetUniformLocation(program->name, name), 0);
    }
    for (const auto& element : layout->elements) {
      program->locations.push_back(glGetAttribLocation(program->name, element.name.c_str()));
    }
    usedProgram_ = nullptr;
  }
  // Read before the move into the cache, which takes the pointer's ownership.
  Program* result = program->linked ? program.get() : nullptr;
  programs_.emplace(key, std::move(program));
  return result;
}

void GlDevice::Draw(std::uint32_t count, std::uint32_t first) {
  // Counts every call, including those that draw nothing.
  ++drawCalls_;
  Program* program = CurrentProgram();
  auto* buffer = dynamic_cast<GlBuffer*>(vertexBuffer_.get());
  if (program == nullptr || buffer == nullptr || count == 0) return;
  // Any draw invalidates the repeated-clear skip of the bound depth buffer.
  if (auto* depth = dynamic_cast<GlDepth*>(depth_.get())) depth->cleared = false;
  if (program != usedProgram_) {
    glUseProgram(program->name);
    usedProgram_ = program;
    vertexInputsDirty_ = true;
  }
  if (vertexInputsDirty_) {
    const auto* layout = static_cast<const GlLayout*>(program->layout.get());
    glBindBuffer(GL_ARRAY_BUFFER, buffer->name);
    // Arrays left enabled by an earlier program are switched off before this layout's are set.
    for (GLuint i = 0; i < 16; ++i) glDisableVertexAttribArray(i);
    for (std::size_t i = 0; i < layout->elements.size(); ++i) {
      const GLint location = program->locations[i];
      if (location < 0) continue;
      const auto& element = layout->elements[i];
      glEnableVertexAttribArray(static_cast<GLuint>(location));
      // The stride given to SetVertexBuffer is used, not the layout's. The byte offset is the
      // buffer offset plus the element offset, so offset 0 with an element at 12 reads from byte
      // 12.
      glVertexAttribPointer(static_cast<GLuint>(location), static_cast<GLint>(element.components),
                            GL_FLOAT, GL_FALSE, static_cast<GLsizei>(vertexStride_),
                            reinterpret_cast<const void*>(
                                static_cast<std::uintptr_t>(vertexOffset_ + element.offset)));
    }
    vertexInputsDirty_ = false;
  }
  // Non-indexed: `count` vertices from `first`, in the recorded topology.
  glDrawArrays(topology_, static_cast<GLint>(first), static_cast<GLsizei>(count));
}

}  // namespace gpu
