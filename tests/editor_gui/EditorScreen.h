#pragma once
// Where the editor's panes are on the screen of a window test.
#include <array>
#include <optional>
#include <vector>

#include "tests/support/XSession.h"

namespace editorgui {

// The top left corner of the timeline grid in a window at geometry, found by its current-frame
// line: a red column four pixels right of the 200-pixel name column, from the grid's top down.
inline std::optional<testsupport::Point> GridOrigin(testsupport::XSession& session,
                                                    const testsupport::WindowGeometry& window) {
  const auto rgb = session.ScreenPixels();
  for (int x = window.x + 200; x < window.x + window.width; ++x) {
    for (int y = window.y; y < window.y + window.height / 2; ++y) {
      int run = 0;
      while (run < 60 && session.Pixel(rgb, {x, y + run}) == std::array<int, 3>{255, 0, 0}) {
        ++run;
      }
      if (run >= 60) return testsupport::Point{x - 204, y};
    }
  }
  return std::nullopt;
}

// Points inside the three white edit boxes of the coordinate pane (the left 200 pixels of the
// window's top panes), from the top down; fewer when the screen does not show them. A box is
// found by the white of its right end, which its left-aligned value never reaches.
inline std::vector<testsupport::Point> CoordinateBoxes(testsupport::XSession& session,
                                                      const testsupport::WindowGeometry& window) {
  const auto rgb = session.ScreenPixels();
  const auto whiteEnd = [&](int y) {
    for (int x = window.x + 150; x <= window.x + 182; ++x) {
      if (session.Pixel(rgb, {x, y}) != std::array<int, 3>{255, 255, 255}) return false;
    }
    return true;
  };
  std::vector<testsupport::Point> boxes;
  int top = -1;
  for (int y = window.y; y < window.y + window.height / 2 && boxes.size() < 3; ++y) {
    const bool inBox = whiteEnd(y);
    if (inBox && top < 0) top = y;
    if (!inBox && top >= 0) {
      if (y - top >= 8) boxes.push_back({window.x + 166, (top + y) / 2});
      top = -1;
    }
  }
  return boxes;
}

// The middle of the grid cell of frame f, row r, with nothing scrolled.
inline testsupport::Point GridCell(testsupport::Point grid, int f, int r) {
  return {grid.x + 200 + 8 * f + 4, grid.y + 20 + 20 * r + 10};
}

}  // namespace editorgui
