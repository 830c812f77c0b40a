#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gpu/headless/HeadlessDevice.h"
#include "import/DrawLists.h"
#include "import/Normals.h"

namespace importer {
namespace {

scene::CFace Face(std::int32_t material, std::vector<std::int32_t> indices) {
  scene::CFace face;
  face.m_material = material;
  face.m_indices = std::move(indices);
  return face;
}

scene::CModel Model(std::vector<scene::CFace> faces) {
  scene::CModel model;
  model.m_vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  model.m_vertexBones.assign(4, {-1, 0, 0, 0});
  model.m_vertexWeights.assign(4, {1, 0, 0, 0});
  model.m_vertexBones[2] = {3, 4, 0, 0};
  model.m_vertexWeights[2] = {0.25f, 0.75f, 0, 0};
  model.m_faces.assign(faces.begin(), faces.end());
  ComputeNormals(model);
  return model;
}

std::vector<float> Floats(const scene::DrawVertex& v) {
  std::vector<float> out(16);
  std::memcpy(out.data(), &v, sizeof v);
  return out;
}

TEST(BuildDrawLists, GroupsFacesByMaterialInOrderOfFirstUse) {
  auto quad = Face(7, {0, 1, 2, 3});
  quad.m_uvs = {{0, 0}, {1, 0}, {1, 1}};  // three UVs for four corners
  scene::CModel model = Model({Face(7, {0, 1, 2}), Face(3, {0, 2, 3}), quad});
  gpu::HeadlessDevice device;
  ASSERT_EQ(BuildDrawLists(model, &device), gpu::kOk);
  ASSERT_EQ(model.m_drawGroups.size(), 2u);
  EXPECT_EQ(model.m_drawGroups[0].material, 7);
  EXPECT_EQ(model.m_drawGroups[1].material, 3);
  const auto& b = model.m_drawGroups[0].vertices;
  ASSERT_EQ(b.size(), 9u);  // a triangle, then the quad as corners 0 1 2 2 3 0
  const float n = 1.0f;     // the face normal of these faces is (0, 0, 1)
  EXPECT_EQ(Floats(b[5]), (std::vector<float>{1, 1, 0, 0, 0, n, 1, 1, 3, 4, 0, 0, 0.25f, 0.75f, 0, 0}));
  EXPECT_EQ(Floats(b[7]), (std::vector<float>{0, 1, 0, 0, 0, n, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0}));
  // The device received exactly the vertex arrays.
  for (const auto& group : model.m_drawGroups) {
    const auto* bytes = gpu::HeadlessDevice::BufferBytes(group.vertexBuffer);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(bytes->size(), group.vertices.size() * 64);
    EXPECT_EQ(std::memcmp(bytes->data(), group.vertices.data(), bytes->size()), 0);
  }
}

TEST(BuildDrawLists, LinesCollisionAndEmptyGroups) {
  scene::CModel model = Model({Face(1, {0, 2}), Face(2, {0, 1, 2}), Face(3, {1}),
                               Face(4, {0, 1, 2, 3, 0})});
  model.m_collisionMaterial = 2;
  gpu::HeadlessDevice device;
  ASSERT_EQ(BuildDrawLists(model, &device), gpu::kOk);
  // Collision faces are left out; groups of one-corner and five-corner faces are removed.
  ASSERT_EQ(model.m_drawGroups.size(), 1u);
  const auto& line = model.m_drawGroups[0].vertices;
  ASSERT_EQ(line.size(), 2u);
  EXPECT_EQ(Floats(line[1]), (std::vector<float>{1, 1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(device.Creations(), 1);

  scene::CModel onlyCollision = Model({Face(2, {0, 1, 2})});
  onlyCollision.m_collisionMaterial = 2;
  ASSERT_EQ(BuildDrawLists(onlyCollision, &device), gpu::kOk);
  EXPECT_TRUE(onlyCollision.m_drawGroups.empty());
}

TEST(BuildDrawLists, FailsWithoutDeviceAndStopsAtTheFirstFailedBuffer) {
  scene::CModel model = Model({Face(1, {0, 1, 2}), Face(2, {0, 1, 2}), Face(3, {1}),
                               Face(4, {0, 1, 2})});
  scene::CModel untouched = model;
  EXPECT_EQ(BuildDrawLists(model, nullptr), gpu::kFail);
  EXPECT_TRUE(model.m_drawGroups.empty());

  gpu::HeadlessDevice device;
  device.FailCreationsAfter(1);  // groups are created last first: material 4 gets its buffer
  EXPECT_EQ(BuildDrawLists(model, &device), gpu::kOutOfMemory);
  ASSERT_EQ(model.m_drawGroups.size(), 3u);  // the empty group is still removed
  EXPECT_FALSE(model.m_drawGroups[0].vertexBuffer);
  EXPECT_FALSE(model.m_drawGroups[1].vertexBuffer);
  EXPECT_TRUE(model.m_drawGroups[2].vertexBuffer);
  EXPECT_EQ(device.Creations(), 1);
}

TEST(BuildDrawLists, LeavesOutFacesOutsideTheVertexList) {
  scene::CModel model = Model({Face(1, {0, 1, 9}), Face(1, {0, -1, 2}), Face(1, {0, 1, 2})});
  gpu::HeadlessDevice device;
  ASSERT_EQ(BuildDrawLists(model, &device), gpu::kOk);
  ASSERT_EQ(model.m_drawGroups.size(), 1u);
  EXPECT_EQ(model.m_drawGroups[0].vertices.size(), 3u);
}

TEST(BuildDrawLists, MarksTheGroupsWithAVertexWeightedToABone) {
  // Vertex 2 is weighted to bones 3 and 4; the others name no bone (-1) or weigh 0.
  scene::CModel model = Model({Face(1, {0, 1, 3}), Face(2, {0, 1, 2}), Face(3, {2, 3})});
  model.m_vertexBones[1] = {5, -1, -1, -1};
  model.m_vertexWeights[1] = {0, 1, 1, 1};
  gpu::HeadlessDevice device;
  ASSERT_EQ(BuildDrawLists(model, &device), gpu::kOk);
  ASSERT_EQ(model.m_drawGroups.size(), 3u);
  EXPECT_FALSE(model.m_drawGroups[0].weighted);
  EXPECT_TRUE(model.m_drawGroups[1].weighted);
  EXPECT_FALSE(model.m_drawGroups[2].weighted);  // lines name no bone whatever their vertices

  // What the vertex program counts as a bone: any index from -0.5 on, or not a number.
  struct Case {
    float bone, weight;
    bool weighted;
  };
  for (const Case& c : {Case{-1, 1, false}, Case{-0.6f, 1, false}, Case{-0.5f, 1, true},
                        Case{0, 1, true}, Case{40, 0.5f, true}, Case{2, 0, false},
                        Case{2, -0.0f, false}, Case{NAN, 1, true}, Case{1, NAN, true}}) {
    scene::DrawVertex v{};
    v.bones[0] = v.bones[1] = v.bones[2] = -1;
    v.bones[3] = c.bone;
    v.weights[3] = c.weight;
    EXPECT_EQ(scene::WeightedToBone(v), c.weighted) << c.bone << " " << c.weight;
  }
}

}  // namespace
}  // namespace importer

namespace importer {
namespace {

// Forty triangles of one material, triangle t weighted to bone t (its third corner shared with
// bone t + 1 at a quarter, bone 0 for the last); faces of a second material between them.
TEST(BuildDrawLists, AModelWithMoreBonesThanOneDrawTakesSplitsItsGroupsByPalette) {
  scene::CModel model;
  for (int t = 0; t < 40; ++t) {
    const float x = static_cast<float>(t);
    model.m_vertices.insert(model.m_vertices.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}});
    model.m_vertexBones.insert(model.m_vertexBones.end(),
                               {{float(t), 0, 0, 0}, {float(t), 0, 0, 0},
                                {float(t), float((t + 1) % 40), 0, 0}});
    model.m_vertexWeights.insert(model.m_vertexWeights.end(),
                                 {{1, 0, 0, 0}, {1, 0, 0, 0}, {0.75f, 0.25f, 0, 0}});
    model.m_faces.push_back(Face(t % 10 == 9 ? 1 : 0, {3 * t, 3 * t + 1, 3 * t + 2}));
  }
  const auto bonesBefore = model.m_vertexBones;
  ComputeNormals(model);
  gpu::HeadlessDevice device;
  ASSERT_EQ(BuildDrawLists(model, &device), gpu::kOk);
  EXPECT_EQ(model.m_vertexBones, bonesBefore);  // the model keeps its own bone indices

  // Material 0's faces fill a palette until the next face would bring a 37th bone.
  ASSERT_EQ(model.m_drawGroups.size(), 3u);
  std::size_t faces[2] = {0, 0};
  for (const auto& group : model.m_drawGroups) {
    ASSERT_FALSE(group.palette.empty());
    EXPECT_LE(group.palette.size(), 36u);
    faces[group.material] += group.vertices.size() / 3;
    // Each vertex names the slot of its bone in the group's palette: bone = palette[slot].
    for (std::size_t v = 0; v < group.vertices.size(); ++v) {
      const scene::DrawVertex& vertex = group.vertices[v];
      const int slot = static_cast<int>(vertex.bones[0]);
      ASSERT_GE(slot, 0);
      ASSERT_LT(static_cast<std::size_t>(slot), group.palette.size());
      const float x = vertex.position[0] - (v % 3 == 1 ? 1.0f : 0.0f);
      EXPECT_EQ(group.palette[slot], static_cast<std::int32_t>(x));
    }
  }
  EXPECT_EQ(faces[0], 36u);
  EXPECT_EQ(faces[1], 4u);
  EXPECT_EQ(model.m_drawGroups[0].material, 0);
  EXPECT_EQ(model.m_drawGroups[1].material, 1);
  EXPECT_EQ(model.m_drawGroups[2].material, 0);
  EXPECT_EQ(model.m_drawGroups[0].vertices.size() / 3 + model.m_drawGroups[2].vertices.size() / 3,
            36u);
}

TEST(BuildDrawLists, AModelWithinOneDrawsBonesKeepsItsBoneIndices) {
  scene::CModel model = Model({Face(0, {0, 1, 2})});
  gpu::HeadlessDevice device;
  ASSERT_EQ(BuildDrawLists(model, &device), gpu::kOk);
  ASSERT_EQ(model.m_drawGroups.size(), 1u);
  EXPECT_TRUE(model.m_drawGroups[0].palette.empty());
  EXPECT_EQ(model.m_drawGroups[0].vertices[2].bones[1], 4.0f);
}

}  // namespace
}  // namespace importer
