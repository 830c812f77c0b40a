/*
 * Keeps the row list and the scene's model and model-file lists in step by index, and evaluates
 * the current frame over them. Each pass walks only the shorter of the row and model lists, so
 * extra rows or extra models are left untouched. AppendRow and RemoveRow change the list lengths;
 * UpdateVisibility and ApplyFrameAnimations only read the rows and write model state.
 */
#include "scene/RowList.h"

#include <algorithm>

namespace scene {

void AppendRow(DOrezErodoz3O& scene, RowList& rows, const std::u16string& name) {
  CTimeLine row;
  row.m_name = name;
  row.m_cells.push_back(CTimeLineData::Key());
  rows.push_back(std::move(row));
  // The frame goes back to 0, the one frame every new row is keyed at.
  scene.m_frame = 0;
}

void RemoveRow(DOrezErodoz3O& scene, RowList& rows, std::int32_t index) {
  // A negative index does nothing.
  if (index < 0) return;
  const auto i = static_cast<size_t>(index);
  // Each list is shortened only when it reaches index, so a row with no model, or a model with no
  // row, is still taken out of the list that holds it.
  if (i < rows.size()) rows.erase(rows.begin() + index);
  if (i < scene.m_models.size()) {
    // The model's graphics are released while it is still in the list, before erase destroys it.
    scene.m_models[i].ReleaseGraphics();
    scene.m_models.erase(scene.m_models.begin() + index);
  }
  if (i < scene.m_modelFiles.size()) scene.m_modelFiles.erase(scene.m_modelFiles.begin() + index);
}

void UpdateVisibility(DOrezErodoz3O& scene, const RowList& rows) {
  const size_t n = std::min(rows.size(), scene.m_models.size());
  for (size_t i = 0; i < n; ++i) scene.m_models[i].m_visible = rows[i].IsKey(scene.m_frame);
}

void ApplyFrameAnimations(DOrezErodoz3O& scene, const RowList& rows) {
  const size_t n = std::min(rows.size(), scene.m_models.size());
  for (size_t i = 0; i < n; ++i) {
    const auto& name = rows[i].CellOrDefault(scene.m_frame).m_animation;
    auto& model = scene.m_models[i];
    // The row's index is passed as the model's index, since row i drives model i.
    model.m_currentAnimation = scene.FindAnimation(static_cast<std::int32_t>(i), name);
    model.m_animationFrame = 0;
  }
}

}  // namespace scene
