/*
 * Holds the scene's state and can return it to an empty story. The reset puts the view camera back
 * in its start pose and empties models, materials and manipulators after they drop their graphics
 * holds. It also clears the per-story editor state.
 */
#include "scene/DOrezErodoz3O.h"

namespace scene {

DOrezErodoz3O::DOrezErodoz3O() {
  ResetScene();
  m_frame = 0;
  // Set after ResetScene, which leaves no row selected, so a new scene starts on row 0.
  m_selectedRow = 0;
}

void DOrezErodoz3O::ResetViewCamera() {
  // Assigning a default motion first also clears the pivot.
  m_viewCamera = CMotion{};
  m_viewCamera.m_position = {0.0f, -100.0f, -1000.0f};
  m_viewCamera.m_rotation = {20.0f, 315.0f, 0.0f};
  m_viewCamera.m_scale = {1.0f, 1.0f, 1.0f};
}

void DOrezErodoz3O::ResetScene() {
  ResetViewCamera();
  for (auto& model : m_models) model.ReleaseGraphics();
  m_models.clear();
  for (auto& material : m_materials) material.ReleaseTexture();
  m_materials.clear();
  for (CModel* manipulator : {&m_translateModel, &m_rotateModel, &m_scaleModel, &m_axisModel}) {
    manipulator->ReleaseGraphics();
    *manipulator = CModel{};
  }
  m_modelFiles.clear();
  m_backColor = kDefaultBackColor;
  m_gazedRow = 0;
  m_frame = 0;
  m_selectedRow = -1;
  m_dragAxis = -1;  // a handle of the story before is no handle of the next one
  m_undoPositions.clear();
  m_redoPositions.clear();
}

std::int32_t DOrezErodoz3O::FindAnimation(std::int32_t row, const std::u16string& name) const {
  // An empty name never matches, not even an animation whose name is empty.
  if (name.empty() || row < 0 || static_cast<size_t>(row) >= m_models.size()) return -1;
  const auto& names = m_models[row].m_animationNames;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<std::int32_t>(i);
  }
  return -1;
}

}  // namespace scene
