// Real model files written by the modeller and by a public importer's test suite, read as they
// are from the shared corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "TestSupport.h"
#include "import/LoaderMQO.h"
#include "platform/Encoding.h"

namespace importer {
namespace {

// Built from a folder fixed at build time; the path may be absent, and the fixture then skips
// every test.
const std::filesystem::path kCorpus = std::filesystem::path(VARIRER_SHARED_DIR) / "corpus/mqo";

// The corpus lies beside the project, not in it: a clone on its own skips these tests (CI
// requires the folder, so they always run there).
class Corpus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::is_directory(kCorpus)) {
      // A missing corpus skips the test instead of failing it.
      GTEST_SKIP() << "the model corpus is not there: " << kCorpus.lexically_normal();
    }
  }
};

std::size_t DrawVerticesOf(const scene::CFace& face) {
  // The draw vertices a face contributes: a line gives 2, a triangle 3 and a quad 6, as two
  // triangles. Any other corner count gives 0 and is left out of the draw groups.
  switch (face.m_indices.size()) {
    case 2: return 2;
    case 3: return 3;
    case 4: return 6;
    default: return 0;
  }
}

TEST_F(Corpus, EveryModelFileReadsWithDrawGroupsCoveringItsFaces) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
    // Other files in the folder, such as the .mqoz file, are left out of this loop.
    if (entry.path().extension() != ".mqo") continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    auto loaded = test::ReadFile(entry.path());
    ASSERT_EQ(loaded.result, kLoadOk);
    const auto& model = loaded.model();
    // The name comes with the first object; files of only a scene have none.
    if (!model.m_vertices.empty()) {
      // The model name must equal the file's stem.
      EXPECT_EQ(model.m_name, platform::FromUtf8(entry.path().stem().string()));
    }
    // Every per-vertex bone array has one entry per vertex.
    EXPECT_EQ(model.m_vertexBones.size(), model.m_vertices.size());
    EXPECT_EQ(model.m_vertexWeights.size(), model.m_vertices.size());
    EXPECT_EQ(model.m_vertexPairBones.size(), model.m_vertices.size());
    std::map<std::int32_t, std::size_t> expected, built;
    for (const auto& face : model.m_faces) {
      for (auto index : face.m_indices) {
        ASSERT_GE(index, 0);
        ASSERT_LT(static_cast<std::size_t>(index), model.m_vertices.size());
      }
      // Collision faces and faces with no draw vertices are not counted. For example, a material
      // with two triangles and one quad expects 3 + 3 + 6 = 12.
      if (face.m_material != model.m_collisionMaterial && DrawVerticesOf(face) > 0) {
        expected[face.m_material] += DrawVerticesOf(face);
      }
    }
    for (const auto& group : model.m_drawGroups) {
      EXPECT_TRUE(group.vertexBuffer);
      // Sums by material, because one material can be split into several groups.
      built[group.material] += group.vertices.size();
    }
    EXPECT_EQ(built, expected);
  }
  EXPECT_GE(files, 16);
}

TEST_F(Corpus, SpecificModels) {
  auto cube = test::ReadFile(kCorpus / "single_object.mqo");
  auto binary = test::ReadFile(kCorpus / "single_object_with_bvertex.mqo");
  ASSERT_EQ(binary.result, kLoadOk);
  // The binary vertex section must give the same vertices as the plain text file.
  EXPECT_EQ(binary.model().m_vertices, cube.model().m_vertices);
  EXPECT_EQ(binary.model().m_faces.size(), 6u);
  EXPECT_EQ(binary.model().m_facet, 59.5f);

  auto edges = test::ReadFile(kCorpus / "single_object_with_edge.mqo");
  EXPECT_EQ(edges.model().m_vertices.size(), 11u);
  ASSERT_EQ(edges.model().m_drawGroups.size(), 1u);
  // Six quads at 6 vertices each, plus two lines at 2 each, give 40.
  EXPECT_EQ(edges.model().m_drawGroups[0].vertices.size(), 6u * 6 + 2 * 2);

  auto materials = test::ReadFile(kCorpus / "multiple_materials.mqo");
  ASSERT_EQ(materials.scene->m_materials.size(), 2u);
  EXPECT_EQ(materials.scene->m_materials[1].m_name, u"mat2");
  EXPECT_EQ(materials.scene->m_materials[1].m_power, 11.25f);
  EXPECT_EQ(materials.model().m_drawGroups.size(), 2u);

  auto mirrored = test::ReadFile(kCorpus / "mirrored_multiple_axes.mqo");
  EXPECT_EQ(mirrored.model().m_mirrorAxis, 3);

  auto objects = test::ReadFile(kCorpus / "multiple_objects.mqo");
  EXPECT_GT(objects.model().m_vertices.size(), 8u);

  auto textured = test::ReadFile(kCorpus / "texture.mqo");
  ASSERT_EQ(textured.scene->m_materials.size(), 1u);
  const auto& material = textured.scene->m_materials[0];
  EXPECT_EQ(material.m_texture, u"texture.png");
  EXPECT_EQ(material.m_width, 512);
  EXPECT_EQ(material.m_height, 512);
  EXPECT_EQ(material.m_channels, 4);
  EXPECT_TRUE(material.m_textureView);
}

TEST_F(Corpus, ZippedModelIsNotAnMqoDocument) {
  auto zipped = test::ReadFile(kCorpus / "single_object.mqoz");
  // A zipped file is reported as kLoadNotMqo, and the scene stays empty.
  EXPECT_EQ(zipped.result, kLoadNotMqo);
  EXPECT_TRUE(zipped.scene->m_materials.empty());
  EXPECT_TRUE(zipped.model().m_vertices.empty());
}

}  // namespace
}  // namespace importer
