/*
 * Checks the scene object through its public fields: the values a new one starts with, which
 * fields ResetScene clears and which it keeps, and how FindAnimation looks up by row and name.
 * Copies of a material share its pixel buffer and copies of a model share its vertex buffers, and
 * the tests watch those buffers to see ResetScene free each one once. The last test checks that
 * removing a row through the row list also drops that row's model and file while face material
 * indices stay valid.
 */
#include <gtest/gtest.h>

#include <memory>

#include "scene/CMaterial.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

using namespace scene;

namespace {

// Counts its own destruction through a reference to a caller's counter, so the counter must
// outlive every shared pointer that holds the buffer.
struct CountedBuffer : gpu::Buffer {
  explicit CountedBuffer(int& frees) : frees(frees) {}
  ~CountedBuffer() override { ++frees; }
  int& frees;
};

}  // namespace

TEST(SceneObject, ConstructionGivesTheStoryDefaults) {
  DOrezErodoz3O s;
  EXPECT_TRUE(s.m_models.empty());
  EXPECT_TRUE(s.m_materials.empty());
  EXPECT_EQ(s.m_selectedRow, 0);
  EXPECT_EQ(s.m_frame, 0);
  EXPECT_EQ(s.m_transformMode, 1);
  EXPECT_EQ(s.m_dragAxis, -1);
  EXPECT_EQ(s.m_backColor, 0x5A411Eu);
  EXPECT_EQ(s.m_fontColor, 0u);
  EXPECT_TRUE(s.m_cameraGaze);
  EXPECT_EQ(s.m_clipCell.m_kind, kKeyCell);
  EXPECT_EQ(s.m_playerMode, 1);
  EXPECT_TRUE(s.m_fileKind.empty());
  EXPECT_EQ(s.m_cameraMoveTime, 1500);
  EXPECT_EQ(s.m_fadeTime, 1500);
  EXPECT_EQ(s.m_fieldOfView, 30.0f);
  EXPECT_EQ(s.m_soundFolder, u"WAV");
  EXPECT_EQ(s.m_fontSize, 48.0f);
  EXPECT_EQ(s.m_nearClip, 1.0f);
  EXPECT_EQ(s.m_farClip, 100000.0f);
  EXPECT_EQ(s.m_frameCount, 300);
  EXPECT_EQ(s.m_bufferWidth, 640);
  EXPECT_EQ(s.m_bufferHeight, 480);
  EXPECT_EQ(s.m_viewCamera.m_position, (Float3{0, -100, -1000}));
  EXPECT_EQ(s.m_viewCamera.m_rotation, (Float3{20, 315, 0}));
  EXPECT_EQ(s.m_viewCamera.m_scale, (Float3{1, 1, 1}));
}

// Sets fields from both groups, then checks that the story fields return to their construction
// values while the player, font, sound, length and clip settings survive.
TEST(SceneObject, ResetClearsTheStoryButKeepsSettings) {
  DOrezErodoz3O s;
  s.m_models.resize(2);
  s.m_materials.resize(3);
  s.m_modelFiles = {u"a.mqo", u"b.mqo"};
  s.m_translateModel.m_name = u"Translate";
  s.m_backColor = 0x123456;
  s.m_frame = 7;
  s.m_gazedRow = 2;
  s.m_undoPositions = {{1, 2}};
  s.m_redoPositions = {{3, 4}};
  s.m_viewCamera.m_position = {1, 2, 3};
  s.m_fileKind = u"mrpak";
  s.m_playerMode = 4;
  s.m_fontColor = 0xFF;
  s.m_soundFolder = u"Sounds";
  s.m_frameCount = 500;
  s.m_clipCell.m_words = u"clip";

  s.ResetScene();

  EXPECT_TRUE(s.m_models.empty());
  EXPECT_TRUE(s.m_materials.empty());
  EXPECT_TRUE(s.m_modelFiles.empty());
  EXPECT_TRUE(s.m_translateModel.m_name.empty());
  EXPECT_EQ(s.m_backColor, 0x5A411Eu);
  EXPECT_EQ(s.m_frame, 0);
  // A reset leaves the selected row at -1, unlike a new object, which starts at 0.
  EXPECT_EQ(s.m_selectedRow, -1);
  EXPECT_EQ(s.m_gazedRow, 0);
  EXPECT_TRUE(s.m_undoPositions.empty());
  EXPECT_TRUE(s.m_redoPositions.empty());
  EXPECT_EQ(s.m_viewCamera.m_position, (Float3{0, -100, -1000}));
  // Kept.
  EXPECT_EQ(s.m_fileKind, u"mrpak");
  EXPECT_EQ(s.m_playerMode, 4);
  EXPECT_EQ(s.m_fontColor, 0xFFu);
  EXPECT_EQ(s.m_soundFolder, u"Sounds");
  EXPECT_EQ(s.m_frameCount, 500);
  EXPECT_EQ(s.m_clipCell.m_words, u"clip");
}

