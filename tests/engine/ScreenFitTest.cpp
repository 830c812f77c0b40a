// The fit of a story framed at 4:3 to screens of other shapes: what the camera frames at the
// story's aspect is always inside the screen, flat pictures keep their proportions, and at the
// story's own shape nothing changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

#include "engine/math/Matrix.h"
#include "engine/math/ScreenFit.h"

namespace {

using engine::ScreenFit;
using engine::ScreenRect;

constexpr float kFieldOfView = 30.0f;
constexpr double kStoryAspect = 4.0 / 3.0;

struct Shape {
  const char* name;
  int width, height;
  double minimumControl;
};

const Shape kShapes[] = {
    {"the story's own 4:3", 800, 600, 0},
    {"a small 4:3", 320, 240, 0},
    {"16:9", 1920, 1080, 0},
    {"a very wide strip", 2400, 300, 0},
    {"9:19.5, an upright phone", 1170, 2532, 0},
    {"an upright phone with a finger's tap target", 1170, 2532, 132},
    {"1:1", 600, 600, 0},
    {"very narrow", 150, 1200, 0},
    {"a window one pixel narrower than 4:3", 799, 600, 0},
};

// Where a point of the camera's space (x, y at depth 1 in front) appears on the screen.
void ToScreen(const ScreenFit& fit, const scene::Float4x4& projection, double cx, double cy,
              double& sx, double& sy) {
  const scene::Float4 clip = engine::Vec4Transform(
      {static_cast<float>(cx), static_cast<float>(cy), -1.0f, 1.0f}, projection);
  const ScreenRect& d = fit.drawn;
  sx = d.x + (clip.x / clip.w + 1) * 0.5 * d.width;
  sy = d.y + (1 - clip.y / clip.w) * 0.5 * d.height;
}

bool Inside(const ScreenRect& r, const Shape& s, double slack = 1e-3) {
  return r.x >= -slack && r.y >= -slack && r.x + r.width <= s.width + slack &&
         r.y + r.height <= s.height + slack;
}

TEST(ScreenFit, TheFramedViewIsAlwaysWholeAndFlatPicturesKeepTheirProportions) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    const ScreenFit fit = engine::FitScreen(s.width, s.height, s.minimumControl);
    const ScreenRect& d = fit.drawn;
    // The drawn area is whole pixels inside the screen, spanning its width.
    EXPECT_TRUE(Inside(d, s, 0));
    EXPECT_EQ(d.x, std::floor(d.x));
    EXPECT_EQ(d.y, std::floor(d.y));
    EXPECT_EQ(d.width, static_cast<double>(s.width));
    EXPECT_EQ(d.height, std::floor(d.height));
    EXPECT_NEAR(fit.aspect, d.width / d.height, 1e-6);

    // The corners of the frustum the story was framed with lie inside the screen, and the
    // frame spans the screen's width or height (nothing is shrunk more than it must be).
    const scene::Float4x4 projection = engine::MatrixPerspectiveFovRH(
        engine::ToRadians(kFieldOfView), fit.aspect, 1.0f, 100000.0f);
    const double half = std::tan(kFieldOfView * 3.14159265358979 / 360.0);
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (const double cx : {-half * kStoryAspect, half * kStoryAspect}) {
      for (const double cy : {-half, half}) {
        double sx = 0, sy = 0;
        ToScreen(fit, projection, cx, cy, sx, sy);
        EXPECT_GE(sx, -0.01);
        EXPECT_LE(sx, s.width + 0.01);
        EXPECT_GE(sy, -0.01);
        EXPECT_LE(sy, s.height + 0.01);
        left = std::min(left, sx);
        right = std::max(right, sx);
        top = std::min(top, sy);
        bottom = std::max(bottom, sy);
      }
    }
    // (A band rounded to whole pixels may leave up to a pixel.)
    const bool spansWidth = std::abs(left) < 1 && std::abs(right - s.width) < 1;
    const bool spansHeight = std::abs(top) < 1 && std::abs(bottom - s.height) < 1;
    EXPECT_TRUE(spansWidth || spansHeight) << left << " " << right << " " << top << " " << bottom;
    // The framed view is not stretched: its sides keep the story's aspect (up to the band's
    // rounding to whole pixels).
    EXPECT_NEAR((right - left) / (bottom - top), kStoryAspect, 1.0 / (bottom - top));
    // ... and the flat pictures' squares lie where the camera frames the story (within the
    // pixel the band is rounded by).
    EXPECT_NEAR(fit.story.x, left, 1.0);
    EXPECT_NEAR(fit.story.width, right - left, 1.0);
    EXPECT_NEAR(fit.story.y, top, 1.0);
    EXPECT_NEAR(fit.story.height, bottom - top, 1.0);

