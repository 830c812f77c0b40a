// Files of older format versions: items newer than the file are not read and keep their values.
#include <gtest/gtest.h>

#include "ArchiveFixtures.h"
#include "scene/FormatVersion.h"

using namespace scene;
using fixtures::ByteWriter;

namespace {

// A package of one row with one cell and one model, written as a writer of `version` would:
// the optional items appear only when the writer knew them.
fixtures::Bytes OldPackage(float version) {
  ByteWriter w;
  w.I32(1).F32(version);
  w.I32(1).Str(u"m.mqo").I32(42).I32(0x112233);
  if (version >= 0.4f) w.I32(3);
  w.I32(0).I32(1);  // materials, models
  if (version >= 0.84f) w.I32(900).I32(800);
  if (version >= 1.1f) w.F32(45.0f);
  if (version >= 1.17f) w.Str(u"Sounds");
  if (version >= 1.31f) w.F32(30.0f);
  if (version >= 1.35f) w.F32(2.0f).F32(500.0f);
  if (version >= 1.38f) w.I32(0xFF);
  w.Floats({1, 2, 3, 4, 5, 6, 7, 8, 9});
  // The model: one vertex, no faces.
  w.Str(u"m").I32(1).I32(0).I32(0).F32(0).Floats({1, 2, 3});
  w.I32(0).I32(0).I32(0).I32(-1).I32(0).I32(0);
  if (version >= 0.91f) w.I32(1).I32(-1).I32(1).Floats({1, 0, 0, 0});
  // The row.
  w.Str(u"row").U8(0).I32(1);
  w.Str(u"").I32(2).Str(u"words").I32(0).I32(0).Str(u"").U8(0);
  if (version >= 1.72f) w.I32(2);
  w.Motion();
  w.I32(0);  // sounds
  return w.bytes;
}

struct Loaded {
  DOrezErodoz3O scene;
  RowList rows;
  std::vector<CWavData> sounds;
};

void LoadInto(Loaded& l, float version) {
  l.scene.m_fileKind = u"mrpak";
  fixtures::Load(OldPackage(version), l.scene, l.rows, &l.sounds);
}

}  // namespace

TEST(ArchiveVersion, Version05ReadsOnlyTheOldestItems) {
  Loaded l;
  l.scene.m_cameraMoveTime = 111;
  l.scene.m_soundFolder = u"Keep";
  LoadInto(l, 0.5f);
  EXPECT_FLOAT_EQ(FormatVersion(), 0.5f);
  EXPECT_EQ(l.scene.m_frameCount, 42);
  EXPECT_EQ(l.scene.m_playerMode, 3);
  EXPECT_EQ(l.scene.m_cameraMoveTime, 111) << "absent items keep the values they had";
  EXPECT_EQ(l.scene.m_fadeTime, 1500);
  EXPECT_EQ(l.scene.m_fieldOfView, 30.0f);
  EXPECT_EQ(l.scene.m_soundFolder, u"Keep");
  EXPECT_EQ(l.scene.m_fontSize, 48.0f);
  EXPECT_EQ(l.scene.m_nearClip, 1.0f);
  EXPECT_EQ(l.scene.m_fontColor, 0u);
  EXPECT_EQ(l.scene.m_viewCamera.m_scale, (Float3{7, 8, 9}));
  ASSERT_EQ(l.scene.m_models.size(), 1u);
  EXPECT_TRUE(l.scene.m_models[0].m_vertexPairBones.empty());
  EXPECT_TRUE(l.scene.m_models[0].m_vertexWeights.empty());
  ASSERT_EQ(l.rows.size(), 1u);
  EXPECT_EQ(l.rows[0].m_cells[0].m_words, u"words");
  EXPECT_EQ(l.rows[0].m_cells[0].m_cameraAction, 0);
}

TEST(ArchiveVersion, Version15HasEverythingButTheCameraAction) {
  Loaded l;
  LoadInto(l, 1.5f);
  EXPECT_EQ(l.scene.m_cameraMoveTime, 900);
  EXPECT_EQ(l.scene.m_fadeTime, 800);
  EXPECT_EQ(l.scene.m_fieldOfView, 45.0f);
  EXPECT_EQ(l.scene.m_soundFolder, u"Sounds");
  EXPECT_EQ(l.scene.m_fontSize, 30.0f);
  EXPECT_EQ(l.scene.m_farClip, 500.0f);
  EXPECT_EQ(l.scene.m_fontColor, 0xFFu);
  EXPECT_EQ(l.scene.m_models[0].m_vertexPairBones, (std::vector<std::int32_t>{-1}));
  EXPECT_EQ(l.rows[0].m_cells[0].m_cameraAction, 0);
}

TEST(ArchiveVersion, ThresholdsCompareAsFloat32) {
  // A file of exactly version 1.38 carries its font colour, 1.72 its camera action.
  Loaded a;
  LoadInto(a, 1.38f);
  EXPECT_EQ(a.scene.m_fontColor, 0xFFu);
  Loaded b;
  LoadInto(b, 1.72f);
  EXPECT_EQ(b.rows[0].m_cells[0].m_cameraAction, 2);
}

TEST(ArchiveVersion, NewerVersionsReadAsTheCurrentOne) {
  Loaded l;
  LoadInto(l, 7.5f);
  EXPECT_EQ(l.rows[0].m_cells[0].m_cameraAction, 2);
  EXPECT_EQ(l.scene.m_fontColor, 0xFFu);
  EXPECT_FLOAT_EQ(FormatVersion(), 7.5f);
  // Saving sets the process-wide version back to the written one.
  CArchive ar;
  SerializeDocument(ar, l.scene, l.rows, &l.sounds);
  EXPECT_EQ(FormatVersion(), 2.0f);
}
