// Kit models drawn through the real renderer: solids are lit by the light that shines along the
// view (a face turned to the camera is brighter than one turned away, and both show their
// colour), and each balloon shows a line of 20 characters inside its outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/camera/Picking.h"
#include "engine/math/Matrix.h"
#include "engine/math/RowMatrices.h"
#include "import/LoaderMQO.h"
#include "platform/Encoding.h"
#include "tests/engine/EngineFixtures.h"
#include "tests/kit/KitFiles.h"

namespace {

using enginetest::AddCameraRow;
using enginetest::Rgb;

int Sum(Rgb c) { return c.r + c.g + c.b; }

class KitRenderTest : public enginetest::GlTest {
 protected:
  // Reads a kit model as the next model, on a row named after the file, keyed at frame 0.
  void AddKitRow(const char* file, scene::Float3 position, scene::Float3 rotation) {
    scene::CModel model;
    ASSERT_EQ(importer::ReadModelFileResult(
                  scene_, platform::FromUtf8(kittest::KitPath(file).string()), model),
              importer::kLoadOk)
        << file;
    scene_.m_models.push_back(std::move(model));
    scene::CTimeLine row;
    row.m_name = kittest::Title(file);
    auto cell = scene::CTimeLineData::Key();
    cell.m_motion.m_position = position;
    cell.m_motion.m_rotation = rotation;
    row.m_cells.push_back(cell);
    rows_.push_back(std::move(row));
  }

  // The colour drawn where the model point `local` of row `row` lands, and the z part of that
  // face's outward normal `normal` in the world (1: facing the camera and the light head-on).
  Rgb Seen(std::size_t row, scene::Float3 local, scene::Float3 normal, float& facing) {
    const scene::Float4x4 world = engine::GetWorldMatrix(rows_[row], 0);
    const scene::Float3 at = engine::Vec3TransformCoord(local, world);
    const scene::Float3 tip = engine::Vec3TransformCoord(
        {local.x + normal.x, local.y + normal.y, local.z + normal.z}, world);
    facing = tip.z - at.z;
    float x = 0, y = 0;
    EXPECT_TRUE(engine::ProjectToWindow(scene_, at, x, y));
    return Pixel(static_cast<int>(x), static_cast<int>(y));
  }
};

TEST_F(KitRenderTest, BearFacingTheLightIsBrighterThanItsTurnedSide) {
  MakeRenderer(engine::ProgramKind::Player, 400, 300);
  AddCameraRow(scene_, rows_);
  scene_.m_viewCamera = scene::CMotion{};
  scene_.m_viewCamera.m_position = {0, -80, -1000};  // level with the bear's body
  AddKitRow("Kuma.mrba", {0, 0, 0}, {0, 30, 0});
  Draw();
  // Two points of the body's fur: on its front (+z) beside the belly, and on its side on -x
  // below the arm. The 30 degree turn about y shows the front by cos 30, the side by sin 30.
  float front = 0, side = 0;
  const Rgb f = Seen(1, {-36, 60, 32}, {0, 0, 1}, front);
  const Rgb s = Seen(1, {-42, 40, -20}, {-1, 0, 0}, side);
  ASSERT_GT(front, side + 0.2f);
  ASSERT_GT(side, 0.2f);
  // Both are the bear's fur (red over green over blue), not the dark grey behind it.
  for (const Rgb& c : {f, s}) {
    EXPECT_GT(c.r, c.g);
    EXPECT_GT(c.g, c.b);
  }
  // Lit: the face the light meets more squarely is clearly brighter, and it shows most of its
  // colour.
  EXPECT_GT(Sum(f), Sum(s) + 40) << "front " << Sum(f) << ", side " << Sum(s);
  EXPECT_GT(f.r, 130);
}

TEST_F(KitRenderTest, CrateShowsEachVisibleSideByItsAngleToTheLight) {
  MakeRenderer(engine::ProgramKind::Editor, 400, 300);
  AddCameraRow(scene_, rows_);
  rows_[0].m_cells[0].m_motion.m_position = {0, 0, -400};
  AddKitRow("Box.mqo", {0, -45, 0}, {15, 55, 0});
  Draw();
  // Each side shows the texture's middle at its centre: what differs is the light.
  struct Side {
    scene::Float3 centre, normal;
  };
  const Side sides[] = {{{45, 45, 0}, {1, 0, 0}},  {{-45, 45, 0}, {-1, 0, 0}},
                        {{0, 90, 0}, {0, 1, 0}},   {{0, 0, 0}, {0, -1, 0}},
                        {{0, 45, 45}, {0, 0, 1}},  {{0, 45, -45}, {0, 0, -1}}};
  std::vector<std::pair<float, int>> seen;  // (facing, brightness)
  for (const Side& side : sides) {
    float facing = 0;
    const Rgb c = Seen(1, side.centre, side.normal, facing);
    if (facing > 0.1f) seen.emplace_back(facing, Sum(c));
  }
  ASSERT_EQ(seen.size(), 3u);
  std::sort(seen.begin(), seen.end());
  EXPECT_GT(seen[1].second, seen[0].second + 15);
  EXPECT_GT(seen[2].second, seen[1].second + 15);
  EXPECT_GT(seen[0].second, 90);  // the side least in the light is not black
}

class KitBalloonTest : public enginetest::GlTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(KitBalloonTest, ShowsTwentyCharactersInsideItsOutline) {
  MakeRenderer(engine::ProgramKind::Editor, 400, 300);
  AddCameraRow(scene_, rows_);
  scene::CModel model;
  ASSERT_EQ(importer::ReadModelFileResult(
                scene_, platform::FromUtf8(kittest::KitPath(GetParam()).string()), model),
            importer::kLoadOk);
  scene_.m_models.push_back(std::move(model));
  scene::CTimeLine row;
  row.m_name = kittest::Title(GetParam());
  auto cell = scene::CTimeLineData::Key();
  cell.m_words = u"田田田田田田田田田田田田田田田田田田田田";
  row.m_cells.push_back(cell);
  rows_.push_back(std::move(row));
  scene_.m_fontColor = 0x0000FF;  // red words
  Draw();

