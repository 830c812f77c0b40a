// Pixel order conversion: column-major file order against row-major memory, taken a few columns
// at a time as the archive does, against a plain per-pixel reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "scene/PixelColumns.h"

namespace {

struct Shape {
  std::size_t width, height, channels, step;
};

std::vector<std::uint8_t> Image(const Shape& s) {
  std::vector<std::uint8_t> rows(s.width * s.height * s.channels);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>(i * 131 + i / 251);
  return rows;
}

// Sizes off and on the tile and register-block edges, every channel count, and column steps of
// one, several and all columns.
const Shape kShapes[] = {
    {1, 1, 4, 1},    {5, 3, 4, 2},    {64, 64, 4, 64}, {67, 130, 4, 5}, {130, 67, 4, 64},
    {128, 256, 4, 7}, {3, 7, 3, 1},   {130, 5, 1, 9},  {9, 66, 2, 4},   {33, 17, 5, 33},
};

TEST(PixelColumns, RoundTripMatchesPerPixelOrder) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << "x" << s.channels << " step "
                                    << s.step);
    const auto rows = Image(s);
    std::vector<std::uint8_t> expected(rows.size());
    for (std::size_t x = 0; x < s.width; ++x) {
      for (std::size_t y = 0; y < s.height; ++y) {
        for (std::size_t c = 0; c < s.channels; ++c) {
          expected[(x * s.height + y) * s.channels + c] = rows[(y * s.width + x) * s.channels + c];
        }
      }
    }
    const std::size_t column = s.height * s.channels;
    std::vector<std::uint8_t> columns(rows.size());
    for (std::size_t x0 = 0; x0 < s.width; x0 += s.step) {
      const std::size_t x1 = std::min(s.width, x0 + s.step);
      scene::RowsToColumns(rows.data(), columns.data() + x0 * column, s.width, s.height,
                           s.channels, x0, x1);
    }
    EXPECT_EQ(columns, expected);
    std::vector<std::uint8_t> back(rows.size(), 0);
    for (std::size_t x0 = 0; x0 < s.width; x0 += s.step) {
      const std::size_t x1 = std::min(s.width, x0 + s.step);
      scene::ColumnsToRows(columns.data() + x0 * column, back.data(), s.width, s.height,
                           s.channels, x0, x1);
    }
    EXPECT_EQ(back, rows);
  }
}

}  // namespace
