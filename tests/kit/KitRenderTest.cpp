// Kit models drawn through the real renderer: solids are lit by the light that shines along the
// view (a face turned to the camera is brighter than one turned away, and both show their
// colour), and each balloon shows three lines of 20 characters inside its outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/camera/Picking.h"
#include "engine/math/Matrix.h"
#include "engine/math/RowMatrices.h"
#include "import/LoaderMQO.h"
#include "import/ModelRead.h"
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
    ASSERT_TRUE(
        importer::ReadModel(scene_, platform::FromUtf8(kittest::KitPath(file).string()), model)
            .ok())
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

class KitBalloonTest : public enginetest::GlTest,
                       public ::testing::WithParamInterface<const char*> {
 protected:
  static bool Red(Rgb c) { return c.r > 180 && c.g < 90 && c.b < 90; }
};

TEST_P(KitBalloonTest, ShowsThreeLinesOfTwentyCharactersInsideItsOutline) {
  MakeRenderer(engine::ProgramKind::Editor, 400, 300);
  scene_.m_backColor = 0;  // black around the balloon, unlike its light face
  AddCameraRow(scene_, rows_);
  scene::CModel model;
  ASSERT_TRUE(importer::ReadModel(
                  scene_, platform::FromUtf8(kittest::KitPath(GetParam()).string()), model)
                  .ok());
  scene_.m_models.push_back(std::move(model));
  scene::CTimeLine row;
  row.m_name = kittest::Title(GetParam());
  auto cell = scene::CTimeLineData::Key();
  const std::u16string line(20, u'田');
  cell.m_words = line + u"\r\n" + line + u"\r\n" + line;
  row.m_cells.push_back(cell);
  rows_.push_back(std::move(row));
  scene_.m_fontColor = 0x0000FF;  // red words
  Draw();

  // How wide a line is in the 1024-pixel text image, and so on screen: the balloon spreads the
  // image's width over 420 units.
  int imageLeft = 1024, imageRight = -1;
  for (int y = 0; y < 1024; ++y) {
    const std::uint8_t* p = renderer_->TextPixels() + y * renderer_->TextRowPitch();
    for (int x = 0; x < 1024; ++x) {
      if (p[x * 4 + 2] > 180 && p[x * 4 + 1] < 90 && p[x * 4] < 90) {
        imageLeft = std::min(imageLeft, x);
        imageRight = std::max(imageRight, x);
      }
    }
  }
  // 20 characters of the 48-pixel font, on one line each.
  ASSERT_GT(imageRight - imageLeft, 900);
  float unused = 0, left = 0, right = 0;
  enginetest::ExpectedWindowPoint((imageLeft - 512) * 420.0f / 1024, 0, 400, 300, left, unused);
  enginetest::ExpectedWindowPoint((imageRight - 512) * 420.0f / 1024, 0, 400, 300, right, unused);

  // The rows with words on screen, in bands: one band per line.
  std::vector<std::pair<int, int>> bands;
  for (int y = 0; y < 300; ++y) {
    bool ink = false;
    for (int x = 0; x < 400 && !ink; ++x) ink = Red(Pixel(x, y));
    if (!ink) continue;
    if (bands.empty() || bands.back().second != y - 1) bands.emplace_back(y, y);
    bands.back().second = y;
  }
  ASSERT_EQ(bands.size(), 3u);
  for (const auto& [top, bottom] : bands) {
    const int y = (top + bottom) / 2;
    int inkLeft = 400, inkRight = -1;
    for (int x = 0; x < 400; ++x) {
      if (!Red(Pixel(x, y))) continue;
      inkLeft = std::min(inkLeft, x);
      inkRight = std::max(inkRight, x);
    }
    // The whole line, at its size: neither cut by the outline nor squeezed.
    EXPECT_NEAR(inkLeft, left, 3) << "row " << y;
    EXPECT_NEAR(inkRight, right, 3) << "row " << y;
    // The balloon's light face shows between the words and the rim on both sides.
    int faceLeft = inkLeft, faceRight = inkRight;
    while (faceLeft > 0 && (Red(Pixel(faceLeft - 1, y)) || Sum(Pixel(faceLeft - 1, y)) > 600)) {
      --faceLeft;
    }
    while (faceRight < 399 &&
           (Red(Pixel(faceRight + 1, y)) || Sum(Pixel(faceRight + 1, y)) > 600)) {
      ++faceRight;
    }
    EXPECT_GE(inkLeft - faceLeft, 2) << "row " << y;
    EXPECT_GE(faceRight - inkRight, 2) << "row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Kit, KitBalloonTest,
                         ::testing::Values("FukidashiSpeech.mqo", "FukidashiThought.mqo",
                                           "FukidashiShout.mqo"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::filesystem::path(info.param).stem().string();
                         });

}  // namespace
