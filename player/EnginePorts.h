#pragma once
// The playback ports over the real engine and sound bank.
#include <memory>
#include <string>

#include "engine/audio/CAudio.h"
#include "engine/render/CRenderer.h"
#include "player/PlaybackPorts.h"

namespace player {

// Rendering and picking through the engine, with the matrices of the frame drawn last.
class EngineRenderer : public Renderer {
 public:
  EngineRenderer(scene::DOrezErodoz3O& scene, scene::RowList& rows, engine::CRenderer& renderer,
                 std::function<void()> requestRedraw)
      : scene_(scene), rows_(rows), renderer_(renderer), requestRedraw_(std::move(requestRedraw)) {}

  void RenderFrame() override;
  void RequestRedraw() override;
  std::optional<float> PickModel(int index, int x, int y) override;
  std::optional<float> CastRay(int index, const scene::Float3& origin,
                               const scene::Float3& direction) override;
  bool HasPickableMaterial(int index) override;
  scene::Float4 ProjectOrigin(int index) override;
  int ViewportWidth() override;
  int ViewportHeight() override;

 private:
  scene::DOrezErodoz3O& scene_;
  scene::RowList& rows_;
  engine::CRenderer& renderer_;
  std::function<void()> requestRedraw_;
};

// The document's sound bank, when it has one (the slot is filled once the view can draw).
class BankSounds : public Sounds {
 public:
  explicit BankSounds(const std::unique_ptr<engine::audio::CAudio>& bank) : bank_(bank) {}
  void Play(const std::u16string& name, bool loop) override;
  bool IsPlaying() override;
  void Stop(const std::u16string& name) override;

 private:
  const std::unique_ptr<engine::audio::CAudio>& bank_;
};

}  // namespace player
