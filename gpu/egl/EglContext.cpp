/*
 * Creates a headless OpenGL context. It opens an EGL display, preferring Mesa's surfaceless
 * platform and falling back to the default display, then initialises EGL. It insists on
 * surfaceless contexts and desktop OpenGL, and picks a config only when the driver cannot make
 * contexts without one. A 3.3 core context is then created and made current. Destruction unbinds
 * and destroys the context but leaves the display initialised.
 */
#include "gpu/egl/EglContext.h"

#include <cstring>

#include <epoxy/egl.h>
#include <epoxy/gl.h>

namespace gpu {

namespace {

// Matches a whole name in a space-separated list: searching "A" in "A_B A" rejects the hit at 0
// because '_' follows it, then accepts the hit at 4.
bool HasExtension(const char* list, const char* name) {
  if (list == nullptr) return false;
  const std::size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}

EGLDisplay OpenDisplay() {
  // Client extensions are queried on EGL_NO_DISPLAY; without them only the default display is
  // available, which on Mesa honours EGL_PLATFORM=surfaceless.
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  // The surfaceless platform needs both the platform token and the eglGetPlatformDisplayEXT entry
  // point of the platform-base extension.
  if (HasExtension(client, "EGL_MESA_platform_surfaceless")) {
    if (HasExtension(client, "EGL_EXT_platform_base")) {
      EGLDisplay display =
          eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      if (display != EGL_NO_DISPLAY) return display;
    }
  }
  return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

std::unique_ptr<EglContext> EglContext::Create(std::string* error) {
  // `error` is optional; each failure returns null with its reason stored only when a string was
  // given.
  auto fail = [error](const char* why) -> std::unique_ptr<EglContext> {
    if (error) *error = why;
    return nullptr;
  };
  EGLDisplay display = OpenDisplay();
  if (display == EGL_NO_DISPLAY) return fail("no EGL display");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return fail("EGL cannot be initialised");
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  if (!HasExtension(extensions, "EGL_KHR_surfaceless_context")) {
    return fail("EGL has no surfaceless contexts");
  }
  if (!eglBindAPI(EGL_OPENGL_API)) return fail("EGL has no desktop OpenGL");

  EGLConfig config = nullptr;
  // With no-config contexts the config stays null and the context is made without one. Otherwise a
  // surface type mask of 0 asks for no surface capability.
  if (!HasExtension(extensions, "EGL_KHR_no_config_context")) {
    const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLint found = 0;
    if (!eglChooseConfig(display, wanted, &config, 1, &found) || found < 1) {
      return fail("no EGL configuration for OpenGL");
    }
  }
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3,
                               EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) return fail("no OpenGL 3.3 core context");

  // The object owns the context before MakeCurrent, so a failure there destroys the context
  // through the destructor.
  std::unique_ptr<EglContext> created(new EglContext);
  created->display_ = display;
  created->context_ = context;
  if (!created->MakeCurrent()) return fail("the OpenGL context cannot be made current");
  return created;
}

EglContext::~EglContext() {
  // Guards objects that never received a context.
  if (context_ == nullptr) return;
  // Unbinding first makes the destroy take effect now, rather than when the context stops being
  // current on this thread.
  if (eglGetCurrentContext() == static_cast<EGLContext>(context_)) {
    eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                   EGL_NO_CONTEXT);
  }
  eglDestroyContext(static_cast<EGLDisplay>(display_), static_cast<EGLContext>(context_));
  // The display stays initialised: other contexts of the process may share it, and EGL counts
  // no references (a terminate would end them all).
}

bool EglContext::MakeCurrent() {
  return eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(context_)) == EGL_TRUE;
}

// Reads from whichever context is current on the calling thread; a failed query gives an empty
// string.
std::string EglContext::Renderer() const {
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return text ? text : "";
}

}  // namespace gpu
