#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "import/Normals.h"

namespace importer {
namespace {

using scene::Float3;

// A cube of side 2 around the origin, six four-corner faces sharing eight vertices, wound as the
// modeller writes them (the cross product of the first corners then points into the cube).
scene::CModel Cube(float facet) {
  scene::CModel model;
  model.m_facet = facet;
  model.m_vertices = {{-1, 1, 1}, {-1, -1, 1}, {1, 1, 1}, {1, -1, 1},
                      {1, 1, -1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, -1}};
  for (auto indices : std::vector<std::vector<std::int32_t>>{
           {0, 2, 3, 1}, {2, 4, 5, 3}, {4, 6, 7, 5}, {6, 0, 1, 7}, {6, 4, 2, 0}, {1, 3, 5, 7}}) {
    scene::CFace face;
    face.m_indices = indices;
    model.m_faces.push_back(face);
  }
  return model;
}

void ExpectNear(Float3 a, Float3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-6f);
  EXPECT_NEAR(a.y, b.y, 1e-6f);
  EXPECT_NEAR(a.z, b.z, 1e-6f);
}

TEST(ComputeNormals, FacetAngleDecidesFlatOrSmooth) {
  scene::CModel flat = Cube(59.5f);
  ComputeNormals(flat);
  ASSERT_EQ(flat.m_vertexFaces.size(), 8u);
  EXPECT_EQ(flat.m_vertexFaces[0].faces, (std::vector<std::int32_t>{0, 3, 4}));
  ExpectNear(flat.m_faces[0].m_normal, {0, 0, -1});
  ExpectNear(flat.m_faces[5].m_normal, {0, 1, 0});
  for (const auto& face : flat.m_faces) {
    ASSERT_EQ(face.m_corners.size(), 4u);
    for (const auto& corner : face.m_corners) {
      EXPECT_EQ(corner.faces.size(), 1u);
      ExpectNear(corner.normal, face.m_normal);
    }
  }

  scene::CModel smooth = Cube(91.0f);
  ComputeNormals(smooth);
  const float c = 1.0f / std::sqrt(3.0f);
  // Vertex 0 (-1, 1, 1): the sum of the three faces around it, normalized.
  EXPECT_EQ(smooth.m_faces[0].m_corners[0].faces, (std::vector<std::int32_t>{0, 3, 4}));
  ExpectNear(smooth.m_faces[0].m_corners[0].normal, {c, -c, -c});
  ExpectNear(smooth.m_faces[5].m_corners[3].normal, {c, c, c});
}

TEST(ComputeNormals, FlatFacetZeroAndUnsharedVerticesNeverSmooth) {
  scene::CModel model;
  model.m_facet = 180.0f;
  // Two triangles meeting at equal positions through different vertices.
  model.m_vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  scene::CFace a, b;
  a.m_indices = {0, 1, 2};
  b.m_indices = {3, 4, 5};
  model.m_faces = {a, b};
  ComputeNormals(model);
  for (const auto& face : model.m_faces) {
    for (const auto& corner : face.m_corners) ExpectNear(corner.normal, face.m_normal);
  }
  ExpectNear(model.m_faces[0].m_normal, {0, 0, 1});
}

TEST(ComputeNormals, DegenerateAndShortFaces) {
  scene::CModel model;
  model.m_facet = 30.0f;
  model.m_vertices = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  scene::CFace degenerate, line, stray;
  degenerate.m_indices = {0, 1, 2};
  line.m_indices = {0, 1};
  line.m_normal = {5, 5, 5};  // faces of fewer than three corners keep their normal
  stray.m_indices = {0, 1, 7};  // an index outside the vertex list is passed over
  model.m_faces = {degenerate, line, stray};
  ComputeNormals(model);
  EXPECT_EQ(model.m_faces[0].m_normal, (Float3{}));
  EXPECT_EQ(model.m_faces[1].m_normal, (Float3{5, 5, 5}));
  EXPECT_EQ(model.m_faces[0].m_corners[0].normal, (Float3{}));
  EXPECT_EQ(model.m_faces[2].m_corners.size(), 3u);
  EXPECT_TRUE(model.m_faces[2].m_corners[2].faces.empty());
}

// The quick decision agrees with acosf everywhere: across the whole range, in the ulps around
// each threshold's cosine, above one, at NaN, and for thresholds outside [0, 3].
TEST(FacetAngle, AgreesWithAcosEverywhere) {
  const float degrees[] = {0.0f, 0.01f, 1.0f, 30.0f, 59.5f, 89.99f, 90.0f, 120.0f, 171.0f,
                           172.0f, 180.0f, 200.0f, 400.0f, -10.0f};
  for (const float facet : degrees) {
    const float threshold =
        static_cast<float>(static_cast<double>(facet) * 0.017453292519943295);
    const FacetAngle angle(threshold);
    std::vector<float> dots = {-2.0f, -1.0f, 0.0f, 1.0f, std::nextafter(1.0f, 2.0f), 1.5f,
                               std::nanf("")};
    for (int k = -20000; k <= 20000; ++k) dots.push_back(static_cast<float>(k) / 20000.0f);
    float near = std::cos(threshold);
    for (int k = 0; k < 2000; ++k) near = std::nextafter(near, -2.0f);
    for (int k = 0; k < 4000; ++k, near = std::nextafter(near, 2.0f)) dots.push_back(near);
    for (const float dot : dots) {
      ASSERT_EQ(angle.Meets(dot), threshold > std::acos(dot))
          << "facet " << facet << " dot " << dot;
    }
  }
}

}  // namespace
}  // namespace importer
