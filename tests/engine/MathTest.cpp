// Matrices against values worked out by hand from the row-vector definitions.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Matrix.h"
#include "engine/math/RowMatrices.h"

namespace {

using engine::Float3;
using engine::Float4x4;
using engine::operator*;

// Walks the 16 elements in row-major order m[0..15]. A failure names row k / 4 and column k % 4,
// and a shorter list checks only a prefix.
void ExpectMatrix(const Float4x4& actual, std::initializer_list<float> expected, float tol = 1e-5f) {
  int k = 0;
  for (const float e : expected) {
    EXPECT_NEAR(actual.m[k], e, tol) << "element " << k / 4 << "," << k % 4;
    ++k;
  }
}

TEST(MatrixTest, RotationsTurnAxesAsRowVectors) {
  // 90 degrees about z turns x into y: (1, 0, 0) * Rz = (0, 1, 0).
  const float quarter = engine::ToRadians(90.0f);
  // Vec3TransformCoord multiplies the point as a row vector on the left of the matrix.
  const Float3 x = engine::Vec3TransformCoord({1, 0, 0}, engine::MatrixRotationZ(quarter));
  EXPECT_NEAR(x.x, 0, 1e-6);
  EXPECT_NEAR(x.y, 1, 1e-6);
  // About x, y turns into z; about y, z turns into x.
  const Float3 y = engine::Vec3TransformCoord({0, 1, 0}, engine::MatrixRotationX(quarter));
  EXPECT_NEAR(y.z, 1, 1e-6);
  const Float3 z = engine::Vec3TransformCoord({0, 0, 1}, engine::MatrixRotationY(quarter));
  EXPECT_NEAR(z.x, 1, 1e-6);
  // Rx rows are (1,0,0,0), (0,cos,sin,0), (0,-sin,cos,0), (0,0,0,1); with cos 0 and sin 1 they
  // give this list.
  ExpectMatrix(engine::MatrixRotationX(quarter), {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1});
}

TEST(MatrixTest, ProductsApplyLeftFactorFirst) {
  // S(2) then T(10, 0, 0): (1, 0, 0) -> (12, 0, 0); the other order gives (22, 0, 0).
  const Float4x4 s = engine::MatrixScaling(2, 2, 2);
  const Float4x4 t = engine::MatrixTranslation(10, 0, 0);
  EXPECT_FLOAT_EQ(engine::Vec3TransformCoord({1, 0, 0}, s * t).x, 12.0f);
  EXPECT_FLOAT_EQ(engine::Vec3TransformCoord({1, 0, 0}, t * s).x, 22.0f);
  // In the row-vector form the translation sits in the bottom row, m[12..14].
  ExpectMatrix(s * t, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 0, 0, 1});
}

TEST(MatrixTest, PerspectiveFovRightHanded) {
  // fov 90 degrees, aspect 2, near 1, far 11: yScale 1, xScale 0.5, zf/(zn-zf) = -1.1,
  // zn*zf/(zn-zf) = -1.1.
  const Float4x4 p = engine::MatrixPerspectiveFovRH(engine::ToRadians(90), 2.0f, 1.0f, 11.0f);
  ExpectMatrix(p, {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.1f, -1, 0, 0, -1.1f, 0});
  // The near plane maps to depth 0 and the far plane to 1.
  EXPECT_NEAR(engine::Vec3TransformCoord({0, 0, -1}, p).z, 0.0f, 1e-6);
  EXPECT_NEAR(engine::Vec3TransformCoord({0, 0, -11}, p).z, 1.0f, 1e-6);
}

TEST(MatrixTest, OverlaySquareOrtho) {
  // (-50, 50, -50, 50, -1, 1): scale 1/50, depth z' = -z/2 + 1/2.
  const Float4x4 o = engine::MatrixOrthoOffCenterRH(-50, 50, -50, 50, -1, 1);
  // z' = -0.5 * z + 0.5, so the corner at z = 0 gets depth 0.5.
  ExpectMatrix(o, {0.02f, 0, 0, 0, 0, 0.02f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0.5f, 1});
  const Float3 corner = engine::Vec3TransformCoord({50, -50, 0}, o);
  EXPECT_FLOAT_EQ(corner.x, 1);
  EXPECT_FLOAT_EQ(corner.y, -1);
  EXPECT_FLOAT_EQ(corner.z, 0.5f);
}

