#include "engine/audio/OpenAl.h"

#include <dlfcn.h>

#include <mutex>

namespace engine::audio {

namespace {

// The sound library's run-time name; the unversioned .so belongs to the development package.
constexpr const char* kLibraryName = "libopenal.so.1";

bool Resolve(void* library, OpenAlApi& api) {
  bool complete = true;
#define VARIRER_OPENAL_RESOLVE(type, name)                           \
  api.name = reinterpret_cast<type>(::dlsym(library, #name));        \
  complete = complete && api.name != nullptr;
  VARIRER_OPENAL_FUNCTIONS(VARIRER_OPENAL_RESOLVE)
#undef VARIRER_OPENAL_RESOLVE
  if (!complete) return false;
  if (api.alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    api.alcLoopbackOpenDeviceSOFT = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        api.alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    api.alcIsRenderFormatSupportedSOFT = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        api.alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    api.alcRenderSamplesSOFT = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        api.alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  }
  return true;
}

}  // namespace

const OpenAlApi* LoadOpenAl() {
  static std::mutex mutex;
  static OpenAlApi api;
  static bool loaded = false;
  std::lock_guard lock(mutex);
  if (loaded) return &api;
  // Kept open for the whole run: the library's own threads and exit handlers live in it.
  void* library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  OpenAlApi candidate;
  if (!Resolve(library, candidate)) {
    ::dlclose(library);
    return nullptr;
  }
  api = candidate;
  loaded = true;
  return &api;
}

}  // namespace engine::audio