// FindAnimation matches names exactly against the row's model and returns the first matching
// index. An unknown or empty name, a model with no names, and a row outside the model list all
// give -1.
TEST(SceneObject, FindAnimation) {
  DOrezErodoz3O s;
  s.m_models.resize(2);
  s.m_models[1].m_animationNames = {u"walk", u"run", u"walk"};
  s.m_models[1].m_animations.resize(3);
  struct Case {
    int row;
    std::u16string name;
    int expected;
  } cases[] = {
      {1, u"walk", 0},  // the first of two with the same name
      {1, u"run", 1},   {1, u"Run", -1},  // case-sensitive
      {1, u"jump", -1}, {1, u"", -1},     {0, u"walk", -1},
      {2, u"walk", -1}, {-1, u"walk", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(s.FindAnimation(c.row, c.name), c.expected) << c.row;
  }
}

// A copy shares the pixel pointer but starts with shader 0, while assignment keeps the target's
// own shader and takes the rest. The weak pointer then shows that the pixels outlive the cleared
// locals and are freed by ResetScene.
TEST(SceneObject, MaterialCopiesSharePixelsAndTheResetFreesThemOnce) {
  DOrezErodoz3O s;
  CMaterial material;
  material.m_name = u"skin";
  material.m_shader = 3;
  material.m_pixels = std::make_shared<PixelBuffer>(12, 7);
  material.m_width = 2;
  material.m_height = 2;
  material.m_channels = 3;
  std::weak_ptr<PixelBuffer> watch = material.m_pixels;

  CMaterial copy(material);
  EXPECT_EQ(copy.m_pixels, material.m_pixels);
  EXPECT_EQ(copy.m_shader, 0) << "the shader number is not copied";
  CMaterial assigned;
  assigned.m_shader = 5;
  assigned = material;
  EXPECT_EQ(assigned.m_shader, 5);
  EXPECT_EQ(assigned.m_name, u"skin");

  s.m_materials.push_back(std::move(material));
  s.m_materials.push_back(copy);
  s.m_materials.push_back(assigned);
  copy = CMaterial{};
  assigned = CMaterial{};
  EXPECT_FALSE(watch.expired());
  s.ResetScene();
  EXPECT_TRUE(watch.expired());
}

// Vertices are copied, so changing the copy leaves the original alone, but the draw group's vertex
// buffer pointer is shared. With both models in the scene, ResetScene destroys that buffer exactly
// once.
TEST(SceneObject, ModelCopiesAreDeepButShareVertexBuffers) {
  int frees = 0;
  DOrezErodoz3O s;
  CModel model;
  model.m_vertices = {{1, 2, 3}};
  model.m_drawGroups.push_back({0, {}, std::make_shared<CountedBuffer>(frees)});
  CModel copy = model;
  copy.m_vertices[0].x = 9;
  EXPECT_EQ(model.m_vertices[0].x, 1);
  EXPECT_EQ(copy.m_drawGroups[0].vertexBuffer, model.m_drawGroups[0].vertexBuffer);
  s.m_models.push_back(std::move(model));
  s.m_models.push_back(std::move(copy));
  s.ResetScene();
  EXPECT_EQ(frees, 1);
}

// Model i has one face using material i and starts at material i. Removing row 1 drops model 1 and
// file m1 and keeps all three materials. The former model 2, now at index 1, still points at
// material 2.
TEST(SceneObject, RemovingAModelKeepsMaterialIndicesValid) {
  DOrezErodoz3O s;
  RowList rows;
  for (int i = 0; i < 3; ++i) {
    s.m_materials.push_back(CMaterial{});
    CModel model;
    CFace face;
    face.m_material = i;
    model.m_faces.push_back(face);
    model.m_firstMaterial = i;
    s.m_models.push_back(model);
    // Builds m0, m1 and m2 by adding i to the digit zero, which works for i below ten.
    s.m_modelFiles.push_back(u"m" + std::u16string(1, char16_t(u'0' + i)));
    AppendRow(s, rows, u"row");
  }
  RemoveRow(s, rows, 1);
  ASSERT_EQ(s.m_models.size(), 2u);
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_EQ(s.m_materials.size(), 3u) << "materials are never compacted";
  EXPECT_EQ(s.m_models[1].m_faces[0].m_material, 2);
  EXPECT_EQ(s.m_modelFiles, (std::vector<std::u16string>{u"m0", u"m2"}));
}
