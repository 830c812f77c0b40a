/*
 * Turns a point in the viewport into a ray in a model's space and finds the nearest face it
 * crosses, then uses that to select rows, pick manipulator handles and apply drags to the selected
 * key cell. Pick and CastRay both end in NearestFace, which tests each triangle with IntersectTri
 * and keeps the smallest ray parameter. PickModel writes m_selectedRow and PickHandle writes
 * m_dragAxis. DragSelection reads m_dragAxis, so a press must go through PickHandle before moves
 * are applied. FocusSelection and EditorViewMatrix share m_selectedRow, m_gazedRow and
 * m_cameraGaze to aim the free camera.
 */
#include "engine/camera/Picking.h"

#include "engine/camera/CellEdits.h"
#include "engine/math/Matrix.h"
#include "engine/math/RowMatrices.h"
#include "scene/RowRoles.h"

namespace engine {

namespace {

using scene::Float3;
using scene::Float4x4;

// Distance reported when nothing is hit, and the starting bound for the nearest hit, so a hit at
// or beyond it is ignored.
constexpr float kFar = 1000000.0f;

// The faces of the model (those of `onlyMaterial` when it is not null) nearest along the ray.
std::int32_t NearestFace(const scene::CModel& model, const Float3& origin, const Float3& direction,
                         const std::int32_t* onlyMaterial, float& distance) {
  // Reset first so the caller sees kFar, not a stale value, when no face is hit.
  distance = kFar;
  std::int32_t result = -1;
  const auto& vertices = model.m_vertices;
  auto vertex = [&](std::int32_t index, Float3& out) {
    // An index outside m_vertices makes the whole triangle skipped rather than read out of range.
    if (index < 0 || static_cast<std::size_t>(index) >= vertices.size()) return false;
    out = vertices[static_cast<std::size_t>(index)];
    return true;
  };
  auto test = [&](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t face) {
    Float3 p0, p1, p2;
    if (!vertex(a, p0) || !vertex(b, p1) || !vertex(c, p2)) return;
    float t = 0;
    // Strict less-than: of two triangles at the same parameter the first one tested keeps the
    // face, and both halves of a quad report the same face index anyway.
    if (IntersectTri(p0, p1, p2, origin, direction, nullptr, nullptr, &t) && t < distance) {
      distance = t;
      result = face;
    }
  };
  for (std::size_t f = 0; f < model.m_faces.size(); ++f) {
    const auto& face = model.m_faces[f];
    // CastRay passes its collision material here; Pick passes null and tests every face.
    if (onlyMaterial != nullptr && face.m_material != *onlyMaterial) continue;
    const auto& v = face.m_indices;
    const auto index = static_cast<std::int32_t>(f);
    // Faces with neither 3 nor 4 indices are skipped entirely.
    if (v.size() == 3) {
      test(v[0], v[1], v[2], index);
    } else if (v.size() == 4) {
      test(v[0], v[2], v[3], index);
      test(v[0], v[1], v[2], index);
    }
  }
  return result;
}

// Only a bounds check on rows; the scene argument is not read.
bool ValidRow(const scene::DOrezErodoz3O& scene, const scene::RowList& rows, std::int32_t row) {
  (void)scene;
  return row >= 0 && static_cast<std::size_t>(row) < rows.size();
}

}  // namespace

std::int32_t Pick(const scene::CModel& model, float x, float y, const gpu::Viewport& viewport,
                  const Float4x4& modelView, const Float4x4& projection, float& distance) {
  distance = kFar;
  if (!model.m_visible) return -1;
  const float w = viewport.width, h = viewport.height;
  // The viewport may lie inside the window (the player's story band): points count from its
  // corner.
  x -= viewport.left;
  y -= viewport.top;
  // Pixel to view-space slope: the normalized x in -1..1 divided by the projection's x scale.
  // Example: width 800 and x 600 give 2*600/800-1 = 0.5; with projection(0,0) = 1.5, vx is about
  // 0.333.
  const float vx = (2.0f * x / w - 1.0f) / projection(0, 0);
  // Negated because window y grows downward while view y grows upward.
  const float vy = -(2.0f * y / h - 1.0f) / projection(1, 1);
  Float4x4 inverse;
  // When modelView is singular the matrix itself is used unchanged in place of its inverse.
  if (!MatrixInverse(modelView, inverse)) inverse = modelView;
  // In row-vector form the inverse's fourth row is the camera's position in model space.
  const Float3 origin{inverse(3, 0), inverse(3, 1), inverse(3, 2)};
  // Not normalized: the hit parameter is then the depth in front of the camera, comparable
  // between models.
  const Float3 direction{vx * inverse(0, 0) + vy * inverse(1, 0) - inverse(2, 0),
                         vx * inverse(0, 1) + vy * inverse(1, 1) - inverse(2, 1),
                         vx * inverse(0, 2) + vy * inverse(1, 2) - inverse(2, 2)};
  return NearestFace(model, origin, direction, nullptr, distance);
}

std::int32_t CastRay(const scene::CModel& model, Float3& origin, Float3& direction,
                     const Float4x4& world, float& distance) {
  distance = kFar;
  Float4x4 inverse;
  // Same fallback as Pick: a singular world matrix is used as is.
  if (!MatrixInverse(world, inverse)) inverse = world;
  origin = Vec3TransformCoord(origin, inverse);
  // A direction must not pick up translation, so the fourth row is cleared; rotation and scale
  // still apply to it.
  Float4x4 rotation = inverse;
  rotation(3, 0) = rotation(3, 1) = rotation(3, 2) = 0.0f;
  direction = Vec3TransformCoord(direction, rotation);
  // Copied into a local so its address can be handed to NearestFace as the material filter.
  const std::int32_t collision = model.m_collisionMaterial;
  return NearestFace(model, origin, direction, &collision, distance);
}

void FocusSelection(scene::DOrezErodoz3O& scene, const scene::RowList& rows) {
  const std::int32_t selected = scene.m_selectedRow;
  // An invalid selection, a row already aimed at, or gaze being off all leave the camera alone, so
  // any camera moves since the last aim are kept.
  if (!ValidRow(scene, rows, selected) || selected == scene.m_gazedRow || !scene.m_cameraGaze) {
    return;
  }
  const auto* cell = rows[static_cast<std::size_t>(selected)].Cell(scene.m_frame);
  // With no cell at the current frame the camera is aimed with a y rotation of 0.
  const float rotationY = cell ? cell->m_motion.m_rotation.y : 0.0f;
  scene.m_viewCamera.m_position = {0.0f, -100.0f, -1000.0f};
  scene.m_viewCamera.m_rotation = {0.0f, -rotationY, 0.0f};
  scene.m_viewCamera.m_scale = {1.0f, 1.0f, 1.0f};
  // Recorded so later calls for the same row return early.
  scene.m_gazedRow = selected;
}

bool PickModel(scene::DOrezErodoz3O& scene, const scene::RowList& rows, float x, float y) {
  if (rows.empty()) return false;
  float best = kFar;
  bool hit = false;
  // Rows and models are paired by index; only up to the length of the shorter list is visited.
  for (std::size_t i = 0; i < rows.size() && i < scene.m_models.size(); ++i) {
    const auto& row = rows[i];
    const auto& model = scene.m_models[i];
    if (row.m_lock || !model.m_visible) continue;
    if (scene::IsFlatRow(row.m_name)) continue;
    // Row 0 is placed by the camera model matrix; every other row by its world matrix at the
    // frame.
    const Float4x4 world = i == 0 ? GetCameraModelMatrix(rows[0], scene.m_frame)
                                  : GetWorldMatrix(row, scene.m_frame);
    float t = 0;
    // Strict less-than keeps the lower row on equal depths.
    if (Pick(model, x, y, scene.m_viewport, world * scene.m_view, scene.m_projection, t) >= 0 &&
        t < best) {
      scene.m_selectedRow = static_cast<std::int32_t>(i);
      // Runs for every better hit, so the camera may be aimed at several rows during one click
      // before the nearest one wins.
      FocusSelection(scene, rows);
      best = t;
      hit = true;
    }
  }
  return hit;
}

bool PickHandle(scene::DOrezErodoz3O& scene, const scene::RowList& rows, float x, float y) {
  // A press that hits no handle leaves none behind for the next drag to follow.
  scene.m_dragAxis = -1;
  const std::int32_t selected = scene.m_selectedRow;
  if (!ValidRow(scene, rows, selected)) return false;
  // The handle sits at the selected cell's position only, ignoring its rotation and scale, and is
  // scaled against the free camera's scale.
  const Float4x4 handle = GetHandleScale(scene.m_viewCamera) *
                          GetTranslationMatrix(rows[static_cast<std::size_t>(selected)],
                                               scene.m_frame);
  const Float4x4 modelView = handle * scene.m_view;
  const scene::CModel* manipulator = nullptr;
  // Modes 0, 1 and 2 choose the translate, rotate and scale model; any other mode returns false
  // with m_dragAxis left at -1.
  switch (scene.m_transformMode) {
    case 0: manipulator = &scene.m_translateModel; break;
    case 1: manipulator = &scene.m_rotateModel; break;
    case 2: manipulator = &scene.m_scaleModel; break;
    default: return false;
  }
  float t = 0;
  const std::int32_t face =
      Pick(*manipulator, x, y, scene.m_viewport, modelView, scene.m_projection, t);
  if (face < 0) return false;
  // The handle number is the material of the face hit, which DragSelection then switches on.
  scene.m_dragAxis = manipulator->m_faces[static_cast<std::size_t>(face)].m_material;
  return true;
}

bool DragSelection(scene::DOrezErodoz3O& scene, scene::RowList& rows, float dx, float dy) {
  const std::int32_t selected = scene.m_selectedRow;
  if (!ValidRow(scene, rows, selected)) return false;
  auto& row = rows[static_cast<std::size_t>(selected)];
  const std::int32_t frame = scene.m_frame;
  // A locked row or a frame past the row's cells changes nothing and returns false.
  if (row.m_lock || frame < 0 || static_cast<std::size_t>(frame) >= row.m_cells.size()) {
    return false;
  }
  auto& cell = row.m_cells[static_cast<std::size_t>(frame)];
  // Only key cells are edited; other cell kinds return false.
  if (cell.m_kind != scene::kKeyCell) return false;
  const bool ax = scene.m_axisEnabled[0], ay = scene.m_axisEnabled[1], az = scene.m_axisEnabled[2];
  // One combined amount for the single-axis drags: moving right or up makes it larger. Example: dx
  // 3 and dy -2 give d 5, so handle 0 adds 10 to p.x.
  const float d = dx - dy;
  auto& p = cell.m_motion.m_position;
  auto& r = cell.m_motion.m_rotation;
  switch (scene.m_dragAxis) {
    case 0: if (ax) p.x += 2 * d; break;
    case 1: if (ay) p.y += 2 * d; break;
    case 2: if (az) p.z += 2 * d; break;
    // Handle 3 moves in the screen plane: x follows dx and y follows -dy, each times 2.
    case 3:
      if (ax) p.x += 2 * dx;
      if (ay) p.y -= 2 * dy;
      break;
    // Rotation handles turn by a quarter of a degree per pixel of the combined movement, with the
    // sign per axis as written.
    case 4: if (ax) r.x += (dy - dx) * 0.25f; break;
    case 5: if (ay) r.y += (dx - dy) * 0.25f; break;
    case 6: if (az) r.z += (dy - dx) * 0.25f; break;
    case 7:
      if (ax) r.x += dy / 40;
      if (ay) r.y += dx * 0.25f;
      break;
    // Scale handles pass d / 100 to ScaleCell; handle 11 scales every enabled axis at once.
    case 8: if (ax) ScaleCell(row, frame, d / 100, 0, 0); break;
    case 9: if (ay) ScaleCell(row, frame, 0, d / 100, 0); break;
    case 10: if (az) ScaleCell(row, frame, 0, 0, d / 100); break;
    case 11:
      ScaleCell(row, frame, ax ? d / 100 : 0, ay ? d / 100 : 0, az ? d / 100 : 0);
      break;
    // A drag axis of -1 or any unknown value changes nothing but still returns true.
    default: break;
  }
  return true;
}

Float4x4 EditorViewMatrix(const scene::DOrezErodoz3O& scene, const scene::RowList& rows) {
  const std::int32_t selected = scene.m_selectedRow;
  // With row 0 selected the view is the story camera's, so the editor looks through it.
  if (selected == 0 && !rows.empty()) return GetCameraViewMatrix(rows[0], scene.m_frame);
  Float3 target{};
  if (scene.m_cameraGaze && ValidRow(scene, rows, selected)) {
    if (const auto* cell = rows[static_cast<std::size_t>(selected)].Cell(scene.m_frame)) {
      target = cell->m_motion.m_position;
    }
  }
  // The target is moved to the origin first and the free camera's matrix applied after, so the
  // camera turns about the target.
  return MatrixTranslation(-target.x, -target.y, -target.z) * WorldMatrixOf(scene.m_viewCamera);
}

bool ProjectToWindow(const scene::DOrezErodoz3O& scene, const Float3& point, float& x, float& y) {
  const scene::Float4 clip = Vec4Transform({point.x, point.y, point.z, 1.0f},
                                           scene.m_view * scene.m_projection);
  // A w of 0 or less means the point is not in front of the camera; dividing by it would flip or
  // blow up the coordinates.
  if (clip.w <= 0.0f) return false;
  const auto& v = scene.m_viewport;
  // Normalized x in -1..1 is mapped to pixels. Example: left 0, width 800 and x / w 0.5 give 600.
  x = v.left + (clip.x / clip.w + 1.0f) * 0.5f * v.width;
  // y is flipped because normalized y points up and window y points down.
  y = v.top + (1.0f - clip.y / clip.w) * 0.5f * v.height;
  return true;
}

}  // namespace engine
