#pragma once
// The matrices a timeline row's cell makes at a frame (the row-matrix operations of CTimeLine),
// and the free camera's handle scale. Each returns the identity when the frame is not a cell
// index of the row. p, r (degrees) and s are the cell's position, rotation and scale.
#include <cstdint>

#include "engine/math/Matrix.h"
#include "scene/CMotion.h"
#include "scene/CTimeLine.h"

namespace engine {

// T(p)
Float4x4 GetTranslationMatrix(const scene::CTimeLine& row, std::int32_t frame);
// S(s) Rz(r.z) Ry(r.y) Rx(r.x) T(p)
Float4x4 GetWorldMatrix(const scene::CTimeLine& row, std::int32_t frame);
// S(s) T(p) Rz(r.z) Ry(r.y) Rx(r.x): the story camera's view from the camera row.
Float4x4 GetCameraViewMatrix(const scene::CTimeLine& row, std::int32_t frame);
// S(s) Rx(-r.x) Ry(-r.y) Rz(-r.z) T(-p): where the camera model stands.
Float4x4 GetCameraModelMatrix(const scene::CTimeLine& row, std::int32_t frame);

// The motion's matrices without a row (the same formulas).
Float4x4 WorldMatrixOf(const scene::CMotion& m);
Float4x4 CameraViewMatrixOf(const scene::CMotion& m);
Float4x4 CameraModelMatrixOf(const scene::CMotion& m);

// CMotion::GetHandleScale: S(1.25 / s.x, 1.25 / s.y, 1.25 / s.z) of the camera's scale, or the
// identity when any scale component is 0, so the manipulator keeps 1.25 times its model size.
Float4x4 GetHandleScale(const scene::CMotion& camera);

}  // namespace engine
