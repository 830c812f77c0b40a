/*
 * Builds a row's matrices from a cell's scale, rotation in degrees and position, each composed
 * left to right so the leftmost factor applies first. The Get functions look up the row's cell at
 * the frame and return the identity when Cell returns null.
 */
#include "engine/math/RowMatrices.h"

namespace engine {

namespace {

Float4x4 Rx(float degrees) { return MatrixRotationX(ToRadians(degrees)); }
Float4x4 Ry(float degrees) { return MatrixRotationY(ToRadians(degrees)); }
Float4x4 Rz(float degrees) { return MatrixRotationZ(ToRadians(degrees)); }

}  // namespace

Float4x4 WorldMatrixOf(const scene::CMotion& m) {
  const auto& s = m.m_scale;
  const auto& r = m.m_rotation;
  const auto& p = m.m_position;
  // The object is scaled, turned about z, then y, then x, and then moved to its position.
  return MatrixScaling(s.x, s.y, s.z) * Rz(r.z) * Ry(r.y) * Rx(r.x) *
         MatrixTranslation(p.x, p.y, p.z);
}

Float4x4 CameraViewMatrixOf(const scene::CMotion& m) {
  const auto& s = m.m_scale;
  const auto& r = m.m_rotation;
  const auto& p = m.m_position;
  // The translation comes before the rotations, so the scene is moved first and then turned about
  // the camera.
  return MatrixScaling(s.x, s.y, s.z) * MatrixTranslation(p.x, p.y, p.z) * Rz(r.z) * Ry(r.y) *
         Rx(r.x);
}

Float4x4 CameraModelMatrixOf(const scene::CMotion& m) {
  const auto& s = m.m_scale;
  const auto& r = m.m_rotation;
  const auto& p = m.m_position;
  // Apart from the scale this is the inverse of the view's translation and rotations: their order
  // is reversed and their signs negated, which places the camera model where the camera stands.
  return MatrixScaling(s.x, s.y, s.z) * Rx(-r.x) * Ry(-r.y) * Rz(-r.z) *
         MatrixTranslation(-p.x, -p.y, -p.z);
}

Float4x4 GetTranslationMatrix(const scene::CTimeLine& row, std::int32_t frame) {
  const auto* cell = row.Cell(frame);
  if (cell == nullptr) return Float4x4::Identity();
  const auto& p = cell->m_motion.m_position;
  return MatrixTranslation(p.x, p.y, p.z);
}

Float4x4 GetWorldMatrix(const scene::CTimeLine& row, std::int32_t frame) {
  const auto* cell = row.Cell(frame);
  return cell ? WorldMatrixOf(cell->m_motion) : Float4x4::Identity();
}

Float4x4 GetCameraViewMatrix(const scene::CTimeLine& row, std::int32_t frame) {
  const auto* cell = row.Cell(frame);
  return cell ? CameraViewMatrixOf(cell->m_motion) : Float4x4::Identity();
}

Float4x4 GetCameraModelMatrix(const scene::CTimeLine& row, std::int32_t frame) {
  const auto* cell = row.Cell(frame);
  return cell ? CameraModelMatrixOf(cell->m_motion) : Float4x4::Identity();
}

Float4x4 GetHandleScale(const scene::CMotion& camera) {
  const auto& s = camera.m_scale;
  // A zero component would make the division below divide by zero, so the identity is returned
  // instead.
  if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f) return Float4x4::Identity();
  // Example: a camera scale of 2 on every axis gives 0.625, keeping the handle at the same size on
  // screen.
  return MatrixScaling(1.25f / s.x, 1.25f / s.y, 1.25f / s.z);
}

}  // namespace engine
