/*
 * Implements the row-vector matrix helpers: building transforms, multiplying, inverting and
 * transforming vectors, plus a ray and triangle test. Matrices are read as (row, column) with the
 * translation in row 3, so MatrixMultiply(a, b) applies a first and Vec4Transform multiplies a row
 * vector from the left. MatrixInverse and IntersectTri compute in double precision and turn the
 * results into float only at the end.
 */
#include "engine/math/Matrix.h"

#include <cmath>

namespace engine {

float ToRadians(float degrees) {
  // Multiplies by pi / 180 in double precision. Example: 90 degrees gives about 1.5707964.
  return static_cast<float>(static_cast<double>(degrees) * 0.017453292519943295);
}

Float4x4 MatrixMultiply(const Float4x4& a, const Float4x4& b) {
  Float4x4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Entry (i, j) is row i of a dotted with column j of b.
      r(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j) + a(i, 3) * b(3, j);
    }
  }
  return r;
}

Float4x4 MatrixTranspose(const Float4x4& m) {
  Float4x4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) r(i, j) = m(j, i);
  }
  return r;
}

Float4x4 MatrixTranslation(float x, float y, float z) {
  Float4x4 r = Float4x4::Identity();
  r(3, 0) = x;
  r(3, 1) = y;
  r(3, 2) = z;
  return r;
}

Float4x4 MatrixScaling(float x, float y, float z) {
  Float4x4 r = Float4x4::Identity();
  r(0, 0) = x;
  r(1, 1) = y;
  r(2, 2) = z;
  return r;
}

Float4x4 MatrixRotationX(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Float4x4 r = Float4x4::Identity();
  r(1, 1) = c;
  // With row vectors, (0, 1, 0) becomes (0, c, s): a positive angle turns y toward z.
  r(1, 2) = s;
  r(2, 1) = -s;
  r(2, 2) = c;
  return r;
}

Float4x4 MatrixRotationY(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Float4x4 r = Float4x4::Identity();
  r(0, 0) = c;
  r(0, 2) = -s;
  r(2, 0) = s;
  r(2, 2) = c;
  return r;
}

Float4x4 MatrixRotationZ(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Float4x4 r = Float4x4::Identity();
  r(0, 0) = c;
  r(0, 1) = s;
  r(1, 0) = -s;
  r(1, 1) = c;
  return r;
}

Float4x4 MatrixPerspectiveFovRH(float fovY, float aspect, float zNear, float zFar) {
  // yScale is the cotangent of half the vertical field; fovY of pi / 2 gives 1, and xScale divides
  // it by the aspect.
  const float yScale = 1.0f / std::tan(fovY / 2.0f);
  const float xScale = yScale / aspect;
  Float4x4 r;
  r(0, 0) = xScale;
  r(1, 1) = yScale;
  // With w = -z from r(2,3), view z = -zNear maps to depth 0 and z = -zFar maps to 1.
  r(2, 2) = zFar / (zNear - zFar);
  r(2, 3) = -1.0f;
  r(3, 2) = zNear * zFar / (zNear - zFar);
  return r;
}

Float4x4 MatrixOrthoOffCenterRH(float left, float right, float bottom, float top, float zNear,
                                float zFar) {
  Float4x4 r = Float4x4::Identity();
  // Maps left to -1 and right to 1. Example: left 0 and right 100 scale x by 0.02 and shift it by
  // -1.
  r(0, 0) = 2.0f / (right - left);
  r(1, 1) = 2.0f / (top - bottom);
  // Together with r(3,2), view z = -zNear maps to depth 0 and z = -zFar to 1.
  r(2, 2) = 1.0f / (zNear - zFar);
  r(3, 0) = (left + right) / (left - right);
  r(3, 1) = (top + bottom) / (bottom - top);
  r(3, 2) = zNear / (zNear - zFar);
  return r;
}

bool MatrixInverse(const Float4x4& m, Float4x4& out) {
  // Cofactor expansion in double precision.
  double a[16];
  // Copied into doubles so the cofactor products lose less precision.
  for (int i = 0; i < 16; ++i) a[i] = m.m[i];
  double inv[16];
  // inv is filled with the adjugate, the transposed cofactors, and divided by the determinant at
  // the end.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
           a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
           a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
           a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
            a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
           a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
           a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
           a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
            a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] +
           a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
           a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
            a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
            a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
           a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] +
           a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] -
            a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] +
            a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // The determinant is expanded along the first row, reusing cofactors already stored in inv.
  const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // A singular matrix, or one whose determinant overflows or is NaN, returns false and leaves out
  // untouched.
  if (det == 0.0 || !std::isfinite(det)) return false;
  for (int i = 0; i < 16; ++i) out.m[i] = static_cast<float>(inv[i] / det);
  return true;
}

Float4 Vec4Transform(const Float4& v, const Float4x4& m) {
  return {v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0) + v.w * m(3, 0),
          v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1) + v.w * m(3, 1),
          v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2) + v.w * m(3, 2),
          v.x * m(0, 3) + v.y * m(1, 3) + v.z * m(2, 3) + v.w * m(3, 3)};
}

Float3 Vec3TransformCoord(const Float3& v, const Float4x4& m) {
  const Float4 r = Vec4Transform({v.x, v.y, v.z, 1.0f}, m);
  const float w = r.w;
  // With w equal to 0 the undivided x, y and z are returned rather than dividing by zero.
  if (w == 0.0f) return {r.x, r.y, r.z};
  return {r.x / w, r.y / w, r.z / w};
}

Float4 Vec4Normalize(const Float4& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
  // A zero vector is returned as zero instead of dividing by a zero length.
  if (length == 0.0f) return {};
  return {v.x / length, v.y / length, v.z / length, v.w / length};
}

bool IntersectTri(const Float3& p0, const Float3& p1, const Float3& p2, const Float3& origin,
                  const Float3& direction, float* u, float* v, float* distance) {
  // Möller and Trumbore: solve origin + t * direction = p0 + u (p1 - p0) + v (p2 - p0).
  const double e1[3] = {double{p1.x} - p0.x, double{p1.y} - p0.y, double{p1.z} - p0.z};
  const double e2[3] = {double{p2.x} - p0.x, double{p2.y} - p0.y, double{p2.z} - p0.z};
  const double d[3] = {direction.x, direction.y, direction.z};
  const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                       d[0] * e2[1] - d[1] * e2[0]};
  const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
  // A determinant of exactly 0 means the ray is parallel to the plane; the sign is not checked, so
  // both sides of a triangle are hit.
  if (det == 0.0) return false;
  const double inv = 1.0 / det;
  const double s[3] = {double{origin.x} - p0.x, double{origin.y} - p0.y, double{origin.z} - p0.z};
  const double bu = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
  // A first weight outside 0..1 puts the point outside the triangle.
  if (bu < 0.0 || bu > 1.0) return false;
  const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                       s[0] * e1[1] - s[1] * e1[0]};
  const double bv = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
  if (bv < 0.0 || bu + bv > 1.0) return false;
  const double t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
  // Hits behind the origin are rejected; t is measured in lengths of direction, which need not be
  // normalized.
  if (t < 0.0) return false;
  // Each output is optional; a null pointer is skipped.
  if (u) *u = static_cast<float>(bu);
  if (v) *v = static_cast<float>(bv);
  if (distance) *distance = static_cast<float>(t);
  return true;
}

}  // namespace engine
