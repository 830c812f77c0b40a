// Balloon words in the text texture: size by the cell's scale, centring, and the balloon drawn
// with them.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/CRenderer.h"
#include "import/DrawLists.h"
#include "import/Normals.h"
#include "scene/RowRoles.h"
#include "tests/engine/EngineFixtures.h"

namespace {

using enginetest::AddCameraRow;
using enginetest::AddFlatMaterial;
using enginetest::AddModelRow;
using enginetest::Near;
using enginetest::QuadModel;
using enginetest::Rgb;

// The rows and columns holding ink (pixels darker than mid grey) in the 1024 x 1024 text image.
struct Ink {
  int top = 1024, bottom = -1, left = 1024, right = -1;
  int Height() const { return bottom < top ? 0 : bottom - top + 1; }
};

class BalloonTextTest : public enginetest::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    MakeRenderer(engine::ProgramKind::Editor);
    AddCameraRow(scene_, rows_);
    balloonMaterial_ = AddFlatMaterial(scene_, {255, 255, 255}, std::u16string(scene::kBalloonMaterial));
    AddModelRow(scene_, rows_, QuadModel(0, 0, 0, 200, balloonMaterial_), u"Fukidashi");
    rows_[1].m_cells[0].m_words = u"田田田";
    scene_.m_fontColor = 0;  // black words
  }

  Ink Measure() const {
    Ink ink;
    const std::uint8_t* pixels = renderer_->TextPixels();
    const std::size_t pitch = renderer_->TextRowPitch();
    for (int y = 0; y < 1024; ++y) {
      for (int x = 0; x < 1024; ++x) {
        const std::uint8_t* p = pixels + y * pitch + x * 4;
        if (p[0] + p[1] + p[2] < 3 * 128) {
          ink.top = std::min(ink.top, y);
          ink.bottom = std::max(ink.bottom, y);
          ink.left = std::min(ink.left, x);
          ink.right = std::max(ink.right, x);
        }
      }
    }
    return ink;
  }

  std::int32_t balloonMaterial_ = 0;
};

TEST_F(BalloonTextTest, GlyphsAreFontSizeOverScaleXHighAndCentred) {
  const scene::Float4 white{1, 1, 1, 1};
  ASSERT_EQ(renderer_->RenderD2DContentIntoSurface(1, white), gpu::kOk);
  const Ink whole = Measure();
  // A 48-pixel font draws this ideograph about 40 pixels high.
  EXPECT_GE(whole.Height(), 34);
  EXPECT_LE(whole.Height(), 50);
  // Centred both ways.
  EXPECT_NEAR((whole.top + whole.bottom) / 2.0, 512, 12);
  EXPECT_NEAR((whole.left + whole.right) / 2.0, 512, 12);

  rows_[1].m_cells[0].m_motion.m_scale.x = 2;
  ASSERT_EQ(renderer_->RenderD2DContentIntoSurface(1, white), gpu::kOk);
  const Ink half = Measure();
  EXPECT_NEAR(half.Height() * 2.0, whole.Height(), 4.0);
  EXPECT_NEAR((half.right - half.left) * 2.0, whole.right - whole.left, 6.0);

  // The font size setting scales the same way: 96 pixels at scale 1 doubles the glyphs.
  rows_[1].m_cells[0].m_motion.m_scale.x = 1;
  scene_.m_fontSize = 96;
  ASSERT_EQ(renderer_->RenderD2DContentIntoSurface(1, white), gpu::kOk);
  EXPECT_NEAR(Measure().Height(), whole.Height() * 2.0, 6.0);
}

TEST_F(BalloonTextTest, ZeroScaleKeepsNinetySixDpiAndNoRowDrawsNoWords) {
  const scene::Float4 white{1, 1, 1, 1};
  ASSERT_EQ(renderer_->RenderD2DContentIntoSurface(1, white), gpu::kOk);
  const int normal = Measure().Height();
  rows_[1].m_cells[0].m_motion.m_scale.x = 0;
  ASSERT_EQ(renderer_->RenderD2DContentIntoSurface(1, white), gpu::kOk);
  EXPECT_EQ(Measure().Height(), normal);

  // Row -1: the whole texture is the material colour, without words.
  ASSERT_EQ(renderer_->RenderD2DContentIntoSurface(-1, {0.5f, 0.25f, 1.0f, 1}), gpu::kOk);
  const std::uint8_t* p = renderer_->TextPixels();
  const std::size_t pitch = renderer_->TextRowPitch();
  for (const int at : {0, 512, 1023}) {
    const std::uint8_t* q = p + at * pitch + at * 4;
    EXPECT_NEAR(q[2], 128, 1);
    EXPECT_NEAR(q[1], 64, 1);
    EXPECT_NEAR(q[0], 255, 1);
  }
}

