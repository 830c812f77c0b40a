#pragma once
// The story settings the settings dialog shows and takes, as one value.
#include <cstdint>
#include <filesystem>
#include <string>

#include "scene/DOrezErodoz3O.h"

namespace editor {

struct SettingValues {
  std::int32_t cameraMoveTime = 1500;  // milliseconds
  std::int32_t fadeTime = 1500;        // milliseconds
  float fieldOfView = 30.0f;           // degrees
  std::u16string soundFolder = u"WAV";
  float fontSize = 48.0f;  // pixels
  float nearClip = 1.0f;
  float farClip = 100000.0f;
  bool operator==(const SettingValues&) const = default;
};

// The scene's settings as the settings dialog starts with them.
SettingValues CurrentSettings(const scene::DOrezErodoz3O& scene);
// Stores the values in the scene as they are (the settings command clamps them first).
void StoreSettings(const SettingValues& values, scene::DOrezErodoz3O& scene);

}  // namespace editor
