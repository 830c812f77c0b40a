/*
 * Hosts the engine's renderer in a Qt OpenGL widget and paces it with one timer. initializeGL
 * builds the renderer, and Wake then starts the timer. Each tick runs OnTick and asks
 * PlanAfterTick whether to repaint, which calls update and so paintGL, and whether to keep
 * ticking. Input seen by the application-wide filter, and each resize, call Wake again unless
 * HoldTicks holds the timer. ReleaseRenderer stops the timer and frees the graphics objects with
 * the context current, and the destructor does the same.
 */
#include "shell/CGlHost.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTimerEvent>
#include <string>

#include "engine/render/TickPlan.h"
#include "gpu/opengl/GlDevice.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"

CGlHost::CGlHost(QWidget* parent, scene::DOrezErodoz3O& scene, scene::RowList& rows,
                 engine::ProgramKind kind, int tickMs)
    : QOpenGLWidget(parent),
      scene_(scene),
      rows_(rows),
      kind_(kind),
      tickMs_(tickMs),
      drawEveryTick_(qEnvironmentVariableIsSet("VARIRER_DRAW_EVERY_TICK")),
      drawLog_(qEnvironmentVariableIsSet("VARIRER_DRAW_LOG")) {
  // Both views walk by keys and follow the mouse with no button held too: the editor's story
  // camera marks its document modified by such moves, the player keeps the pointer's last place
  // for the next drag.
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // Input to any window of the program may change what the story shows (a pane's edit, a menu
  // command, a key in the view): it starts the tick, which then finds out whether it did.
  qApp->installEventFilter(this);
}

CGlHost::~CGlHost() { ReleaseRenderer(); }

void CGlHost::ReleaseRenderer() {
  // The timer stops first, so no tick runs against a renderer being torn down.
  tick_.stop();
  if (!renderer_) return;
  // The graphics objects belong to this widget's context, so that context is made current before
  // they are released.
  makeCurrent();
  renderer_->ReleaseDeviceResources();
  renderer_.reset();
  doneCurrent();
}

std::int32_t CGlHost::DevicePixels(int length) const {
  // The result is truncated: a width of 101 at ratio 1.5 gives 151 device pixels.
  return static_cast<std::int32_t>(length * devicePixelRatioF());
}

QPoint CGlHost::DevicePoint(const QPointF& p) const {
  const qreal ratio = devicePixelRatioF();
  return QPoint(static_cast<int>(p.x() * ratio), static_cast<int>(p.y() * ratio));
}

void CGlHost::initializeGL() {
  // The buffer size is set before the renderer is built, so the renderer starts at the widget's
  // device size.
  scene_.m_bufferWidth = DevicePixels(width());
  scene_.m_bufferHeight = DevicePixels(height());
  renderer_ = std::make_unique<engine::CRenderer>(scene_, rows_, kind_);
  if (gpu::Failed(renderer_->CreateDeviceResources())) {
    // Dropping the renderer makes every later paint, resize and tick do nothing until the program
    // ends.
    renderer_.reset();
    QMessageBox::warning(this, QApplication::applicationDisplayName(),
                         QStringLiteral("空のドキュメントの作成に失敗しました。"));
    QApplication::exit(1);
    return;
  }
  renderer_->SetDrawEveryFrame(drawEveryTick_);
  OnDeviceCreated();
  Wake();
  // The zero-delay timer runs the callback after initializeGL has returned.
  if (onDeviceReady_) QTimer::singleShot(0, this, onDeviceReady_);
}

void CGlHost::PresentToWidget() {
  if (renderer_) renderer_->SetPresentFramebuffer(defaultFramebufferObject());
}

void CGlHost::paintGL() {
  if (!renderer_) return;
  // The target is set on every paint, because the widget's framebuffer may change between paints.
  PresentToWidget();
  renderer_->RenderFrame();
  // PlanAfterTick compares this count with the renderer's own, so a frame drawn outside a paint
  // still leads to a repaint.
  framesPainted_ = renderer_->FramesDrawn();
  if (drawLog_) {
    if (const auto* device = dynamic_cast<const gpu::GlDevice*>(renderer_->Device())) {
      platform::DebugOutput(u"draw calls " +
                            platform::FromUtf8(std::to_string(device->DrawCalls())) + u"\n");
    }
  }
  OnFrameDrawn();
}

void CGlHost::resizeGL(int w, int h) {
  if (renderer_) renderer_->Resize(DevicePixels(w), DevicePixels(h));
  Wake();
}

void CGlHost::Wake() {
  // Nothing happens without a renderer, while ticks are held, or while the timer runs, so steady
  // input does not keep restarting the period.
  if (!renderer_ || ticksHeld_ || tick_.isActive()) return;
  tick_.start(tickMs_, this);
}

void CGlHost::HoldTicks(bool held) {
  ticksHeld_ = held;
  if (held) {
    tick_.stop();
  } else {
    Wake();
  }
}

void CGlHost::timerEvent(QTimerEvent* event) {
  // Timers other than the tick go on to the base class.
  if (event->timerId() != tick_.timerId()) {
    QOpenGLWidget::timerEvent(event);
    return;
  }
  if (!renderer_) {
    tick_.stop();
    return;
  }
  // The renderer is checked again, since OnTick may have released it. A skipped tick draws nothing
  // but leaves the timer running.
  if (!OnTick() || !renderer_) return;
  const engine::TickPlan plan = engine::PlanAfterTick(*renderer_, framesPainted_, InMotion());
  if (plan.draw) update();
  if (!plan.keepTicking) tick_.stop();
}

bool CGlHost::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      Wake();
      break;
    default:
      break;
  }
  // The filter never consumes input: it only wakes the tick and passes every event on.
  return QOpenGLWidget::eventFilter(watched, event);
}
