/*
 * Checks how BoneAnimation blocks are read from model text, and how stored frames become bone
 * poses and frame advances. Bone writes a bone block in which frame f holds the file values
 * f*100+0..15. FrameMatrix gives the matrix the loader must build from such a frame, with file
 * columns stored as matrix rows. AnimatedModel builds a model directly, without the loader, so
 * GetBonePose and AdvanceAnimation can be driven through m_currentAnimation, m_animationFrame and
 * m_loop.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "import/BonePose.h"
#include "import/LoaderMQO.h"

namespace importer {
namespace {

using scene::Float4x4;

// Prefixes test::kHeader so that the body reads as a complete model document.
std::string Text(std::string_view body) { return std::string(test::kHeader) + std::string(body); }

// A bone block of `frames` frames; frame f holds the matrix whose file values are f*100 + 0..15.
std::string Bone(int frames) {
  std::string text = "\tbone {\n";
  for (int f = 0; f < frames; ++f) {
    text += "\t\t";
    for (int k = 0; k < 16; ++k) text += std::to_string(f * 100 + k) + " ";
    text += "\n";
  }
  return text + "\t}\n";
}

Float4x4 FrameMatrix(int f) {
  Float4x4 m;
  for (int r = 0; r < 4; ++r) {
    // Element (r, c) gets the file value f*100 + 4c + r; for frame 0, row 0 is therefore 0 4 8 12,
    // the file's first column.
    for (int c = 0; c < 4; ++c) m.m[4 * r + c] = static_cast<float>(f * 100 + 4 * c + r);
  }
  return m;
}

TEST(BoneAnimation, StoresFileColumnsAsMatrixRows) {
  auto loaded = test::ReadText(Text(
      "BoneAnimation \"walk\" {\n\tbone {\n"
      "\t\t0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 99\n"
      "\t\t1 2 3\n"  // fewer than 16 values: ignored
      "\t}\n}\n"));
  ASSERT_EQ(loaded.result, kLoadOk);
  const auto& model = loaded.model();
  ASSERT_EQ(model.m_animationNames, (std::vector<std::u16string>{u"walk"}));
  ASSERT_EQ(model.m_animations.at(0).size(), 1u);
  ASSERT_EQ(model.m_animations[0][0].size(), 1u);
  const Float4x4& m = model.m_animations[0][0][0];
  EXPECT_EQ((std::array<float, 4>{m.m[0], m.m[1], m.m[2], m.m[3]}),
            (std::array<float, 4>{0, 4, 8, 12}));
  EXPECT_EQ(m, FrameMatrix(0));
}

TEST(BoneAnimation, ReadsAnimationsWithTheirMaterialLists) {
  auto loaded = test::NewScene();
  loaded.scene->m_models.clear();
  loaded.scene->m_models.emplace_back();  // row 0
  loaded.scene->m_models.emplace_back();  // row 1, read below
  test::TempDir dir;
  // Reads into the scene prepared above, so the animations land on row 1, the model that model()
  // returns here.
  test::ReadInto(loaded, dir.Write("a.mrba", Text(
      "Material 2 {\n\t\"a\" col(1 1 1 1)\n\t\"b\" col(1 1 1 1)\n}\n"
      "BoneAnimation \"same\" {\n" + Bone(2) + "\tunknown {\n\t\tx\n\t}\n}\n"
      "BoneAnimation \"same\" {\n\tmaterials {\n\t\t1 0\n\n\t\t5\n\t}\n" + Bone(3) + Bone(1) +
      "}\n")));
  ASSERT_EQ(loaded.result, kLoadOk);
  const auto& model = loaded.model();
  ASSERT_EQ(model.m_animations.size(), 2u);
  // The second animation has two bones, Bone(3) and Bone(1); the first of them holds three frames.
  EXPECT_EQ(model.m_animations[1].size(), 2u);
  EXPECT_EQ(model.m_animations[1][0].size(), 3u);
  // Only the second animation has a material list; the lists are as long as the animations.
  ASSERT_EQ(model.m_animationMaterials.size(), 2u);
  EXPECT_TRUE(model.m_animationMaterials[0].empty());
  EXPECT_EQ(model.m_animationMaterials[1], (std::vector<std::int32_t>{1, 0, 5}));
  // Of the two animations named same, FindAnimation gives the first, index 0; row 0 read nothing
  // and finds neither name.
  EXPECT_EQ(loaded.scene->FindAnimation(1, u"same"), 0);
  EXPECT_EQ(loaded.scene->FindAnimation(1, u"other"), -1);
  EXPECT_EQ(loaded.scene->FindAnimation(0, u"same"), -1);
}

TEST(BoneAnimation, MaterialListOnlyWhenABlockIsRead) {
  auto loaded = test::ReadText(Text("BoneAnimation \"a\" {\n" + Bone(1) + "}\n"));
  ASSERT_EQ(loaded.result, kLoadOk);
  EXPECT_TRUE(loaded.model().m_animationMaterials.empty());
}

TEST(BoneAnimation, FailsOnMalformedBlocks) {
  struct Case {
    std::string body;
    int result;
  };
  // bone or materials followed by a token other than a brace is malformed, while a block left open
  // at the end of the text yields kLoadEndOfFile.
  const std::vector<Case> cases = {
      {"BoneAnimation \"a\" {\n\tbone 1\n}\n", kLoadMalformed},
      {"BoneAnimation \"a\" {\n\tbone\n}\n", kLoadOk},  // one token: an unknown line
      {"BoneAnimation \"a\" {\n\tmaterials 1\n}\n", kLoadMalformed},
      {"BoneAnimation \"a\" {\n", kLoadEndOfFile},
      {"BoneAnimation \"a\" {\n\tbone {\n\t\t1 2\n", kLoadEndOfFile},
      {"BoneAnimation \"a\" {\n\tmaterials {\n\t\t1 2\n", kLoadEndOfFile},
  };
  for (const auto& c : cases) EXPECT_EQ(test::ReadText(Text(c.body)).result, c.result) << c.body;
}

scene::CModel AnimatedModel(std::vector<int> boneFrames) {
  scene::CModel model;
  model.m_animations.emplace_back();
  for (int frames : boneFrames) {
    auto& bone = model.m_animations[0].emplace_back();
    for (int f = 0; f < frames; ++f) bone.push_back(FrameMatrix(f));
  }
  model.m_animationNames.push_back(u"a");
  return model;
}

TEST(BonePose, TakesEachBonesFrameOrTheIdentity) {
  scene::CModel model = AnimatedModel({10, 5});
  model.m_currentAnimation = 0;
  model.m_animationFrame = 7;
  std::array<Float4x4, kBonePoseCount> pose;
  // Filling every entry with frame 9 shows afterwards which entries the call wrote.
  pose.fill(FrameMatrix(9));
  GetBonePose(model, pose.data());
  EXPECT_EQ(pose[0], FrameMatrix(7));
  // Bone 1 has only 5 frames, so frame 7 is outside it and the identity is used.
  EXPECT_EQ(pose[1], Float4x4::Identity());
  EXPECT_EQ(pose[2], FrameMatrix(9));  // beyond the bone count: not written

  // Index -1 and index 1 (there is only one animation) are both invalid; then every entry of the
  // pose becomes the identity, not only the bones' entries.
  for (int invalid : {-1, 1}) {
    model.m_currentAnimation = invalid;
    GetBonePose(model, pose.data());
    for (const auto& m : pose) EXPECT_EQ(m, Float4x4::Identity());
  }
  model.m_currentAnimation = 0;
  // A negative frame gives the identity for bone 0.
  model.m_animationFrame = -3;
  pose.fill(FrameMatrix(9));
  GetBonePose(model, pose.data());
  EXPECT_EQ(pose[0], Float4x4::Identity());
}

TEST(BonePose, HandsOnlyTheFirst36Bones) {
  scene::CModel model = AnimatedModel(std::vector<int>(40, 2));
  // Bone 35 is the 36th bone and the last one handed over.
  model.m_animations[0][35][1] = FrameMatrix(35);
  model.m_currentAnimation = 0;
  model.m_animationFrame = 1;
  // One slot more than kBonePoseCount shows whether the call writes past its bound.
  std::array<Float4x4, kBonePoseCount + 1> pose;
  pose.fill(Float4x4{});
  GetBonePose(model, pose.data());
  EXPECT_EQ(pose[35], FrameMatrix(35));
  EXPECT_EQ(pose[36], Float4x4{});  // never written
}

TEST(AdvanceAnimation, LoopsOrHoldsTheLastFrame) {
  scene::CModel model = AnimatedModel({10, 5});
  model.m_currentAnimation = 0;
  model.m_animationFrame = 8;
  // Frame 9 is the last of the 10-frame bone 0, so 8 advances to 9 and, with looping off, stays
  // there.
  AdvanceAnimation(model);
  EXPECT_EQ(model.m_animationFrame, 9);
  AdvanceAnimation(model);
  EXPECT_EQ(model.m_animationFrame, 9);  // held
  model.m_loop = true;
  AdvanceAnimation(model);
  EXPECT_EQ(model.m_animationFrame, 0);
  model.m_animationFrame = -5;
  // A negative frame moves to the last frame, 9.
  AdvanceAnimation(model);
  EXPECT_EQ(model.m_animationFrame, 9);
  // Advancing from the largest int32 frame with looping on also lands on 0.
  model.m_animationFrame = std::numeric_limits<std::int32_t>::max();
  AdvanceAnimation(model);
  EXPECT_EQ(model.m_animationFrame, 0);

  // Nothing happens without a valid animation with bones.
  model.m_animationFrame = 3;
  for (int invalid : {-1, 1}) {
    model.m_currentAnimation = invalid;
    AdvanceAnimation(model);
    EXPECT_EQ(model.m_animationFrame, 3);
  }
  // An animation with no bones is left alone; its frame stays 0.
  scene::CModel boneless = AnimatedModel({});
  boneless.m_currentAnimation = 0;
  AdvanceAnimation(boneless);
  EXPECT_EQ(boneless.m_animationFrame, 0);
}

}  // namespace
}  // namespace importer
