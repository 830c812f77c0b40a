#pragma once
// How a story fits a screen of any shape.
//
// Every story is framed at one aspect, 4:3: the player's first window and the page's canvas. On a
// screen of that shape the player draws exactly as it always has. On a wider screen the camera
// keeps its height and shows more at the sides. On a narrower one (an upright phone, a tall
// window) the story keeps its width and is drawn in a band of the story's aspect across the
// middle of the screen, with the story's back colour above and below: what the author framed is
// shown whole, and nothing the author never saw (the underside of a stage, a model waiting out of
// the picture, a background blown up three times) is added.
//
// The flat pictures drawn in the 100 x 100 overlay square keep the proportions they have at the
// story's own aspect, whatever the screen:
//   - backgrounds and fades cover the whole drawn area, cropped where the screen is wider than
//     the story (a fade darkens everything; a sky never becomes an oval);
//   - effects lie on what the camera frames at the story's aspect;
//   - the back button stays at the drawn area's bottom-left corner, scaled like the story, and at
//     least as large as the screen's smallest tap target asks.
// The page's library (TimeLine.js) follows the same rule with the same numbers.
#include "scene/Types.h"

namespace engine {

// The aspect every story is framed at.
inline constexpr int kStoryAspectWidth = 4;
inline constexpr int kStoryAspectHeight = 3;

// A rectangle in pixels from the top left of the screen.
struct ScreenRect {
  double x = 0, y = 0, width = 0, height = 0;
};

struct ScreenFit {
  // Where the story is drawn (the viewport): whole pixels. The whole screen when it is at least
  // as wide as the story, else a band of the screen's width at the story's aspect, centred.
  ScreenRect drawn;
  // What the camera frames at the story's aspect: `drawn` on a narrow screen, its middle at full
  // height on a wider one.
  ScreenRect story;
  // Where the overlay square lands for backgrounds and fades: at the story's aspect, covering
  // `drawn`.
  ScreenRect cover;
  // Where the overlay square lands for the back button: the story's scale times controlScale,
  // its bottom-left corner on drawn's.
  ScreenRect backButton;
  // How much larger than the story's scale the back button is drawn (at least 1).
  double controlScale = 1;
  // A press at (x, y) goes back when x < backRight and y >= backTop: the button's twentieth of
  // the width and tenth of the height, from the bottom-left corner.
  int backRight = 0;
  int backTop = 0;
  // The perspective's aspect: drawn's width over its height.
  float aspect = 1;
};

// The fit of a story to a screen of width x height pixels. minimumControl is the smallest tap
// target in pixels (0 for a mouse): the back button and its region grow to at least that size.
ScreenFit FitScreen(int width, int height, double minimumControl = 0);

// The orthographic projection over fit.drawn that puts the overlay square (-50 to 50 both ways,
// y up) on `square`. With `square` equal to drawn it is exactly the overlay projection
// OrthoOffCenterRH(-50, 50, -50, 50, -1, 1).
scene::Float4x4 OverlayProjectionOnto(const ScreenFit& fit, const ScreenRect& square);

}  // namespace engine