TEST(MatrixTest, InverseUndoesAndSingularFails) {
  const Float4x4 m = engine::MatrixScaling(2, 4, 8) * engine::MatrixRotationY(0.3f) *
                     engine::MatrixTranslation(1, 2, 3);
  Float4x4 inverse;
  ASSERT_TRUE(engine::MatrixInverse(m, inverse));
  // Scaling, rotation and translation together check the full inverse, not only a diagonal one.
  ExpectMatrix(m * inverse, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  Float4x4 untouched = Float4x4::Identity();
  // A zero scale makes the matrix singular; MatrixInverse returns false and must not write the
  // output.
  EXPECT_FALSE(engine::MatrixInverse(engine::MatrixScaling(0, 1, 1), untouched));
  EXPECT_EQ(untouched, Float4x4::Identity());
}

TEST(MatrixTest, Vec4NormalizeKeepsZero) {
  const auto n = engine::Vec4Normalize({3, 0, 4, 0});
  EXPECT_FLOAT_EQ(n.x, 0.6f);
  EXPECT_FLOAT_EQ(n.z, 0.8f);
  // A zero vector is not divided by its zero length; it comes back as zero.
  EXPECT_EQ(engine::Vec4Normalize({0, 0, 0, 0}), (engine::Float4{}));
}

TEST(MatrixTest, IntersectTriGivesParameterAndRejectsBehind) {
  float u = 0, v = 0, t = 0;
  // Triangle in the plane z = 0; ray from z = 10 down -z with direction length 2: t = 5.
  ASSERT_TRUE(engine::IntersectTri({0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 1, 10}, {0, 0, -2}, &u, &v,
                                   &t));
  // t is measured in direction lengths: 10 units of travel / 2 per unit = 5.
  EXPECT_FLOAT_EQ(t, 5.0f);
  // The hit (1, 1, 0) is v0 + u(v1 - v0) + v(v2 - v0) with u = v = 1/4.
  EXPECT_FLOAT_EQ(u, 0.25f);
  EXPECT_FLOAT_EQ(v, 0.25f);
  // The direction points away from the plane, so the hit would be behind the origin and is
  // rejected.
  EXPECT_FALSE(engine::IntersectTri({0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 1, 10}, {0, 0, 2}, &u,
                                    &v, &t));
  // At (3, 3), u + v = 1.5 > 1, outside the triangle.
  EXPECT_FALSE(engine::IntersectTri({0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {3, 3, 10}, {0, 0, -1}, &u,
                                    &v, &t));
}

// A row with a single key cell at frame 0.
scene::CTimeLine RowWith(const scene::CMotion& motion) {
  scene::CTimeLine row;
  auto cell = scene::CTimeLineData::Key();
  cell.m_motion = motion;
  row.m_cells.push_back(cell);
  return row;
}

TEST(RowMatricesTest, CellMatricesFollowTheirProducts) {
  scene::CMotion m;
  m.m_position = {10, 20, 30};
  m.m_rotation = {0, 90, 0};
  m.m_scale = {2, 2, 2};
  const auto row = RowWith(m);
  // World: S(2) Ry(90) T(10, 20, 30): (1, 0, 0) -> (2, 0, 0) -> (0, 0, -2) -> (10, 20, 28).
  const Float3 w = engine::Vec3TransformCoord({1, 0, 0}, engine::GetWorldMatrix(row, 0));
  EXPECT_NEAR(w.x, 10, 1e-4);
  EXPECT_NEAR(w.y, 20, 1e-4);
  EXPECT_NEAR(w.z, 28, 1e-4);
  // Camera view: S(2) T(p) Ry(90): origin -> (10, 20, 30) -> (30, 20, -10).
  const Float3 v = engine::Vec3TransformCoord({0, 0, 0}, engine::GetCameraViewMatrix(row, 0));
  EXPECT_NEAR(v.x, 30, 1e-4);
  EXPECT_NEAR(v.y, 20, 1e-4);
  EXPECT_NEAR(v.z, -10, 1e-4);
  // Camera model: S(2) Ry(-90) T(-p): (1, 0, 0) -> (2, 0, 0) -> (0, 0, 2) -> (-10, -20, -28).
  const Float3 c = engine::Vec3TransformCoord({1, 0, 0}, engine::GetCameraModelMatrix(row, 0));
  EXPECT_NEAR(c.x, -10, 1e-4);
  EXPECT_NEAR(c.y, -20, 1e-4);
  EXPECT_NEAR(c.z, -28, 1e-4);
  // The translation matrix takes only the position and ignores the rotation and scale.
  ExpectMatrix(engine::GetTranslationMatrix(row, 0),
               {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1});
  // Frames without a cell give the identity.
  for (const int frame : {-1, 1, 100}) {
    // Frames -1, 1 and 100 have no cell.
    EXPECT_EQ(engine::GetWorldMatrix(row, frame), Float4x4::Identity());
    EXPECT_EQ(engine::GetCameraViewMatrix(row, frame), Float4x4::Identity());
  }
}

TEST(RowMatricesTest, HandleScaleKeepsManipulatorSize) {
  scene::CMotion camera;
  camera.m_scale = {0.5f, 0.5f, 0.5f};
  // 1.25 / 0.5 = 2.5 times the model size.
  ExpectMatrix(engine::GetHandleScale(camera),
               {2.5f, 0, 0, 0, 0, 2.5f, 0, 0, 0, 0, 2.5f, 0, 0, 0, 0, 1});
  // A zero on any axis gives the identity instead of a division by zero.
  for (const scene::Float3 zero : {scene::Float3{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}) {
    camera.m_scale = zero;
    EXPECT_EQ(engine::GetHandleScale(camera), Float4x4::Identity());
  }
}

TEST(RowMatricesTest, DegreesConvertThroughDouble) {
  // Exact equality: the result must match the product computed in double and then rounded to
  // float.
  EXPECT_EQ(engine::ToRadians(45.0f), static_cast<float>(45.0 * 0.017453292519943295));
}

}  // namespace
