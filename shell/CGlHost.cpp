#include "shell/CGlHost.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

CGlHost::CGlHost(QWidget* parent, scene::DOrezErodoz3O& scene, scene::RowList& rows,
                 engine::ProgramKind kind)
    : QOpenGLWidget(parent), scene_(scene), rows_(rows), kind_(kind) {
  // Both views walk by keys and follow the mouse with no button held too: the editor's story
  // camera marks its document modified by such moves, the player keeps the pointer's last place
  // for the next drag.
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
}

CGlHost::~CGlHost() { ReleaseRenderer(); }

void CGlHost::ReleaseRenderer() {
  if (!renderer_) return;
  makeCurrent();
  renderer_->ReleaseDeviceResources();
  renderer_.reset();
  doneCurrent();
}

std::int32_t CGlHost::DevicePixels(int length) const {
  return static_cast<std::int32_t>(length * devicePixelRatioF());
}

QPoint CGlHost::DevicePoint(const QPointF& p) const {
  const qreal ratio = devicePixelRatioF();
  return QPoint(static_cast<int>(p.x() * ratio), static_cast<int>(p.y() * ratio));
}

void CGlHost::initializeGL() {
  scene_.m_bufferWidth = DevicePixels(width());
  scene_.m_bufferHeight = DevicePixels(height());
  renderer_ = std::make_unique<engine::CRenderer>(scene_, rows_, kind_);
  if (gpu::Failed(renderer_->CreateDeviceResources())) {
    renderer_.reset();
    QMessageBox::warning(this, QApplication::applicationDisplayName(),
                         QStringLiteral("空のドキュメントの作成に失敗しました。"));
    QApplication::exit(1);
    return;
  }
  OnDeviceCreated();
  if (onDeviceReady_) QTimer::singleShot(0, this, onDeviceReady_);
}

void CGlHost::PresentToWidget() {
  if (renderer_) renderer_->SetPresentFramebuffer(defaultFramebufferObject());
}

void CGlHost::paintGL() {
  if (!renderer_) return;
  PresentToWidget();
  renderer_->RenderFrame();
  OnFrameDrawn();
}

void CGlHost::resizeGL(int w, int h) {
  if (renderer_) renderer_->Resize(DevicePixels(w), DevicePixels(h));
}