TEST_F(BalloonTextTest, HugeCellScalesDrawAndLeaveTheSurfaceUsable) {
  const scene::Float4 white{1, 1, 1, 1};
  ASSERT_EQ(renderer_->RenderD2DContentIntoSurface(1, white), gpu::kOk);
  const int normal = Measure().Height();
  // Scales a document or package may carry: the text shrinks to nothing, the wrap width grows
  // past what Pango's units hold.
  for (const float scale : {1e4f, 1e7f, 1e20f, 3e38f}) {
    rows_[1].m_cells[0].m_motion.m_scale.x = scale;
    EXPECT_EQ(renderer_->RenderD2DContentIntoSurface(1, white), gpu::kOk) << scale;
  }
  rows_[1].m_cells[0].m_motion.m_scale.x = 1;
  ASSERT_EQ(renderer_->RenderD2DContentIntoSurface(1, white), gpu::kOk);
  EXPECT_EQ(Measure().Height(), normal);
}

TEST_F(BalloonTextTest, NewWordsAndColoursAreDrawnAgain) {
  const scene::Float4 white{1, 1, 1, 1};
  ASSERT_EQ(renderer_->RenderD2DContentIntoSurface(1, white), gpu::kOk);
  const Ink three = Measure();
  rows_[1].m_cells[0].m_words = u"田";
  ASSERT_EQ(renderer_->RenderD2DContentIntoSurface(1, white), gpu::kOk);
  const Ink one = Measure();
  EXPECT_LT(one.right - one.left, (three.right - three.left) / 2);
  // A new font colour: the words turn red (no longer dark in every channel).
  scene_.m_fontColor = 0x0000FF;
  ASSERT_EQ(renderer_->RenderD2DContentIntoSurface(1, white), gpu::kOk);
  int red = 0;
  for (int y = 0; y < 1024; ++y) {
    const std::uint8_t* row = renderer_->TextPixels() + y * renderer_->TextRowPitch();
    for (int x = 0; x < 1024; ++x) {
      if (row[x * 4 + 2] > 200 && row[x * 4 + 1] < 80 && row[x * 4] < 80) ++red;
    }
  }
  EXPECT_GT(red, 100);
  // A new background colour.
  ASSERT_EQ(renderer_->RenderD2DContentIntoSurface(1, {0, 0, 1, 1}), gpu::kOk);
  EXPECT_EQ(renderer_->TextPixels()[0], 255);
  EXPECT_EQ(renderer_->TextPixels()[2], 0);
}

TEST_F(BalloonTextTest, BalloonShowsItsWordsOnScreen) {
  rows_[1].m_cells[0].m_words = u"■";
  scene_.m_fontSize = 400;  // a 400-pixel square in the middle of the texture
  Draw();
  // The balloon is white (diffuse (1, 1, 1, 1) times the white texture) around a dark square.
  int dark = 0, white = 0;
  for (int y = 40; y < 110; ++y) {
    for (int x = 60; x < 140; ++x) {
      const Rgb c = Pixel(x, y);
      if (c.r + c.g + c.b < 100) ++dark;
      if (c.r + c.g + c.b > 700) ++white;
    }
  }
  EXPECT_GT(dark, 200);
  EXPECT_GT(white, 200);
}

// Balloons with words of their own, more of them than text textures are kept: each shows its own
// words on every frame, whether its image is drawn anew or found in a text texture.
TEST_F(BalloonTextTest, EveryBalloonKeepsItsWordsFromFrameToFrame) {
  scene_.m_fontSize = 100;
  // Six balloons in a row across the window, each with one more square than the one before.
  rows_[1].m_cells[0].m_motion.m_position = {-250, 0, 0};
  rows_[1].m_cells[0].m_words = u"■";
  for (int b = 1; b < 6; ++b) {
    AddModelRow(scene_, rows_, QuadModel(0, 0, 0, 40, balloonMaterial_), u"Fukidashi",
                {-250.0f + 100.0f * b, 0, 0});
    rows_.back().m_cells[0].m_words = std::u16string(static_cast<std::size_t>(b + 1), u'■');
  }
  scene_.m_models[1] = QuadModel(0, 0, 0, 40, balloonMaterial_);
  scene_.m_models[1].m_drawGroups.clear();
  rows_[1].m_cells[0].m_motion.m_scale = {1, 1, 1};
  importer::ComputeNormals(scene_.m_models[1]);
  ASSERT_FALSE(gpu::Failed(importer::BuildDrawLists(scene_.m_models[1], scene_.m_device.get())));

  Draw();
  const std::vector<std::uint8_t> first = pixels_;
  // The last balloon drawn had six squares; its image is the one the renderer reports.
  const Ink six = Measure();
  for (int again = 0; again < 3; ++again) {
    Draw();
    EXPECT_TRUE(pixels_ == first) << "draw " << again;
  }
  EXPECT_EQ(Measure().left, six.left);
  // Only the first three balloons: their images are found, and the report follows the last.
  for (std::size_t r = 4; r < rows_.size(); ++r) rows_[r].m_cells[0].m_kind = scene::kEmptyCell;
  Draw();
  const Ink three = Measure();
  EXPECT_GT(three.left, six.left + 100);
  EXPECT_NEAR(three.right - three.left, (six.right - six.left) / 2.0, 40);
  // Drawn again, every image is found in a text texture: the frame stays the same.
  const std::vector<std::uint8_t> threeBalloons = pixels_;
  Draw();
  EXPECT_TRUE(pixels_ == threeBalloons);
  EXPECT_EQ(Measure().left, three.left);
}

}  // namespace
