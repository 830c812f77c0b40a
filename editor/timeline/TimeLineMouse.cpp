/*
 * Turns the timeline's mouse events into edits of the scene's rows. The public event methods play
 * the control's part, hit-testing through TimeLineGrid while no capture is held, then call the
 * private View handlers that play the pane's part. A left press keys the selected cell, and a left
 * drag copies that cell's motion into the unkeyed cells it passes. A right press anchors a block
 * that a right drag stretches. The current frame and selected row live in the scene, so the
 * handlers read them after the hit test has moved them.
 */
#include "editor/timeline/TimeLineMouse.h"

#include <algorithm>

#include "editor/UndoHistory.h"
#include "engine/camera/Picking.h"

namespace editor::timeline {

TimeLineMouse::TimeLineMouse(scene::DOrezErodoz3O& scene, scene::RowList& rows, TimeLineGrid& grid,
                             TimeLinePorts& ports)
    : m_scene(scene), m_rows(rows), m_grid(grid), m_ports(ports) {}

bool TimeLineMouse::ValidRow(std::int32_t row) const {
  // A negative index fails the first test before the cast, which would otherwise turn it into a
  // huge unsigned value.
  return row >= 0 && static_cast<std::size_t>(row) < m_rows.size();
}

void TimeLineMouse::Capture(bool on) {
  m_captured = on;
  m_ports.SetCapture(on);
}

void TimeLineMouse::HitTest(std::int32_t x, std::int32_t y) {
  // A lock is part of the story: closing must not drop it without asking to save.
  if (m_grid.HitTestCell(m_scene, m_rows, x, y)) m_ports.SetModified();
}

// The control: hit-test, hand on to the pane, repaint and show what the current frame holds.
void TimeLineMouse::Press(MouseButton button, std::int32_t x, std::int32_t y) {
  // Read before the handlers run, because ViewLeftDown and ViewRightDown take the capture and the
  // repaint below belongs only to a press that came through the control. With h = v = 0, a left
  // press at (250, 45) first lands on frame (250 - 200) / 8 = 6 and row (45 - 20) / 20 = 1, and
  // only then does ViewLeftDown key that cell.
  const bool throughControl = !m_captured;
  if (throughControl) HitTest(x, y);
  if (button == MouseButton::Left) ViewLeftDown(x, y);
  if (button == MouseButton::Right) ViewRightDown(x, y);
  if (throughControl) {
    m_ports.RepaintGrid();
    scene::UpdateVisibility(m_scene, m_rows);
  }
}

void TimeLineMouse::Release(MouseButton button, std::int32_t x, std::int32_t y) {
  if (!m_captured) HitTest(x, y);
  if (button == MouseButton::Left) ViewLeftUp();
  if (button == MouseButton::Right) ViewRightUp();
}

void TimeLineMouse::DoubleClick(MouseButton button, std::int32_t x, std::int32_t y) {
  const bool throughControl = !m_captured;
  if (throughControl) HitTest(x, y);
  if (button == MouseButton::Left) ViewLeftDoubleClick(x, y);
  if (throughControl) {
    m_ports.RepaintGrid();
    scene::UpdateVisibility(m_scene, m_rows);
  }
}

void TimeLineMouse::Move(std::int32_t x, std::int32_t y) {
  ViewMove(x, y);
  // Under capture a drag is under way, and ViewMove does its own repaint over the frame cells.
  if (!m_captured) m_ports.RepaintGrid();
}

void TimeLineMouse::Wheel(std::int32_t delta) {
  m_grid.Wheel(delta);
  m_ports.ScrollBarsMoved();
  m_ports.RepaintGrid();
}

void TimeLineMouse::KeySelectedCell() {
  auto& row = m_rows[static_cast<std::size_t>(m_scene.m_selectedRow)];
  const std::int32_t frame = m_scene.m_frame;
  // Row 0 with no key at the current frame is the only case that gets the fixed camera position.
  // Any other unkeyed cell gets the motion captured at the press, and an existing key is never
  // overwritten.
  if (m_scene.m_selectedRow != 0 || row.IsKey(frame)) {
    if (!row.IsKey(frame)) row.SetMotion(frame, m_capturedMotion);
    return;
  }
  scene::CMotion camera;
  camera.m_position = kNewCameraPosition;
  row.SetMotion(frame, camera);
}

void TimeLineMouse::ViewLeftDown(std::int32_t x, std::int32_t y) {
  m_leftDrag = true;
  Capture(true);
  // A press on the name column, on the header or with no valid row keys nothing. The captured
  // motion becomes a default CMotion, and that is what a drag onto the frame cells then writes
  // into unkeyed cells.
  if (x < kNameWidth || y < kHeaderHeight || !ValidRow(m_scene.m_selectedRow)) {
    m_capturedMotion = scene::CMotion{};
    m_ports.ShowSelectedValues();
    return;
  }
  // Taken before KeySelectedCell writes, so undoing restores the row as it was before the press.
  editor::RecordUndoStep(m_scene, m_rows);
  // The motion at the current frame, key or not, is what KeySelectedCell and the drag in ViewMove
  // copy into unkeyed cells.
  m_capturedMotion =
      m_rows[static_cast<std::size_t>(m_scene.m_selectedRow)].GetMotion(m_scene.m_frame);
  KeySelectedCell();
  m_ports.SelectInAnimationList();
  scene::ApplyFrameAnimations(m_scene, m_rows);
  m_ports.RepaintGrid();
  scene::UpdateVisibility(m_scene, m_rows);
  engine::FocusSelection(m_scene, m_rows);
  m_ports.SetModified();
  m_ports.ShowSelectedValues();
}

void TimeLineMouse::ViewLeftUp() {
  if (m_leftDrag) Capture(false);
  m_leftDrag = false;
  m_grid.m_selection.Clear();
  // The outline must not stay on screen once the block is gone.
  m_ports.RepaintGrid();
  m_ports.NotifySelectionChanged();
}

void TimeLineMouse::ViewRightDown(std::int32_t x, std::int32_t y) {
  m_rightDrag = true;
  Capture(true);
  HitTest(x, y);
  m_anchorFrame = m_scene.m_frame;
  m_anchorRow = m_scene.m_selectedRow;
  m_grid.m_selection = {m_anchorFrame, m_anchorRow, m_anchorFrame, m_anchorRow};
  scene::ApplyFrameAnimations(m_scene, m_rows);
  m_ports.RepaintGrid();
  scene::UpdateVisibility(m_scene, m_rows);
}

void TimeLineMouse::ViewRightUp() {
  if (!m_rightDrag) return;
  Capture(false);
  m_rightDrag = false;
  m_ports.NotifySelectionChanged();
}

void TimeLineMouse::ViewMove(std::int32_t x, std::int32_t y) {
  if (x < kNameWidth || y < kHeaderHeight) return;
  if (m_leftDrag && ValidRow(m_scene.m_selectedRow)) {
    // The cell under the previous event; the hit test below moves on to this one.
    auto& row = m_rows[static_cast<std::size_t>(m_scene.m_selectedRow)];
    if (!row.IsKey(m_scene.m_frame)) row.SetMotion(m_scene.m_frame, m_capturedMotion);
    m_ports.SelectInAnimationList();
    m_ports.SetModified();
  }
  if (m_rightDrag) {
    HitTest(x, y);
    if (m_scene.m_frame >= 0 && ValidRow(m_scene.m_selectedRow)) {
      // The anchor and the current cell are opposite corners in either order. With the anchor at
      // frame 10, row 3 and the pointer at frame 4, row 5, the block spans frames 4 to 10 and rows
      // 3 to 5. A point with a negative frame or an invalid row keeps the last block.
      m_grid.m_selection = {
          std::min(m_anchorFrame, m_scene.m_frame), std::min(m_anchorRow, m_scene.m_selectedRow),
          std::max(m_anchorFrame, m_scene.m_frame), std::max(m_anchorRow, m_scene.m_selectedRow)};
      m_ports.SetModified();
    }
  }
  if (m_leftDrag || m_rightDrag) {
    HitTest(x, y);
    scene::ApplyFrameAnimations(m_scene, m_rows);
    m_ports.RepaintGrid();
    scene::UpdateVisibility(m_scene, m_rows);
  }
}

void TimeLineMouse::ViewLeftDoubleClick(std::int32_t x, std::int32_t y) {
  if (x <= kNameWidth - 1 || y < kHeaderHeight || !ValidRow(m_scene.m_selectedRow)) return;
  const std::int32_t frame = m_scene.m_frame;
  const std::int32_t selected = m_scene.m_selectedRow;
  // Copies: the dialogs run their own event loops.
  const scene::CTimeLineData cell = m_rows[static_cast<std::size_t>(selected)].CellOrDefault(frame);
  const std::u16string name = m_rows[static_cast<std::size_t>(selected)].m_name;
  if (selected == 0) {
    const auto script = m_ports.EditScript(cell.m_words);
    // The row is checked again after the dialog returns, since the rows may have changed while its
    // event loop ran.
    if (!script || !ValidRow(selected)) return;
    // The edited script passes through FilterScriptLines before it is stored as row 0's words at
    // this frame.
    m_rows[0].SetWords(frame, FilterScriptLines(*script));
    m_ports.SetModified();
    return;
  }
  if (!IsBalloonRowName(name)) return;
  const auto words =
      m_ports.EditWords({cell.m_words, cell.m_skipMode, cell.m_targetFrame, cell.m_cameraAction});
  if (!words || !ValidRow(selected)) return;
  auto& row = m_rows[static_cast<std::size_t>(selected)];
  row.SetWords(frame, words->words);
  row.SetSkipMode(frame, words->skipMode);
  row.SetTargetFrame(frame, words->targetFrame);
  row.SetCameraAction(frame, words->cameraAction);
  m_ports.SetModified();
}

}  // namespace editor::timeline
