#pragma once
// The editor 3D view's mouse, wheel and key gestures without a window.
//
// The Qt view translates its events into these calls (client points in pixels from the top left)
// and implements ViewPorts. What a gesture edits depends on the selected row: with the camera row
// (row 0) selected, gestures move and turn the camera row's cell at the current frame; with any
// other row, the left button drags the manipulator handles of the selected model and the other
// gestures steer the free editor camera.
//
// Picking reads the matrices and viewport of the frame drawn last (scene.m_view, m_projection,
// m_viewport), so the view must have drawn at least once before presses mean anything.
#include <cstdint>

#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace editor {

// What the gestures need from the document and the other panes.
class ViewPorts {
 public:
  virtual ~ViewPorts() = default;
  // The document is marked modified.
  virtual void SetModified() = 0;
  // A click selected a model: every view is told that the selection changed (hint 3).
  virtual void SelectionChanged() = 0;
  // A handle drag, or a walk, turn or scale of the selected camera row, changed the selected
  // cell: the coordinate pane shows its values again.
  virtual void ShowSelectedValues() = 0;
};

// The keys that walk the story camera: left arrow or A, right arrow or D, up arrow or W, down
// arrow or S. The shell maps its key codes to these and ignores every other key.
enum class WalkKey { Left, Right, Up, Down };

// Modifier state of a mouse move.
enum MoveFlags : std::uint32_t {
  kMoveNone = 0,
  kMoveControl = 1u << 0,  // the control key is held
};

class CViewGestures {
 public:
  CViewGestures(scene::DOrezErodoz3O& scene, scene::RowList& rows, ViewPorts& ports);

  // Left press: with the camera row selected an undo step is recorded; a handle of the current
  // manipulator under the point starts a drag (with one undo step for the whole drag), else a
  // model under the point is selected. The shell grabs the mouse while a button is held.
  void LButtonDown(std::int32_t x, std::int32_t y);
  // Right press: with the camera row selected, an undo step is recorded.
  void RButtonDown(std::int32_t x, std::int32_t y);
  void MButtonDown(std::int32_t x, std::int32_t y);
  // Releases clear the button's flag; true when it was held (the shell releases its grab).
  bool LButtonUp();
  bool RButtonUp();
  bool MButtonUp();

  // A mouse move to (x, y) with the buttons held as recorded by the presses:
  //  - camera row selected (with rows, models and the camera row unlocked): left walks the camera
  //    along its heading by dx - dy, middle raises it by dx - dy, right turns it by dy / 10 and
  //    dx / 10; in each case, also with no button, the document is marked modified;
  //  - other rows: left + right zooms the free camera by (dx - dy) / 200 (scale floor 0.001),
  //    middle or left with control pans it (z never above -100), left drags the handle hit by the
  //    press (nothing when it hit none), right turns the free camera by dy / 4 and dx / 4.
  void MouseMove(std::int32_t x, std::int32_t y, std::uint32_t flags);

  // A wheel turn (120 per notch): scales the camera row's cell by delta / 2000 on each axis with
  // the camera row selected (modified), else zooms the free camera (scale floor 0.001).
  void MouseWheel(std::int32_t delta);

  void KeyDown(WalkKey key);
  void KeyUp(WalkKey key);

  // Every 32 ms timer tick, in this order: Tick() (the held keys walk the camera row's cell, unless
  // the row is locked: 15 sideways, 20 forwards or back; a walk marks the document modified), then
  // the shell draws the frame when its picture changed, then, after a drawn frame,
  // AdvanceAnimations() (every model's bone animation moves one frame). The ticks run while
  // InMotion() or the picture changes, and start again on input.
  void Tick();
  void AdvanceAnimations();
  // Whether the next tick would move something: a held key walks the camera, or a model's
  // animation moves on.
  bool InMotion() const;

  bool LeftDown() const { return m_leftDown; }
  bool RightDown() const { return m_rightDown; }
  bool MiddleDown() const { return m_middleDown; }

 private:
  bool CameraRowSelected() const;
  // The camera row can be edited: rows and models exist and row 0 is not locked.
  bool CameraRowEditable() const;

  scene::DOrezErodoz3O& m_scene;
  scene::RowList& m_rows;
  ViewPorts& m_ports;
  bool m_leftDown = false;
  bool m_rightDown = false;
  bool m_middleDown = false;
  // The left press hit a handle (and recorded the undo step of the drag).
  bool m_handleDrag = false;
  std::int32_t m_lastX = 0;
  std::int32_t m_lastY = 0;
  bool m_keyLeft = false;
  bool m_keyRight = false;
  bool m_keyUp = false;
  bool m_keyDown = false;
};

}  // namespace editor
