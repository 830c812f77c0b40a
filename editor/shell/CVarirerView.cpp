#include "editor/shell/CVarirerView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWheelEvent>

namespace editor::shell {

namespace {

constexpr int kTickMs = 32;

bool WalkKeyOf(int key, editor::WalkKey& out) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_A:
      out = editor::WalkKey::Left;
      return true;
    case Qt::Key_Right:
    case Qt::Key_D:
      out = editor::WalkKey::Right;
      return true;
    case Qt::Key_Up:
    case Qt::Key_W:
      out = editor::WalkKey::Up;
      return true;
    case Qt::Key_Down:
    case Qt::Key_S:
      out = editor::WalkKey::Down;
      return true;
    default:
      return false;
  }
}

}  // namespace

CVarirerView::CVarirerView(QWidget* parent, DocumentHost& document)
    : CGlHost(parent, document.Scene(), document.Rows(), engine::ProgramKind::Editor, kTickMs),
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
    tickPending_ = false;
    gestures_->AdvanceAnimations();
  }
}

bool CVarirerView::OnTick() {
  gestures_->Tick();
  tickPending_ = true;
  return true;
}

bool CVarirerView::InMotion() const { return gestures_->InMotion(); }

void CVarirerView::OnUpdate(CEditorPane*, int) {
  update();
  Wake();
}

void CVarirerView::CreateTextTarget() {
  if (auto* renderer = Renderer()) renderer->CreateTextTarget();
}

void CVarirerView::ResetGestures() {
  editor::ViewPorts& ports = *this;
  gestures_ = std::make_unique<editor::CViewGestures>(document_.Scene(), document_.Rows(), ports);
}

void CVarirerView::mousePressEvent(QMouseEvent* event) {
  if (!Renderer()) return;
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
  const std::uint32_t flags =
      (event->modifiers() & Qt::ControlModifier) ? editor::kMoveControl : editor::kMoveNone;
  gestures_->MouseMove(p.x(), p.y(), flags);
}

void CVarirerView::wheelEvent(QWheelEvent* event) {
  // The wheel delta is a 16-bit signed value per message, 120 per notch.
  const int delta = static_cast<std::int16_t>(event->angleDelta().y());
  if (delta != 0) gestures_->MouseWheel(delta);
  event->accept();
}

void CVarirerView::keyPressEvent(QKeyEvent* event) {
  editor::WalkKey key;
  if (event->modifiers() == Qt::NoModifier && WalkKeyOf(event->key(), key)) {
    gestures_->KeyDown(key);
  } else {
    QOpenGLWidget::keyPressEvent(event);
  }
}

void CVarirerView::keyReleaseEvent(QKeyEvent* event) {
  editor::WalkKey key;
  if (!event->isAutoRepeat() && WalkKeyOf(event->key(), key)) {
    gestures_->KeyUp(key);
  } else {
    QOpenGLWidget::keyReleaseEvent(event);
  }
}

void CVarirerView::focusOutEvent(QFocusEvent* event) {
  // A key released while another window has the focus never arrives here: stop walking.
  for (auto key : {editor::WalkKey::Left, editor::WalkKey::Right, editor::WalkKey::Up,
                   editor::WalkKey::Down}) {
    gestures_->KeyUp(key);
  }
  QOpenGLWidget::focusOutEvent(event);
}

void CVarirerView::SetModified() { document_.SetModifiedFlag(true); }

void CVarirerView::SelectionChanged() { document_.UpdateAllViews(nullptr, kHintSelectionChanged); }

void CVarirerView::ShowSelectedValues() {
  if (showSelectedValues_) showSelectedValues_();
}

}  // namespace editor::shell
