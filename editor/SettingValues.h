#pragma once
// The story settings the settings dialog shows and takes, as one value.
#include <cstdint>
#include <filesystem>
#include <string>

namespace editor {

struct SettingValues {
  std::int32_t cameraMoveTime = 1500;  // milliseconds
  std::int32_t fadeTime = 1500;        // milliseconds
  float fieldOfView = 30.0f;           // degrees
  std::u16string soundFolder = u"WAV";
  float fontSize = 48.0f;  // pixels
  float nearClip = 1.0f;
  float farClip = 100000.0f;
};

}  // namespace editor
