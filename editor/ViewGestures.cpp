/*
 * Turns mouse, wheel and key events into edits of one of two targets: the camera row's cell at the
 * current frame when row 0 is selected, or the free view camera otherwise. A press stores its
 * point and sets a button flag, and each MouseMove takes dx and dy from the last stored point, so
 * a drag is a sequence of small deltas. With row 0 selected, presses record an undo step before
 * the moves that edit the cell. KeyDown and KeyUp only set flags, which Tick reads on each timer
 * tick, and InMotion tells the shell whether ticking should continue. Edits reach the document and
 * the other panes only through ViewPorts.
 */
#include "editor/ViewGestures.h"

#include "editor/UndoHistory.h"
#include "engine/camera/CellEdits.h"
#include "engine/camera/Picking.h"
#include "import/BonePose.h"

namespace editor {

namespace {

// Adds s to every component of a scale; a component that is no longer positive becomes 0.001.
void AddToScale(scene::Float3& scale, double s) {
  // The sum is taken in double and then narrowed. For example, 0.5 with s = -0.6 gives -0.1, which
  // is clamped to 0.001, so a scale can never reach zero or flip sign.
  for (float* component : {&scale.x, &scale.y, &scale.z}) {
    *component = static_cast<float>(*component + s);
    if (*component <= 0.0f) *component = 0.001f;
  }
}

}  // namespace

CViewGestures::CViewGestures(scene::DOrezErodoz3O& scene, scene::RowList& rows, ViewPorts& ports)
    : m_scene(scene), m_rows(rows), m_ports(ports) {}

// Does not check that any rows exist; callers that touch m_rows.front() also test emptiness or
// CameraRowEditable.
bool CViewGestures::CameraRowSelected() const { return m_scene.m_selectedRow == 0; }

bool CViewGestures::CameraRowEditable() const {
  return !m_rows.empty() && !m_scene.m_models.empty() && !m_rows.front().m_lock;
}

void CViewGestures::LButtonDown(std::int32_t x, std::int32_t y) {
  m_lastX = x;
  m_lastY = y;
  m_leftDown = true;
  // Tracks whether this press already recorded a step, so a handle press with row 0 selected still
  // adds only one undo entry.
  bool recorded = false;
  if (CameraRowSelected()) {
    RecordUndoStep(m_scene, m_rows);
    recorded = true;
  }
  const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
  // Handles are tried before models, so a handle drawn over a model starts a drag instead of
  // changing the selection.
  m_handleDrag = engine::PickHandle(m_scene, m_rows, fx, fy);
  if (m_handleDrag) {
    // The whole handle drag that follows is one undo step.
    if (!recorded) RecordUndoStep(m_scene, m_rows);
  } else if (engine::PickModel(m_scene, m_rows, fx, fy)) {
    m_ports.SelectionChanged();
  }
}

void CViewGestures::RButtonDown(std::int32_t x, std::int32_t y) {
  m_rightDown = true;
  m_lastX = x;
  m_lastY = y;
  if (CameraRowSelected()) RecordUndoStep(m_scene, m_rows);
}

void CViewGestures::MButtonDown(std::int32_t x, std::int32_t y) {
  m_middleDown = true;
  m_lastX = x;
  m_lastY = y;
}

bool CViewGestures::LButtonUp() {
  const bool held = m_leftDown;
  m_leftDown = false;
  // Ending the handle drag here means a later left drag that did not start on a handle edits
  // nothing.
  m_handleDrag = false;
  return held;
}

bool CViewGestures::RButtonUp() {
  const bool held = m_rightDown;
  m_rightDown = false;
  return held;
}

bool CViewGestures::MButtonUp() {
  const bool held = m_middleDown;
  m_middleDown = false;
  return held;
}

void CViewGestures::MouseMove(std::int32_t x, std::int32_t y, std::uint32_t flags) {
  // The last point is updated on every move, with or without buttons, so deltas are always
  // measured from the previous event.
  const auto dx = static_cast<float>(x - m_lastX);
  const auto dy = static_cast<float>(y - m_lastY);
  m_lastX = x;
  m_lastY = y;

  if (CameraRowSelected()) {
    if (!CameraRowEditable()) return;
    auto& camera = m_rows.front();
    const std::int32_t frame = m_scene.m_frame;
    if (m_leftDown) {
      // Walk distance is dx - dy. For example, moving 5 right and 3 up gives 5 - (-3) = 8 along
      // the heading.
      engine::WalkCell(camera, frame, 0.0f, dx - dy);
    } else if (m_middleDown) {
      if (frame >= 0 && static_cast<std::size_t>(frame) < camera.m_cells.size()) {
        camera.m_cells[static_cast<std::size_t>(frame)].m_motion.m_position.y += dx - dy;
      }
    } else if (m_rightDown) {
      if (frame >= 0 && static_cast<std::size_t>(frame) < camera.m_cells.size()) {
        auto& rotation = camera.m_cells[static_cast<std::size_t>(frame)].m_motion.m_rotation;
        rotation.x += dy / 10;
        rotation.y += dx / 10;
      }
    }
    // This is reached even when no button is held or the frame is outside the cells, so any move
    // over the view with row 0 editable marks the document modified.
    m_ports.SetModified();
    // A held button moved the camera's cell: the coordinate pane shows its new values. (A move
    // without a button changes nothing there, and must not replace what is being typed.)
    if (m_leftDown || m_middleDown || m_rightDown) m_ports.ShowSelectedValues();
    return;
  }

  auto& camera = m_scene.m_viewCamera;
  // The two-button zoom is tested first, so left plus right never pans or drags.
  if (m_leftDown && m_rightDown) {
    AddToScale(camera.m_scale, (dx - dy) / 200);
  } else if (m_middleDown || (m_leftDown && (flags & kMoveControl))) {
    camera.m_position.x += dx;
    camera.m_position.y -= dy;
    // Clamping z keeps the free camera at or behind -100 whatever the pan.
    if (camera.m_position.z > -100.0f) camera.m_position.z = -100.0f;
  } else if (m_leftDown) {
    // Only a press on a handle starts a drag: it recorded the undo step the drag's edits need.
    if (m_handleDrag && engine::DragSelection(m_scene, m_rows, dx, dy)) {
      m_ports.ShowSelectedValues();
      m_ports.SetModified();
    }
  } else if (m_rightDown) {
    // The free camera turns 0.25 degree units per pixel, against 0.1 for the camera row's cell.
    camera.m_rotation.x += dy * 0.25f;
    camera.m_rotation.y += dx * 0.25f;
  }
}

void CViewGestures::MouseWheel(std::int32_t delta) {
  // The low 16 bits are read as signed. One notch of 120 gives 0.06, and 65416 reads as -120,
  // giving -0.06.
  const double s = static_cast<std::int16_t>(delta) / 2000.0;
  // With row 0 selected but not editable, the wheel falls through and zooms the free camera
  // instead.
  if (CameraRowSelected() && CameraRowEditable()) {
    const auto f = static_cast<float>(s);
    engine::ScaleCell(m_rows.front(), m_scene.m_frame, f, f, f);
    m_ports.SetModified();
    m_ports.ShowSelectedValues();
    return;
  }
  AddToScale(m_scene.m_viewCamera.m_scale, s);
}

void CViewGestures::KeyDown(WalkKey key) {
  switch (key) {
    case WalkKey::Left: m_keyLeft = true; break;
    case WalkKey::Right: m_keyRight = true; break;
    case WalkKey::Up: m_keyUp = true; break;
    case WalkKey::Down: m_keyDown = true; break;
  }
}

void CViewGestures::KeyUp(WalkKey key) {
  switch (key) {
    case WalkKey::Left: m_keyLeft = false; break;
    case WalkKey::Right: m_keyRight = false; break;
    case WalkKey::Up: m_keyUp = false; break;
    case WalkKey::Down: m_keyDown = false; break;
  }
}

void CViewGestures::Tick() {
  // Unlike the mouse edits, walking needs only rows and an unlocked row 0, not any models.
  if (m_rows.empty() || !CameraRowSelected() || m_rows.front().m_lock) return;
  auto& camera = m_rows.front();
  const std::int32_t frame = m_scene.m_frame;
  bool walked = false;
  // Left beats right and up beats down, but the two pairs are independent, so a diagonal walks
  // twice in one tick.
  if (m_keyLeft) {
    engine::WalkCell(camera, frame, 270.0f, 15.0f);
    walked = true;
  } else if (m_keyRight) {
    engine::WalkCell(camera, frame, 90.0f, 15.0f);
    walked = true;
  }
  if (m_keyUp) {
    engine::WalkCell(camera, frame, 0.0f, 20.0f);
    walked = true;
  } else if (m_keyDown) {
    engine::WalkCell(camera, frame, 0.0f, -20.0f);
    walked = true;
  }
  // A walk changes the story's camera: the document must not close without asking to save it,
  // and the coordinate pane shows the cell's new values.
  if (walked && camera.Cell(frame) != nullptr) {
    m_ports.SetModified();
    m_ports.ShowSelectedValues();
  }
}

void CViewGestures::AdvanceAnimations() {
  for (auto& model : m_scene.m_models) importer::AdvanceAnimation(model);
}

bool CViewGestures::InMotion() const {
  // Repeats Tick's guard, so held keys count as motion only when Tick would actually walk.
  const bool walking = (m_keyLeft || m_keyRight || m_keyUp || m_keyDown) && !m_rows.empty() &&
                       CameraRowSelected() && !m_rows.front().m_lock;
  if (walking) return true;
  for (const auto& model : m_scene.m_models) {
    if (importer::AnimationMoves(model)) return true;
  }
  return false;
}

}  // namespace editor
