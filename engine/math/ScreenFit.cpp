#include "engine/math/ScreenFit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/math/Matrix.h"

namespace engine {

ScreenFit FitScreen(int width, int height, double minimumControl) {
  const int w = std::max(width, 1), h = std::max(height, 1);
  const double aw = kStoryAspectWidth, ah = kStoryAspectHeight;
  ScreenFit fit;
  // Compared in whole numbers, so that a screen of the story's own shape takes the first branch
  // and is drawn exactly as before.
  const bool narrow = std::int64_t{w} * kStoryAspectHeight < std::int64_t{h} * kStoryAspectWidth;
  if (narrow) {
    // Rounded down, so that the band is never narrower than the story: the framed width fits.
    const int band = std::clamp(static_cast<int>(std::floor(w * ah / aw)), 1, h);
    fit.drawn = {0, static_cast<double>((h - band) / 2), static_cast<double>(w),
                 static_cast<double>(band)};
    fit.story = fit.drawn;
    fit.cover = fit.drawn;
  } else {
    fit.drawn = {0, 0, static_cast<double>(w), static_cast<double>(h)};
    const double storyWidth = h * aw / ah;
    fit.story = {(w - storyWidth) / 2, 0, storyWidth, static_cast<double>(h)};
    const double coverHeight = w * ah / aw;
    fit.cover = {0, (h - coverHeight) / 2, static_cast<double>(w), coverHeight};
    if (std::int64_t{w} * kStoryAspectHeight == std::int64_t{h} * kStoryAspectWidth) {
      fit.story = fit.drawn;
      fit.cover = fit.drawn;
    }
  }
  const ScreenRect& d = fit.drawn;
  const ScreenRect& s = fit.story;
  // The region the button answers to is a twentieth of the story's width and a tenth of its
  // height; a tap target smaller than minimumControl either way is scaled up as a whole.
  const double regionWidth = s.width / 20, regionHeight = s.height / 10;
  if (minimumControl > 0 && regionWidth > 0 && regionHeight > 0) {
    fit.controlScale =
        std::max({1.0, minimumControl / regionWidth, minimumControl / regionHeight});
  }
  const double k = fit.controlScale;
  fit.backButton = {d.x, d.y + d.height - s.height * k, s.width * k, s.height * k};
  fit.backRight = static_cast<int>(d.x) + static_cast<int>(std::floor(k * regionWidth));
  fit.backTop = static_cast<int>(d.y + d.height) - static_cast<int>(std::ceil(k * regionHeight));
  fit.aspect = static_cast<float>(d.width) / static_cast<float>(d.height);
  return fit;
}

scene::Float4x4 OverlayProjectionOnto(const ScreenFit& fit, const ScreenRect& square) {
  const ScreenRect& d = fit.drawn;
  const double left = -50 - (square.x - d.x) * 100 / square.width;
  const double right = left + d.width * 100 / square.width;
  const double top = 50 + (square.y - d.y) * 100 / square.height;
  const double bottom = top - d.height * 100 / square.height;
  return MatrixOrthoOffCenterRH(static_cast<float>(left), static_cast<float>(right),
                                static_cast<float>(bottom), static_cast<float>(top), -1, 1);
}

}  // namespace engine
