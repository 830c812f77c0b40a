#pragma once
// A headless OpenGL 3.3 core context through EGL without any surface (Mesa's surfaceless
// platform, llvmpipe when there is no GPU). The context draws only into framebuffer objects, which
// is all the OpenGL device needs: its back buffer is one.
//
// Create() makes the context current on the calling thread; it stays current until another
// context is made current or this object is destroyed.
#include <memory>
#include <string>

namespace gpu {

class EglContext {
 public:
  // A new context, current on this thread; null with the reason in `error` when none can be made
  // (no EGL, no surfaceless platform, no OpenGL 3.3 core profile).
  static std::unique_ptr<EglContext> Create(std::string* error = nullptr);
  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  bool MakeCurrent();
  // The renderer string of the driver ("llvmpipe (LLVM ...)" on the software rasteriser).
  std::string Renderer() const;

 private:
  EglContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace gpu