  // Along the middle row: the rim, the balloon's face, 20 red characters on one line, the face
  // again and the rim.
  const int y = 150;
  int inkLeft = -1, inkRight = -1;
  for (int x = 0; x < 400; ++x) {
    const Rgb c = Pixel(x, y);
    if (c.r > 180 && c.g < 90 && c.b < 90) {
      if (inkLeft < 0) inkLeft = x;
      inkRight = x;
    }
  }
  ASSERT_GE(inkLeft, 0) << "no words drawn";
  float balloonLeft = 0, balloonRight = 0, unused = 0;
  enginetest::ExpectedWindowPoint(-205, 0, 400, 300, balloonLeft, unused);
  enginetest::ExpectedWindowPoint(205, 0, 400, 300, balloonRight, unused);
  // The line is as long as 20 characters of 48 pixels in the 1024-pixel texture the balloon
  // spreads over its width: one line, not wrapped onto a second (whose two lines would leave
  // this row, between them, with little or no ink).
  EXPECT_GT(inkRight - inkLeft, 0.85 * (balloonRight - balloonLeft)) << inkLeft << ".." << inkRight;
  // The balloon's light face shows on both sides of the words, inside its dark rim.
  const auto face = [this, y](int from, int to) {
    int light = 0;
    for (int x = from; x <= to; ++x) light += Sum(Pixel(x, y)) > 600 ? 1 : 0;
    return light;
  };
  EXPECT_GT(face(inkLeft - 12, inkLeft - 1), 0);
  EXPECT_GT(face(inkRight + 1, inkRight + 12), 0);
  // Red ink only: the words are not repeated anywhere else on the balloon.
  int redOutside = 0;
  for (int yy = 0; yy < 300; ++yy) {
    if (std::abs(yy - y) < 20) continue;
    for (int x = 0; x < 400; ++x) {
      const Rgb c = Pixel(x, yy);
      redOutside += c.r > 180 && c.g < 90 && c.b < 90 ? 1 : 0;
    }
  }
  EXPECT_EQ(redOutside, 0);
}

INSTANTIATE_TEST_SUITE_P(Kit, KitBalloonTest,
                         ::testing::Values("FukidashiSpeech.mqo", "FukidashiThought.mqo",
                                           "FukidashiShout.mqo"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::filesystem::path(info.param).stem().string();
                         });

}  // namespace
