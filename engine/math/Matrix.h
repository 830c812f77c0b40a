#pragma once
// Row-vector matrix and vector math of the engine, following the published definitions of the
// D3DX10 functions of the same names: vectors multiply from the left (v * M), the translation sits
// in the fourth row, products read left to right (first transform first), and projections map
// depth to 0..1 in right-handed view space (the camera looks down -z).
#include "scene/Types.h"

namespace engine {

using scene::Float3;
using scene::Float4;
using scene::Float4x4;

// Degrees to radians as the whole engine converts them: in double precision, then to float.
float ToRadians(float degrees);

Float4x4 MatrixMultiply(const Float4x4& a, const Float4x4& b);
Float4x4 MatrixTranspose(const Float4x4& m);
Float4x4 MatrixTranslation(float x, float y, float z);
Float4x4 MatrixScaling(float x, float y, float z);
// Rotations by an angle in radians.
Float4x4 MatrixRotationX(float angle);
Float4x4 MatrixRotationY(float angle);
Float4x4 MatrixRotationZ(float angle);
Float4x4 MatrixPerspectiveFovRH(float fovY, float aspect, float zNear, float zFar);
Float4x4 MatrixOrthoOffCenterRH(float left, float right, float bottom, float top, float zNear,
                                float zFar);
// The inverse; false (and `out` unchanged) when the matrix is singular.
bool MatrixInverse(const Float4x4& m, Float4x4& out);

inline Float4x4 operator*(const Float4x4& a, const Float4x4& b) { return MatrixMultiply(a, b); }

// (x, y, z, 1) * M divided by its w.
Float3 Vec3TransformCoord(const Float3& v, const Float4x4& m);
// (x, y, z, w) * M.
Float4 Vec4Transform(const Float4& v, const Float4x4& m);
// v / |v|; the zero vector stays zero.
Float4 Vec4Normalize(const Float4& v);

// Ray and triangle: true when the ray from `origin` along `direction` meets the triangle at a
// parameter distance >= 0 (in units of the direction's length); u and v are the barycentric
// weights of p1 and p2.
bool IntersectTri(const Float3& p0, const Float3& p1, const Float3& p2, const Float3& origin,
                  const Float3& direction, float* u, float* v, float* distance);

}  // namespace engine
