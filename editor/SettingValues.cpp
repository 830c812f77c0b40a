#include "editor/SettingValues.h"

namespace editor {

namespace {

// Calls copy(scene's field, the value's field) for every setting: the one list of which scene
// field each value is.
template <class Scene, class Values, class Copy>
void EachSetting(Scene& scene, Values& values, Copy copy) {
  copy(scene.m_cameraMoveTime, values.cameraMoveTime);
  copy(scene.m_fadeTime, values.fadeTime);
  copy(scene.m_fieldOfView, values.fieldOfView);
  copy(scene.m_soundFolder, values.soundFolder);
  copy(scene.m_fontSize, values.fontSize);
  copy(scene.m_nearClip, values.nearClip);
  copy(scene.m_farClip, values.farClip);
}

}  // namespace

SettingValues CurrentSettings(const scene::DOrezErodoz3O& scene) {
  SettingValues values;
  EachSetting(scene, values, [](const auto& field, auto& value) { value = field; });
  return values;
}

void StoreSettings(const SettingValues& values, scene::DOrezErodoz3O& scene) {
  EachSetting(scene, values, [](auto& field, const auto& value) { field = value; });
}

}  // namespace editor
