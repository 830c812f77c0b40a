#pragma once
// The player's view: an OpenGL widget that draws the story through the engine and turns window
// events into playback calls. The 30 ms tick drives playback while anything moves.
#include <memory>

#include "player/CPlayback.h"
#include "player/EnginePorts.h"
#include "shell/CGlHost.h"

class CPlayerDoc;

class CPlayerView : public CGlHost,
                    private player::Prompt,
                    private player::Timer,
                    private player::Opener {
 public:
  // The view of doc's story; it opens the document's sound bank once it can draw.
  CPlayerView(QWidget* parent, CPlayerDoc& doc);
  ~CPlayerView() override;

  // The document's update notification.
  void OnUpdate(int hint);

 protected:
  void OnDeviceCreated() override;
  bool OnTick() override;
  bool InMotion() const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // Prompt.
  Answer Ask(const std::u16string& prefilled) override;
  // Timer.
  void Stop() override;
  void Start() override;
  // Opener.
  void OpenAddress(const std::u16string& address) override;
  void OpenPackage(const std::u16string& path) override;

  CPlayerDoc& doc_;
  std::unique_ptr<player::EngineRenderer> enginePort_;
  player::BankSounds sounds_;
  std::unique_ptr<player::CPlayback> playback_;
  std::int32_t lastFrame_ = -1;
  // A playback event (tick, press, wheel) is running.
  bool inEvent_ = false;
};
