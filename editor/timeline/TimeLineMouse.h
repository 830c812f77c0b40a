#pragma once
// The timeline's mouse rules: the control that hit-tests a press and hands it on, and the pane
// that keys cells, drags keys and blocks, and opens the words dialog or the script editor.
//
// Every event comes in as a call with the point in the control's client coordinates. While the
// pane holds the mouse capture (from a left or right press to its release) events reach the pane
// directly; otherwise they pass through the control, which hit-tests presses and releases first.
// A double-click arrives as its own event in place of the second press.
#include <cstdint>

#include "editor/timeline/TimeLineGrid.h"
#include "editor/timeline/TimeLinePorts.h"
#include "scene/CMotion.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace editor::timeline {

enum class MouseButton { Left, Middle, Right };

// Where a press on an empty camera cell puts the camera.
inline constexpr scene::Float3 kNewCameraPosition{0.0f, -200.0f, -1000.0f};

class TimeLineMouse {
 public:
  TimeLineMouse(scene::DOrezErodoz3O& scene, scene::RowList& rows, TimeLineGrid& grid,
                TimeLinePorts& ports);

  void Press(MouseButton button, std::int32_t x, std::int32_t y);
  void Release(MouseButton button, std::int32_t x, std::int32_t y);
  void DoubleClick(MouseButton button, std::int32_t x, std::int32_t y);
  void Move(std::int32_t x, std::int32_t y);
  void Wheel(std::int32_t delta);

  bool Captured() const { return m_captured; }
  bool LeftDragging() const { return m_leftDrag; }
  bool RightDragging() const { return m_rightDrag; }
  const scene::CMotion& CapturedMotion() const { return m_capturedMotion; }

 private:
  // The pane's handlers.
  void ViewLeftDown(std::int32_t x, std::int32_t y);
  void ViewLeftUp();
  void ViewRightDown(std::int32_t x, std::int32_t y);
  void ViewRightUp();
  void ViewMove(std::int32_t x, std::int32_t y);
  void ViewLeftDoubleClick(std::int32_t x, std::int32_t y);

  // The grid's hit test; a toggled lock marks the story modified.
  void HitTest(std::int32_t x, std::int32_t y);
  bool ValidRow(std::int32_t row) const;
  // Keys the selected cell when it is not a key: the captured motion, or the new camera's place
  // for an empty camera cell.
  void KeySelectedCell();
  void Capture(bool on);

  scene::DOrezErodoz3O& m_scene;
  scene::RowList& m_rows;
  TimeLineGrid& m_grid;
  TimeLinePorts& m_ports;
  bool m_captured = false;
  bool m_leftDrag = false;
  bool m_rightDrag = false;
  scene::CMotion m_capturedMotion;
  std::int32_t m_anchorFrame = -1;
  std::int32_t m_anchorRow = -1;
};

}  // namespace editor::timeline
