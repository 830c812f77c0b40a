#include <gtest/gtest.h>

#include <algorithm>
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
// A fan of triangles around the apex (vertex 0) over a ring of n vertices; rise lifts the
// apex, so that every triangle has a normal of its own (0: all share one).
scene::CModel Fan(int n, float rise, float facet) {
  scene::CModel model;
  model.m_facet = facet;
  model.m_vertices.push_back({0, 0, rise});
  for (int k = 0; k < n; ++k) {
    const double a = 2 * M_PI * k / n;
    model.m_vertices.push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0});
  }
  for (int k = 0; k < n; ++k) {
    scene::CFace face;
    face.m_indices = {0, 1 + k, 1 + (k + 1) % n};
    model.m_faces.push_back(face);
  }
  return model;
}

// Each corner's normal as the rule says, every face at its vertex looked at in order.
Float3 ReferenceNormal(const scene::CModel& model, std::size_t face, std::size_t corner) {
  const float threshold =
      static_cast<float>(static_cast<double>(model.m_facet) * 0.017453292519943295);
  const Float3 own = model.m_faces[face].m_normal;
  const std::int32_t v = model.m_faces[face].m_indices[corner];
  Float3 sum{};
  for (std::size_t m = 0; m < model.m_faces.size(); ++m) {
    const auto& other = model.m_faces[m];
    if (std::find(other.m_indices.begin(), other.m_indices.end(), v) == other.m_indices.end()) {
      continue;
    }
    const Float3 n = other.m_normal;
    if (m == face || threshold > std::acos(own.x * n.x + own.y * n.y + own.z * n.z)) {
      sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};
    }
  }
  const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
  return length == 0.0f ? sum : Float3{sum.x / length, sum.y / length, sum.z / length};
}

TEST(ComputeNormals, AVertexOfManyFacesKeepsNoListsAndTheSameNormals) {
  // A cone of 300 faces whose neighbours meet within the facet angle and whose far sides do not;
  // a flat fan of 2,000 faces sharing one normal.
  for (scene::CModel model : {Fan(300, 0.5f, 59.5f), Fan(300, 0.5f, 180.0f), Fan(2000, 0.0f, 59.5f),
                              Fan(2000, 0.0f, 0.0f)}) {
    ComputeNormals(model);
    for (std::size_t f = 0; f < model.m_faces.size(); ++f) {
      const auto& face = model.m_faces[f];
      // The apex's corner keeps no list; a ring vertex's (two faces) does.
      EXPECT_TRUE(face.m_corners[0].faces.empty());
      EXPECT_EQ(face.m_corners[1].faces.size(), model.m_facet > 0.0f ? 2u : 1u);
      for (std::size_t k = 0; k < 3; ++k) {
        const Float3 expected = ReferenceNormal(model, f, k);
        ASSERT_EQ(face.m_corners[k].normal, expected) << f << " " << k;
      }
    }
  }
}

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