    // Flat pictures are scaled alike both ways: each square lands on a rectangle of the story's
    // aspect.
    for (const auto& [what, r] : {std::pair{"story", fit.story}, {"cover", fit.cover},
                                  {"back button", fit.backButton}}) {
      SCOPED_TRACE(what);
      EXPECT_NEAR(r.width / r.height, kStoryAspect, 1.0 / fit.story.height);
    }
    // Effects lie whole on the screen; backgrounds and fades cover all that is drawn.
    EXPECT_TRUE(Inside(fit.story, s));
    EXPECT_LE(fit.cover.x, d.x + 1e-9);
    EXPECT_LE(fit.cover.y, d.y + 1e-9);
    EXPECT_GE(fit.cover.x + fit.cover.width, d.x + d.width - 1e-9);
    EXPECT_GE(fit.cover.y + fit.cover.height, d.y + d.height - 1e-9);

    // The back button sits in drawn's bottom-left corner; the region it answers to is a
    // twentieth and a tenth of its square, and at least the tap target.
    const ScreenRect& b = fit.backButton;
    EXPECT_DOUBLE_EQ(b.x, d.x);
    EXPECT_DOUBLE_EQ(b.y + b.height, d.y + d.height);
    EXPECT_NEAR(fit.backRight - d.x, b.width / 20, 1.0);
    EXPECT_NEAR(d.y + d.height - fit.backTop, b.height / 10, 1.0);
    EXPECT_GE(fit.backRight - d.x, std::floor(s.minimumControl));
    EXPECT_GE(d.y + d.height - fit.backTop, s.minimumControl);
    EXPECT_TRUE(Inside({d.x, static_cast<double>(fit.backTop), fit.backRight - d.x,
                        d.y + d.height - fit.backTop},
                       s));
  }
}

TEST(ScreenFit, TheStorysOwnShapeIsDrawnExactlyAsBefore) {
  const scene::Float4x4 overlay = engine::MatrixOrthoOffCenterRH(-50, 50, -50, 50, -1, 1);
  for (const auto& [w, h] : {std::pair{800, 600}, {640, 480}, {320, 240}, {160, 120}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const ScreenFit fit = engine::FitScreen(w, h);
    EXPECT_EQ(fit.aspect, static_cast<float>(w) / static_cast<float>(h));
    EXPECT_EQ(fit.drawn.x, 0);
    EXPECT_EQ(fit.drawn.y, 0);
    for (const ScreenRect& square : {fit.story, fit.cover, fit.backButton}) {
      const scene::Float4x4 m = engine::OverlayProjectionOnto(fit, square);
      EXPECT_EQ(std::memcmp(m.m.data(), overlay.m.data(), sizeof(float) * 16), 0);
    }
    // The back button's region as it always was: x < w / 20, y >= h * 9 / 10.
    EXPECT_EQ(fit.backRight, w / 20);
    EXPECT_EQ(fit.backTop, h * 9 / 10);
  }
}

TEST(ScreenFit, AnOverlayProjectionPutsTheSquareOnItsRectangle) {
  const ScreenFit fit = engine::FitScreen(1600, 600);
  for (const ScreenRect& r : {fit.story, fit.cover, fit.backButton}) {
    const scene::Float4x4 m = engine::OverlayProjectionOnto(fit, r);
    for (const auto& [ux, uy, px, py] :
         {std::tuple{-50.0f, 50.0f, r.x, r.y}, {50.0f, -50.0f, r.x + r.width, r.y + r.height}}) {
      const scene::Float4 clip = engine::Vec4Transform({ux, uy, 0, 1}, m);
      const double sx = fit.drawn.x + (clip.x + 1) * 0.5 * fit.drawn.width;
      const double sy = fit.drawn.y + (1 - clip.y) * 0.5 * fit.drawn.height;
      EXPECT_NEAR(sx, px, 0.01);
      EXPECT_NEAR(sy, py, 0.01);
    }
  }
}

}  // namespace
