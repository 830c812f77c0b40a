// Loading columns on two threads while they are read gives the bytes of the one-threaded
// conversion, whatever the step and the read sizes, and a read that fails stops the loading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "scene/ColumnLoading.h"
#include "scene/PixelColumns.h"

namespace {

struct Shape {
  std::size_t width, height, channels, step;
};

// Column-major bytes of an image whose every byte differs from its neighbours.
std::vector<std::uint8_t> StoredColumns(const Shape& s) {
  std::vector<std::uint8_t> columns(s.width * s.height * s.channels);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    columns[i] = static_cast<std::uint8_t>(i * 167 + i / 253);
  }
  return columns;
}

std::vector<std::uint8_t> OneThreaded(const Shape& s, const std::vector<std::uint8_t>& columns) {
  std::vector<std::uint8_t> rows(columns.size());
  scene::ColumnsToRows(columns.data(), rows.data(), s.width, s.height, s.channels, 0, s.width);
  return rows;
}

// Heights below, on and across the row bands; steps of one column, several, and more than the
// image; widths that leave a short last step; 3- and 4-byte pixels.
const Shape kShapes[] = {
    {1, 1, 4, 1},     {7, 255, 4, 2},   {64, 256, 4, 16}, {65, 257, 4, 16},  {33, 1030, 3, 5},
    {300, 600, 4, 64}, {5, 513, 1, 9},  {129, 64, 4, 1000}, {40, 2050, 4, 3},
};

TEST(ColumnLoading, GivesTheBytesOfTheOneThreadedConversion) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << "x" << s.channels << " step "
                                    << s.step);
    const auto columns = StoredColumns(s);
    std::size_t at = 0;
    std::vector<std::size_t> sizes;
    std::vector<std::uint8_t> rows(columns.size(), 0);
    scene::LoadColumnsToRows(
        [&](std::uint8_t* to, std::size_t size) {
          ASSERT_LE(at + size, columns.size());
          std::memcpy(to, columns.data() + at, size);
          at += size;
          sizes.push_back(size);
        },
        rows.data(), s.width, s.height, s.channels, s.step);
    EXPECT_EQ(at, columns.size());
    EXPECT_EQ(rows, OneThreaded(s, columns));
    // Whole columns per read, step columns at most.
    const std::size_t column = s.height * s.channels;
    for (std::size_t size : sizes) {
      EXPECT_EQ(size % column, 0u);
      EXPECT_LE(size, std::min(s.step, s.width) * column);
    }
  }
}

TEST(ColumnLoading, AFailedReadStopsTheLoadingAndPassesOn) {
  const Shape s{200, 700, 4, 8};
  const auto columns = StoredColumns(s);
  for (int failAt : {0, 1, 2, 5, 24}) {
    SCOPED_TRACE(failAt);
    int reads = 0;
    std::size_t at = 0;
    std::vector<std::uint8_t> rows(columns.size(), 0);
    EXPECT_THROW(scene::LoadColumnsToRows(
                     [&](std::uint8_t* to, std::size_t size) {
                       if (reads++ == failAt) throw std::runtime_error("file ends early");
                       std::memcpy(to, columns.data() + at, size);
                       at += size;
                     },
                     rows.data(), s.width, s.height, s.channels, s.step),
                 std::runtime_error);
    EXPECT_EQ(reads, failAt + 1);
  }
}

}  // namespace
