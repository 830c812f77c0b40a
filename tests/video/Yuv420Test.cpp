// The pictures' conversion to YUV 4:2:0: colours as BT.601 limited range gives them, chroma as
// the mean of each 2 x 2 block, and the planes in their places.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "video/Yuv420.h"

namespace {

struct Colour {
  const char* name;
  std::array<std::uint8_t, 3> bgr;
  std::array<int, 3> yuv;
};

// A picture of one colour gives that colour's Y, U and V everywhere.
TEST(Yuv420, PlainColoursTakeTheirLimitedRangeValues) {
  const Colour colours[] = {
      {"black", {0, 0, 0}, {16, 128, 128}},
      {"white", {255, 255, 255}, {235, 128, 128}},
      {"red", {0, 0, 255}, {82, 90, 240}},
      {"green", {0, 255, 0}, {145, 54, 34}},
      {"blue", {255, 0, 0}, {41, 240, 110}},
      {"grey", {128, 128, 128}, {126, 128, 128}},
  };
  for (const Colour& c : colours) {
    SCOPED_TRACE(c.name);
    const int w = 6, h = 4;
    std::vector<std::uint8_t> bgra;
    for (int i = 0; i < w * h; ++i) bgra.insert(bgra.end(), {c.bgr[0], c.bgr[1], c.bgr[2], 7});
    std::vector<std::uint8_t> yuv(video::Yuv420Size(w, h), 0);
    video::BgraToYuv420(bgra.data(), w, h, yuv.data());
    for (int i = 0; i < w * h; ++i) EXPECT_NEAR(yuv[i], c.yuv[0], 1) << "luma " << i;
    for (int i = 0; i < w * h / 4; ++i) {
      EXPECT_NEAR(yuv[w * h + i], c.yuv[1], 1) << "u " << i;
      EXPECT_NEAR(yuv[w * h * 5 / 4 + i], c.yuv[2], 1) << "v " << i;
    }
  }
}

// Each chroma sample is its own block's mean; luma keeps every pixel, rows top first.
TEST(Yuv420, ChromaIsTheMeanOfItsBlockAndLumaKeepsEveryPixel) {
  const int w = 4, h = 2;
  std::vector<std::uint8_t> bgra(w * h * 4, 0);
  // The left block: one white pixel of four (the others black); the right block: all blue.
  bgra[0] = bgra[1] = bgra[2] = 255;
  for (int y = 0; y < h; ++y) {
    for (int x = 2; x < 4; ++x) bgra[(y * w + x) * 4] = 255;
  }
  std::vector<std::uint8_t> yuv(video::Yuv420Size(w, h), 0);
  video::BgraToYuv420(bgra.data(), w, h, yuv.data());
  EXPECT_EQ(yuv[0], 235);  // the white pixel
  EXPECT_EQ(yuv[1], 16);
  EXPECT_EQ(yuv[4], 16);  // below it, on the second row
  EXPECT_NEAR(yuv[2], 41, 1);
  EXPECT_NEAR(yuv[7], 41, 1);
  // A quarter white is grey 64 for chroma: no colour.
  EXPECT_EQ(yuv[8], 128);
  EXPECT_EQ(yuv[10], 128);
  EXPECT_NEAR(yuv[9], 240, 1);   // blue's U
  EXPECT_NEAR(yuv[11], 110, 1);  // blue's V
}

}  // namespace
