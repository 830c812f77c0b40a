#include "editor/shell/CVarirerView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QTimer>
#include <QTimerEvent>
#include <QWheelEvent>

#include "gpu/opengl/GlDevice.h"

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
    : QOpenGLWidget(parent), document_(document) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);  // moves without a button mark the story camera's document modified
  ResetGestures();
}

CVarirerView::~CVarirerView() { ReleaseGraphics(); }

void CVarirerView::ReleaseGraphics() {
  timer_.stop();
  if (!renderer_) return;
  makeCurrent();
  renderer_->ReleaseDeviceResources();
  renderer_.reset();
  doneCurrent();
}

void CVarirerView::initializeGL() {
  auto& scene = document_.Scene();
  const qreal ratio = devicePixelRatioF();
  scene.m_bufferWidth = static_cast<std::int32_t>(width() * ratio);
  scene.m_bufferHeight = static_cast<std::int32_t>(height() * ratio);
  renderer_ =
      std::make_unique<engine::CRenderer>(scene, document_.Rows(), engine::ProgramKind::Editor);
  if (gpu::Failed(renderer_->CreateDeviceResources())) {
    renderer_.reset();
    QMessageBox::warning(this, QApplication::applicationDisplayName(),
                         QStringLiteral("空のドキュメントの作成に失敗しました。"));
    QApplication::exit(1);
    return;
  }
  // The context can go before the widget (a move to another window): the graphics objects are
  // released while it still exists.
  connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { ReleaseGraphics(); });
  timer_.start(kTickMs, this);
  // The first document is made from the event loop, outside the widget's own GL set-up, so that
  // a message box about it cannot run inside initializeGL.
  if (onDeviceReady_) QTimer::singleShot(0, this, onDeviceReady_);
}

void CVarirerView::BindPresentTarget() {
  if (auto* device = dynamic_cast<gpu::GlDevice*>(renderer_->Device())) {
    device->SetPresentFramebuffer(defaultFramebufferObject());
  }
}

void CVarirerView::paintGL() {
  if (!renderer_) return;
  BindPresentTarget();
  renderer_->RenderFrame();
  // Animations move on once per tick, after the tick's frame was drawn.
  if (tickPending_) {
    tickPending_ = false;
    gestures_->AdvanceAnimations();
  }
}

void CVarirerView::resizeGL(int w, int h) {
  if (!renderer_) return;
  const qreal ratio = devicePixelRatioF();
  renderer_->Resize(static_cast<std::int32_t>(w * ratio), static_cast<std::int32_t>(h * ratio));
}

void CVarirerView::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_.timerId() || !renderer_) {
    QOpenGLWidget::timerEvent(event);
    return;
  }
  gestures_->Tick();
  tickPending_ = true;
  update();
}

void CVarirerView::OnUpdate(CEditorPane*, int) { update(); }

void CVarirerView::CreateTextTarget() {
  if (renderer_) renderer_->CreateTextTarget();
}

void CVarirerView::ResetGestures() {
  editor::ViewPorts& ports = *this;
  gestures_ = std::make_unique<editor::CViewGestures>(document_.Scene(), document_.Rows(), ports);
}

QPoint CVarirerView::DevicePoint(const QPointF& p) const {
  const qreal ratio = devicePixelRatioF();
  return QPoint(static_cast<int>(p.x() * ratio), static_cast<int>(p.y() * ratio));
}

void CVarirerView::mousePressEvent(QMouseEvent* event) {
  if (!renderer_) return;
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
