#pragma once
// OpenAL Soft, loaded at run time.
//
// The library is opened once per process, by the first sound bank that starts, and its entry
// points stay valid for the whole run. Loading it at run time lets the programs start on a
// machine without it: the sound bank then reports that the engine cannot start and stays silent.
// Code of the engine calls OpenAL only through this table.
#define AL_NO_PROTOTYPES
#define ALC_NO_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

namespace engine::audio {

// X(type, name): every OpenAL entry point the sound bank uses.
#define VARIRER_OPENAL_FUNCTIONS(X)                      \
  X(LPALCOPENDEVICE, alcOpenDevice)                      \
  X(LPALCCLOSEDEVICE, alcCloseDevice)                    \
  X(LPALCCREATECONTEXT, alcCreateContext)                \
  X(LPALCDESTROYCONTEXT, alcDestroyContext)              \
  X(LPALCMAKECONTEXTCURRENT, alcMakeContextCurrent)      \
  X(LPALCGETCURRENTCONTEXT, alcGetCurrentContext)        \
  X(LPALCGETERROR, alcGetError)                          \
  X(LPALCISEXTENSIONPRESENT, alcIsExtensionPresent)      \
  X(LPALCGETPROCADDRESS, alcGetProcAddress)              \
  X(LPALGETERROR, alGetError)                            \
  X(LPALISEXTENSIONPRESENT, alIsExtensionPresent)        \
  X(LPALGENSOURCES, alGenSources)                        \
  X(LPALDELETESOURCES, alDeleteSources)                  \
  X(LPALSOURCEI, alSourcei)                              \
  X(LPALGETSOURCEI, alGetSourcei)                        \
  X(LPALSOURCEPLAY, alSourcePlay)                        \
  X(LPALSOURCESTOP, alSourceStop)                        \
  X(LPALSOURCEREWIND, alSourceRewind)                    \
  X(LPALGENBUFFERS, alGenBuffers)                        \
  X(LPALDELETEBUFFERS, alDeleteBuffers)                  \
  X(LPALBUFFERDATA, alBufferData)

struct OpenAlApi {
#define VARIRER_OPENAL_MEMBER(type, name) type name = nullptr;
  VARIRER_OPENAL_FUNCTIONS(VARIRER_OPENAL_MEMBER)
#undef VARIRER_OPENAL_MEMBER
  // The loopback device (ALC_SOFT_loopback); null when the library does not offer it.
  LPALCLOOPBACKOPENDEVICESOFT alcLoopbackOpenDeviceSOFT = nullptr;
  LPALCISRENDERFORMATSUPPORTEDSOFT alcIsRenderFormatSupportedSOFT = nullptr;
  LPALCRENDERSAMPLESSOFT alcRenderSamplesSOFT = nullptr;
};

// The process's OpenAL table, loading the library on the first call; null when the library or
// one of its entry points is missing. A failed load is tried again on the next call.
const OpenAlApi* LoadOpenAl();

}  // namespace engine::audio
