#include "player/shell/CPlayerView.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QUrl>
#include <QWheelEvent>
#include <optional>

#include "engine/audio/CAudio.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "player/shell/CPlayerDoc.h"
#include "player/shell/CPrompt.h"
#include "shell/QtText.h"
#include "shell/WalkingKeys.h"

namespace {

std::optional<player::MoveKey> MoveKeyOf(int key) {
  const auto walking = WalkingKeyOf(key);
  if (!walking) return std::nullopt;
  switch (*walking) {
    case WalkingKey::Left: return player::MoveKey::Left;
    case WalkingKey::Right: return player::MoveKey::Right;
    case WalkingKey::Forward: return player::MoveKey::Forward;
    case WalkingKey::Back: break;
  }
  return player::MoveKey::Back;
}

}  // namespace

CPlayerView::CPlayerView(QWidget* parent, CPlayerDoc& doc)
    : CGlHost(parent, doc.Scene(), doc.Rows(), engine::ProgramKind::Player, kPlayerTickMs),
      doc_(doc),
      sounds_(doc.SoundBank()) {
  setMinimumSize(160, 120);
}

CPlayerView::~CPlayerView() { ReleaseRenderer(); }

void CPlayerView::OnDeviceCreated() {
  auto& scene = doc_.Scene();
  auto& rows = doc_.Rows();
  engine::CRenderer& renderer = *Renderer();
  doc_.OpenSoundBank();
  enginePort_ =
      std::make_unique<player::EngineRenderer>(scene, rows, renderer, [this] { update(); });
  playback_ = std::make_unique<player::CPlayback>(
      scene, rows, player::PlaybackPorts{*enginePort_, sounds_, *this, *this, *this},
      platform::FromUtf8(platform::ProgramFolder().string()) + u"/");
  renderer.SetBalloonFocus([this](std::int32_t row) { return playback_->IsBalloonFocused(row); });
}

void CPlayerView::OnUpdate(int hint) {
  if (playback_) playback_->Reset(hint);
  update();
  Wake();
}

bool CPlayerView::InMotion() const { return playback_ && playback_->InMotion(); }

bool CPlayerView::OnTick() {
  // A message box shown inside a playback event runs the event loop, and the timer goes on:
  // that tick is skipped (it would also release the context the running event draws with).
  if (!playback_ || inEvent_) return false;
  const QScopedValueRollback<bool> running(inEvent_, true);
  makeCurrent();
  PresentToWidget();
  playback_->Tick();
  doneCurrent();
  // Frame changes are written to the debug output, where tests and authors can follow them.
  const std::int32_t frame = doc_.Scene().m_frame;
  if (frame != lastFrame_) {
    lastFrame_ = frame;
    platform::DebugOutput(u"frame " + platform::FromUtf8(std::to_string(frame)) + u"\n");
  }
  return true;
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
  const auto key = MoveKeyOf(event->key());
  if (playback_ && key) {
    playback_->KeyDown(*key);
  } else {
    QOpenGLWidget::keyPressEvent(event);
  }
}

void CPlayerView::keyReleaseEvent(QKeyEvent* event) {
  const auto key = MoveKeyOf(event->key());
  if (playback_ && !event->isAutoRepeat() && key) {
    playback_->KeyUp(*key);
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

void CPlayerView::Stop() { HoldTicks(true); }
void CPlayerView::Start() { HoldTicks(false); }

void CPlayerView::OpenAddress(const std::u16string& address) {
  QDesktopServices::openUrl(QUrl(ToQString(address)));
}

void CPlayerView::OpenPackage(const std::u16string& path) { doc_.Open(path); }
