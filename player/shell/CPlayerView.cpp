#include "player/shell/CPlayerView.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>
#include <QWheelEvent>

#include "engine/audio/CAudio.h"
#include "gpu/opengl/GlDevice.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "player/shell/CPlayerDoc.h"
#include "player/shell/CPrompt.h"
#include "player/shell/QtText.h"

namespace {
constexpr int kTickMs = 30;

bool MoveKeyOf(int key, player::MoveKey& out) {
  switch (key) {
    case Qt::Key_Left: case Qt::Key_A: out = player::MoveKey::Left; return true;
    case Qt::Key_Right: case Qt::Key_D: out = player::MoveKey::Right; return true;
    case Qt::Key_Up: case Qt::Key_W: out = player::MoveKey::Forward; return true;
    case Qt::Key_Down: case Qt::Key_S: out = player::MoveKey::Back; return true;
    default: return false;
  }
}
}  // namespace

CPlayerView::CPlayerView(QWidget* parent, CPlayerDoc& doc)
    : QOpenGLWidget(parent), doc_(doc), sounds_(doc.SoundBank()) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setMinimumSize(160, 120);
}

CPlayerView::~CPlayerView() {
  timer_.stop();
  if (renderer_) {
    makeCurrent();
    renderer_->ReleaseDeviceResources();
    doneCurrent();
  }
}

void CPlayerView::initializeGL() {
  auto& scene = doc_.Scene();
  auto& rows = doc_.Rows();
  const qreal ratio = devicePixelRatioF();
  scene.m_bufferWidth = static_cast<std::int32_t>(width() * ratio);
  scene.m_bufferHeight = static_cast<std::int32_t>(height() * ratio);
  renderer_ = std::make_unique<engine::CRenderer>(scene, rows, engine::ProgramKind::Player);
  if (gpu::Failed(renderer_->CreateDeviceResources())) {
    renderer_.reset();
    QMessageBox::warning(this, QApplication::applicationDisplayName(),
                         QStringLiteral("空のドキュメントの作成に失敗しました。"));
    QApplication::exit(1);
    return;
  }
  doc_.OpenSoundBank();
  enginePort_ = std::make_unique<player::EngineRenderer>(scene, rows, *renderer_, [this] { update(); });
  playback_ = std::make_unique<player::CPlayback>(
      scene, rows, player::PlaybackPorts{*enginePort_, sounds_, *this, *this, *this},
      platform::FromUtf8(platform::ProgramFolder().string()) + u"/");
  renderer_->SetBalloonFocus([this](std::int32_t row) { return playback_->IsBalloonFocused(row); });
  timer_.start(kTickMs, this);
  // The first package opens from the event loop, outside the widget's own GL set-up, so that a
  // message box about it cannot run inside initializeGL.
  if (onDeviceReady_) QTimer::singleShot(0, this, onDeviceReady_);
}

void CPlayerView::paintGL() {
  if (!renderer_) return;
  if (auto* device = dynamic_cast<gpu::GlDevice*>(renderer_->Device())) {
    device->SetPresentFramebuffer(defaultFramebufferObject());
  }
  renderer_->RenderFrame();
}

void CPlayerView::resizeGL(int w, int h) {
  if (!renderer_) return;
  const qreal ratio = devicePixelRatioF();
  renderer_->Resize(static_cast<std::int32_t>(w * ratio), static_cast<std::int32_t>(h * ratio));
}

void CPlayerView::OnUpdate(int hint) {
  if (playback_) playback_->Reset(hint);
  update();
}

void CPlayerView::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_.timerId() || !playback_) {
    QOpenGLWidget::timerEvent(event);
    return;
  }
  // A message box shown inside a playback event runs the event loop, and the timer goes on:
  // that tick is skipped (it would also release the context the running event draws with).
  if (inEvent_) return;
  const QScopedValueRollback<bool> running(inEvent_, true);
  makeCurrent();
  if (auto* device = dynamic_cast<gpu::GlDevice*>(renderer_->Device())) {
    device->SetPresentFramebuffer(defaultFramebufferObject());
  }
  playback_->Tick();
  doneCurrent();
  // Frame changes are written to the debug output, where tests and authors can follow them.
  const std::int32_t frame = doc_.Scene().m_frame;
  if (frame != lastFrame_) {
    lastFrame_ = frame;
    platform::DebugOutput(u"frame " + platform::FromUtf8(std::to_string(frame)) + u"\n");
  }
}

QPoint CPlayerView::DevicePoint(const QPointF& p) const {
  const qreal ratio = devicePixelRatioF();
  return QPoint(static_cast<int>(p.x() * ratio), static_cast<int>(p.y() * ratio));
}

void CPlayerView::mousePressEvent(QMouseEvent* event) {
  if (!playback_ || inEvent_) return;
  const QScopedValueRollback<bool> running(inEvent_, true);
  const QPoint p = DevicePoint(event->position());
  makeCurrent();
  if (event->button() == Qt::LeftButton) {
    playback_->LeftDown(p.x(), p.y());
  } else if (event->button() == Qt::RightButton) {
    playback_->RightDown(p.x(), p.y());
  }
  doneCurrent();
  update();
}

void CPlayerView::mouseReleaseEvent(QMouseEvent* event) {
  if (!playback_) return;
  if (event->button() == Qt::LeftButton) playback_->LeftUp();
  if (event->button() == Qt::RightButton) playback_->RightUp();
}

void CPlayerView::mouseMoveEvent(QMouseEvent* event) {
  if (!playback_) return;
  const QPoint p = DevicePoint(event->position());
  playback_->MouseMove(p.x(), p.y());
}

void CPlayerView::keyPressEvent(QKeyEvent* event) {
  player::MoveKey key;
  if (playback_ && MoveKeyOf(event->key(), key)) {
    playback_->KeyDown(key);
  } else {
    QOpenGLWidget::keyPressEvent(event);
  }
}

void CPlayerView::keyReleaseEvent(QKeyEvent* event) {
  player::MoveKey key;
  if (playback_ && !event->isAutoRepeat() && MoveKeyOf(event->key(), key)) {
    playback_->KeyUp(key);
  } else {
    QOpenGLWidget::keyReleaseEvent(event);
  }
}

void CPlayerView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double-click is no click of the story: it gets the default handling
  // only (the widget's own would deliver it as another press).
  event->ignore();
}

void CPlayerView::wheelEvent(QWheelEvent* event) {
  // Only the vertical part turns the story; a sideways turn has none and is ignored there.
  if (!playback_ || inEvent_) return;
  const QScopedValueRollback<bool> running(inEvent_, true);
  makeCurrent();
  playback_->Wheel(event->angleDelta().y());
  doneCurrent();
  update();
}

player::Prompt::Answer CPlayerView::Ask(const std::u16string& prefilled) {
  CPrompt prompt(this);
  prompt.SetText(ToQString(prefilled));
  const bool confirmed = prompt.exec() == QDialog::Accepted;
  makeCurrent();  // the dialog may have taken the context
  return {confirmed, confirmed ? FromQString(prompt.Text()) : prefilled};
}

void CPlayerView::Stop() { timer_.stop(); }
void CPlayerView::Start() { timer_.start(kTickMs, this); }

void CPlayerView::OpenAddress(const std::u16string& address) {
  QDesktopServices::openUrl(QUrl(ToQString(address)));
}

void CPlayerView::OpenPackage(const std::u16string& path) { doc_.Open(path); }
