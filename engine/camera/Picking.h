#pragma once
// Ray picking, the editor's free camera and the manipulator drags.
//
// All of these read the matrices of the frame drawn last (scene.m_view, m_projection) and the
// viewport (scene.m_viewport); client points are in pixels from the top left of the view.
//   - Pick / CastRay: one model against a ray (CModel::Pick, CModel::CastRay).
//   - PickModel: selects the nearest pickable model under a point (a click in the editor).
//   - PickHandle / DragSelection: which manipulator handle a press hits, and what a mouse move
//     then does to the selected cell.
//   - FocusSelection: aims the free camera at a newly selected row.
//   - ProjectToWindow: where a world point appears in the view.
#include <cstdint>

#include "gpu/Device.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace engine {

// The nearest face of the model under client point (x, y) of the viewport's window, or -1; `distance` receives the ray
// parameter of the hit (the hit's depth in front of the camera), 1,000,000 without one. Faces of
// 3 corners are one triangle, of 4 corners the triangles (0, 2, 3) and (0, 1, 2); others are never
// hit. Unposed vertex positions; a hidden model is never hit.
std::int32_t Pick(const scene::CModel& model, float x, float y, const gpu::Viewport& viewport,
                  const scene::Float4x4& modelView, const scene::Float4x4& projection,
                  float& distance);

// The nearest collision face (material == the model's collision material) hit by the ray, or -1.
// origin and direction are turned into the model's space by the inverse of world and written
// back.
std::int32_t CastRay(const scene::CModel& model, scene::Float3& origin, scene::Float3& direction,
                     const scene::Float4x4& world, float& distance);

// Selects (m_selectedRow) the nearest model under the point that is neither locked, hidden, nor a
// background, effect or fade; runs FocusSelection on each better hit. Ties keep the lower row.
bool PickModel(scene::DOrezErodoz3O& scene, const scene::RowList& rows, float x, float y);

// Finds the current manipulator's handle under the point: m_dragAxis := its handle number
// (0-11), or -1 (also when no row is selected). False when nothing was hit.
bool PickHandle(scene::DOrezErodoz3O& scene, const scene::RowList& rows, float x, float y);

// One mouse move of a handle drag (dx, dy in pixels since the last move) applied to the selected
// key cell on the enabled axes. True when a key cell of an unlocked selected row was there.
bool DragSelection(scene::DOrezErodoz3O& scene, scene::RowList& rows, float dx, float dy);

// Aims the free camera at the selected row when it differs from the row last aimed at and gaze is
// on: position (0, -100, -1000), rotation (0, -cell rotation y, 0), scale 1.
void FocusSelection(scene::DOrezErodoz3O& scene, const scene::RowList& rows);

// The editor's view matrix: the camera row's view when row 0 is selected (and rows exist), else
// the free camera orbiting the selected cell's position (when gaze is on) or the origin.
scene::Float4x4 EditorViewMatrix(const scene::DOrezErodoz3O& scene, const scene::RowList& rows);

// The window point of a world point through m_view, m_projection and m_viewport; false when the
// point is behind the camera.
bool ProjectToWindow(const scene::DOrezErodoz3O& scene, const scene::Float3& point, float& x,
                     float& y);

}  // namespace engine
