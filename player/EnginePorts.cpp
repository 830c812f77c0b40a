/*
 * Adapts the engine and the sound bank to the playback ports. The renderer queries look up a model
 * and its row by index, build the world matrix for the scene's current frame, and combine it with
 * the scene's stored view and projection. An index outside either list gives no hit. Sound calls
 * go through the borrowed bank slot and do nothing while it is empty.
 */
#include "player/EnginePorts.h"

#include "engine/camera/Picking.h"
#include "engine/math/Matrix.h"
#include "engine/math/RowMatrices.h"

namespace player {

// A frame that would repeat the last one is not drawn again: its matrices, which the queries
// below read, are those of the last frame already.
void EngineRenderer::RenderFrame() {
  if (renderer_.PictureChanged()) renderer_.RenderFrame();
}

void EngineRenderer::RequestRedraw() {
  if (requestRedraw_ && renderer_.PictureChanged()) requestRedraw_();
}

std::optional<float> EngineRenderer::PickModel(int index, int x, int y) {
  // Both lists must reach the index, because the row supplies the world matrix and the model
  // supplies the geometry.
  if (index < 0 || static_cast<size_t>(index) >= scene_.m_models.size() ||
      static_cast<size_t>(index) >= rows_.size()) {
    return std::nullopt;
  }
  const scene::Float4x4 world = engine::GetWorldMatrix(rows_[index], scene_.m_frame);
  const scene::Float4x4 modelView = engine::MatrixMultiply(world, scene_.m_view);
  float distance = 0;
  // Pick uses the viewport, model-view and projection to turn the client point into a ray. A
  // negative result means a miss; otherwise distance holds the hit.
  if (engine::Pick(scene_.m_models[index], static_cast<float>(x), static_cast<float>(y),
                   scene_.m_viewport, modelView, scene_.m_projection, distance) < 0) {
    return std::nullopt;
  }
  return distance;
}

std::optional<float> EngineRenderer::CastRay(int index, const scene::Float3& origin,
                                             const scene::Float3& direction) {
  if (index < 0 || static_cast<size_t>(index) >= scene_.m_models.size() ||
      static_cast<size_t>(index) >= rows_.size()) {
    return std::nullopt;
  }
  scene::Float3 o = origin, d = direction;
  float distance = 0;
  const scene::Float4x4 world = engine::GetWorldMatrix(rows_[index], scene_.m_frame);
  if (engine::CastRay(scene_.m_models[index], o, d, world, distance) < 0) return std::nullopt;
  return distance;
}

bool EngineRenderer::HasPickableMaterial(int index) {
  // Only a model with a non-negative collision material counts, and the row list is not consulted
  // here.
  return index >= 0 && static_cast<size_t>(index) < scene_.m_models.size() &&
         scene_.m_models[index].m_collisionMaterial >= 0;
}

scene::Float4 EngineRenderer::ProjectOrigin(int index) {
  // Without a row for the index, for example -1, the identity is kept, so the world origin itself
  // is projected.
  scene::Float4x4 world = scene::Float4x4::Identity();
  if (index >= 0 && static_cast<size_t>(index) < rows_.size()) {
    world = engine::GetWorldMatrix(rows_[index], scene_.m_frame);
  }
  // Row-vector order: world first, then view, then projection.
  const scene::Float4x4 m =
      engine::MatrixMultiply(engine::MatrixMultiply(world, scene_.m_view), scene_.m_projection);
  // The origin (0, 0, 0, 1) times m is m's fourth row.
  return {m(3, 0), m(3, 1), m(3, 2), m(3, 3)};
}

int EngineRenderer::ViewportWidth() { return static_cast<int>(scene_.m_viewport.width); }
int EngineRenderer::ViewportHeight() { return static_cast<int>(scene_.m_viewport.height); }

void BankSounds::Play(const std::u16string& name, bool loop) {
  if (bank_) bank_->Play(name, loop);
}

// This is false while the bank slot is empty.
bool BankSounds::IsPlaying() { return bank_ && bank_->IsPlaying(); }

void BankSounds::Stop(const std::u16string& name) {
  if (bank_) bank_->Stop(name);
}

}  // namespace player
