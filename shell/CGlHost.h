#pragma once
// The OpenGL widget both programs draw their story in. It owns the engine's renderer: on the
// widget's first GL set-up it sizes the scene's buffers in device pixels and makes the renderer's
// graphics objects (a failure ends the program with the editor's and player's message), and it
// draws each paint into the widget's own framebuffer at device resolution. It takes the keyboard
// and follows the mouse with or without a button held. The view above it adds its input and its
// tick's work, and learns of the device through OnDeviceCreated; the program's first document
// opens from the event loop once the device exists (SetOnDeviceReady).
//
// The tick runs the view's work (OnTick) at its period, but a picture is drawn only when it
// would differ from the one on screen, and the timer stops once the view is not in motion and
// the picture stands still: a story left open costs nothing. Input anywhere in the program and
// Wake() start it again. With VARIRER_DRAW_EVERY_TICK set, every tick draws and the timer never
// stops, for comparisons; with VARIRER_DRAW_LOG set, each paint writes the device's draw calls so
// far to the debug output ("draw calls N").
#include <QBasicTimer>
#include <QOpenGLWidget>
#include <QPoint>
#include <QPointF>
#include <functional>
#include <memory>

#include "engine/render/CRenderer.h"

class CGlHost : public QOpenGLWidget {
 public:
  CGlHost(QWidget* parent, scene::DOrezErodoz3O& scene, scene::RowList& rows,
          engine::ProgramKind kind, int tickMs);
  ~CGlHost() override;

  // Called from the event loop once the graphics objects exist (the first document can be made
  // then), outside the widget's GL set-up so that a message box about it cannot run inside it.
  void SetOnDeviceReady(std::function<void()> ready) { onDeviceReady_ = std::move(ready); }

  // Null before the first GL set-up, after it failed and after ReleaseRenderer.
  engine::CRenderer* Renderer() { return renderer_.get(); }

 protected:
  // The view's own set-up, with the context current and the renderer ready; the tick starts
  // after it.
  virtual void OnDeviceCreated() {}
  // After each frame drawn by a paint.
  virtual void OnFrameDrawn() {}
  // The view's work of one tick (playback, walking). False when the tick was skipped (an event
  // is running under a message box): nothing is drawn for it then.
  virtual bool OnTick() { return true; }
  // Whether the next tick would move something without further input.
  virtual bool InMotion() const { return false; }

  // Starts the tick again when it stopped (a change the view learns of other than by input).
  void Wake();
  // Holds the tick while set (a prompt is open over the story), then lets it run again.
  void HoldTicks(bool held);

  // Frames presented from now on go to the widget's framebuffer, which may change on every paint;
  // for drawing outside paintGL (with the context current).
  void PresentToWidget();
  // A point in widget coordinates in device pixels, as the engine picks and drags.
  QPoint DevicePoint(const QPointF& p) const;
  // Releases the renderer's graphics objects with the context current; drawing and the tick
  // stop until the next GL set-up.
  void ReleaseRenderer();

  void initializeGL() override;
  void paintGL() override;
  void resizeGL(int w, int h) override;
  void timerEvent(QTimerEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::int32_t DevicePixels(int length) const;

  scene::DOrezErodoz3O& scene_;
  scene::RowList& rows_;
  const engine::ProgramKind kind_;
  std::function<void()> onDeviceReady_;
  std::unique_ptr<engine::CRenderer> renderer_;
  const int tickMs_;
  QBasicTimer tick_;
  bool ticksHeld_ = false;
  // The renderer's frame count at the end of the last paint: a frame drawn outside a paint
  // (for the player's focus test) must still reach the screen.
  std::uint64_t framesPainted_ = 0;
  const bool drawEveryTick_;
  const bool drawLog_;
};
