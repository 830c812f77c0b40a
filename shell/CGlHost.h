#pragma once
// The OpenGL widget both programs draw their story in. It owns the engine's renderer: on the
// widget's first GL set-up it sizes the scene's buffers in device pixels and makes the renderer's
// graphics objects (a failure ends the program with the editor's and player's message), and it
// draws each paint into the widget's own framebuffer at device resolution. It takes the keyboard
// and follows the mouse with or without a button held. The view above it adds
// its timer and input, and learns of the device through OnDeviceCreated; the program's first
// document opens from the event loop once the device exists (SetOnDeviceReady).
#include <QOpenGLWidget>
#include <QPoint>
#include <QPointF>
#include <functional>
#include <memory>

#include "engine/render/CRenderer.h"

class CGlHost : public QOpenGLWidget {
 public:
  CGlHost(QWidget* parent, scene::DOrezErodoz3O& scene, scene::RowList& rows,
          engine::ProgramKind kind);
  ~CGlHost() override;

  // Called from the event loop once the graphics objects exist (the first document can be made
  // then), outside the widget's GL set-up so that a message box about it cannot run inside it.
  void SetOnDeviceReady(std::function<void()> ready) { onDeviceReady_ = std::move(ready); }

  // Null before the first GL set-up, after it failed and after ReleaseRenderer.
  engine::CRenderer* Renderer() { return renderer_.get(); }

 protected:
  // The view's own set-up, with the context current and the renderer ready.
  virtual void OnDeviceCreated() {}
  // After each frame drawn by a paint.
  virtual void OnFrameDrawn() {}

  // Frames presented from now on go to the widget's framebuffer, which may change on every paint;
  // for drawing outside paintGL (with the context current).
  void PresentToWidget();
  // A point in widget coordinates in device pixels, as the engine picks and drags.
  QPoint DevicePoint(const QPointF& p) const;
  // Releases the renderer's graphics objects with the context current; drawing stops.
  void ReleaseRenderer();

  void initializeGL() override;
  void paintGL() override;
  void resizeGL(int w, int h) override;

 private:
  std::int32_t DevicePixels(int length) const;

  scene::DOrezErodoz3O& scene_;
  scene::RowList& rows_;
  const engine::ProgramKind kind_;
  std::function<void()> onDeviceReady_;
  std::unique_ptr<engine::CRenderer> renderer_;
};
