/*
 * Connects the Qt OpenGL widget to the editor's gesture object. Qt mouse, wheel and key events
 * become CViewGestures calls, with positions as DevicePoint gives them. The gestures report back
 * through the ViewPorts methods, which pass on to the document. The host's tick calls OnTick,
 * which ticks the gestures and marks an advance as pending; OnFrameDrawn then advances animations
 * once, after the next drawn frame. The constructor builds the gesture object, so it exists before
 * any event arrives, and ResetGestures replaces it.
 */
#include "editor/shell/CVarirerView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWheelEvent>
#include <optional>

#include "shell/WalkingKeys.h"

namespace editor::shell {

namespace {

// Maps a key to the editor's four walking directions through the shell's walking-key table. Any
// other key gives nothing; Forward becomes Up, and Back leaves the switch and falls through to
// Down.
std::optional<editor::WalkKey> WalkKeyOf(int key) {
  const auto walking = WalkingKeyOf(key);
  if (!walking) return std::nullopt;
  switch (*walking) {
    case WalkingKey::Left: return editor::WalkKey::Left;
    case WalkingKey::Right: return editor::WalkKey::Right;
    case WalkingKey::Forward: return editor::WalkKey::Up;
    case WalkingKey::Back: break;
  }
  return editor::WalkKey::Down;
}

}  // namespace

// The host gets the document's scene and rows and the editor tick. The gestures are built in the
// body, after document_ is bound, because ResetGestures reads the scene and rows through it.
CVarirerView::CVarirerView(QWidget* parent, DocumentHost& document)
    : CGlHost(parent, document.Scene(), document.Rows(), engine::ProgramKind::Editor,
              kEditorTickMs),
      document_(document) {
  ResetGestures();
}

CVarirerView::~CVarirerView() { ReleaseGraphics(); }

void CVarirerView::ReleaseGraphics() { ReleaseRenderer(); }

void CVarirerView::OnDeviceCreated() {
  // The context can go before the widget (a move to another window): the graphics objects are
  // released while it still exists.
  connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { ReleaseGraphics(); });
}

void CVarirerView::OnFrameDrawn() {
  // Animations move on once per tick, after the tick's frame was drawn.
  if (tickPending_) {
    // Cleared first, so frames drawn again before the next tick, such as repaints asked for by
    // OnUpdate, do not advance the animations a second time.
    tickPending_ = false;
    gestures_->AdvanceAnimations();
  }
}

bool CVarirerView::OnTick() {
  gestures_->Tick();
  // Marks an advance for the next drawn frame, after the gestures have moved for this tick; always
  // returns true.
  tickPending_ = true;
  return true;
}

bool CVarirerView::InMotion() const { return gestures_->InMotion(); }

// Every sender and hint are treated alike: the widget asks Qt for a repaint and calls the host's
// Wake.
void CVarirerView::OnUpdate(CEditorPane*, int) {
  update();
  Wake();
}

void CVarirerView::CreateTextTarget() {
  // Does nothing while Renderer() gives null.
  if (auto* renderer = Renderer()) renderer->CreateTextTarget();
}

void CVarirerView::ResetGestures() {
  editor::ViewPorts& ports = *this;
  // A fresh gesture object replaces the old one and drops any button or walking key it held. This
  // view is passed as its ViewPorts, so the gestures call SetModified, SelectionChanged and
  // ShowSelectedValues back here.
  gestures_ = std::make_unique<editor::CViewGestures>(document_.Scene(), document_.Rows(), ports);
}

void CVarirerView::mousePressEvent(QMouseEvent* event) {
  // Without a renderer a press is ignored entirely, focus included, yet releases and moves still
  // reach the gestures.
  if (!Renderer()) return;
  // Taking the focus on a press lets the walking keys that follow reach keyPressEvent.
  setFocus(Qt::MouseFocusReason);
  const QPoint p = DevicePoint(event->position());
  // Qt grabs the mouse for the widget while a button is held, as a capture would.
  switch (event->button()) {
    case Qt::LeftButton:
      gestures_->LButtonDown(p.x(), p.y());
      break;
    case Qt::RightButton:
      gestures_->RButtonDown(p.x(), p.y());
      break;
    case Qt::MiddleButton:
      gestures_->MButtonDown(p.x(), p.y());
      break;
    default:
      break;
  }
}

void CVarirerView::mouseReleaseEvent(QMouseEvent* event) {
  switch (event->button()) {
    case Qt::LeftButton:
      gestures_->LButtonUp();
      break;
    case Qt::RightButton:
      gestures_->RButtonUp();
      break;
    case Qt::MiddleButton:
      gestures_->MButtonUp();
      break;
    default:
      break;
  }
}

void CVarirerView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = DevicePoint(event->position());
  // Ctrl held while moving passes kMoveControl to the gestures; every other modifier is ignored.
  const std::uint32_t flags =
      (event->modifiers() & Qt::ControlModifier) ? editor::kMoveControl : editor::kMoveNone;
  gestures_->MouseMove(p.x(), p.y(), flags);
}

void CVarirerView::wheelEvent(QWheelEvent* event) {
  // The wheel delta is a 16-bit signed value per message, 120 per notch.
  const int delta = static_cast<std::int16_t>(event->angleDelta().y());
  // One notch down reaches MouseWheel as -120. A purely horizontal scroll gives 0 and is skipped.
  // The event is accepted either way, so it does not go on to the parent.
  if (delta != 0) gestures_->MouseWheel(delta);
  event->accept();
}

void CVarirerView::keyPressEvent(QKeyEvent* event) {
  const auto key = WalkKeyOf(event->key());
  // Only a walking key pressed with no modifier walks, and auto-repeated presses reach KeyDown
  // too; Ctrl+arrow and every other key go to the base class.
  if (event->modifiers() == Qt::NoModifier && key) {
    gestures_->KeyDown(*key);
  } else {
    QOpenGLWidget::keyPressEvent(event);
  }
}

void CVarirerView::keyReleaseEvent(QKeyEvent* event) {
  const auto key = WalkKeyOf(event->key());
  // Auto-repeat releases are passed on, so a held key keeps walking. A real release stops the walk
  // whatever modifiers are down by then.
  if (!event->isAutoRepeat() && key) {
    gestures_->KeyUp(*key);
  } else {
    QOpenGLWidget::keyReleaseEvent(event);
  }
}

void CVarirerView::focusOutEvent(QFocusEvent* event) {
  // A key released while another window has the focus never arrives here: stop walking.
  for (auto key : {editor::WalkKey::Left, editor::WalkKey::Right, editor::WalkKey::Up,
                   editor::WalkKey::Down}) {
    // All four directions are released, including any that are not held.
    gestures_->KeyUp(key);
  }
  QOpenGLWidget::focusOutEvent(event);
}

void CVarirerView::SetModified() { document_.SetModifiedFlag(true); }

// The document gets the selection hint with no sender.
void CVarirerView::SelectionChanged() { document_.UpdateAllViews(nullptr, kHintSelectionChanged); }

void CVarirerView::ShowSelectedValues() {
  // Does nothing until SetShowSelectedValues has given a callback.
  if (showSelectedValues_) showSelectedValues_();
}

}  // namespace editor::shell
