/*
 * Checks that IndexVertices folds an array of fixed-stride vertices into a list of distinct
 * vertices plus one index per input vertex, where two vertices count as equal only when their raw
 * bytes are equal. Each test builds a V3 array and passes its pointer, count and stride to
 * IndexVertices. It then checks indexed.indices, and reads the distinct vertex bytes back through
 * the Distinct helper to compare them with the input. The last test passes a null array, a zero
 * count and a zero stride, and expects each call to fail with no output left behind.
 */
#include "gpu/VertexIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Three floats a vertex: a 12-byte stride, so the hash reads a word and a tail.
struct V3 {
  float x, y, z;
};

// Copies the packed distinct vertices into V3 values. vertices.size() is used as a byte count
// here, so it must not exceed Distinct() * sizeof(V3), or the copy would overrun out.
std::vector<V3> Distinct(const gpu::IndexedVertices& indexed) {
  std::vector<V3> out(indexed.Distinct());
  std::memcpy(out.data(), indexed.vertices.data(), indexed.vertices.size());
  return out;
}

TEST(IndexVertices, KeepsEachDistinctVertexOnceInOrderOfFirstAppearance) {
  const std::vector<V3> array = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}, {0, 1, 0},
                                 {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  gpu::IndexedVertices indexed;
  ASSERT_TRUE(gpu::IndexVertices(array.data(), array.size(), sizeof(V3), indexed));
  // Each duplicate reuses the index of its first occurrence. {1,1,0} at positions 2 and 3 both map
  // to 2, {0,1,0} is first seen at position 4 and gets 3, and the later repeats of {0,0,0} and
  // {1,0,0} go back to 0 and 1.
  EXPECT_EQ(indexed.indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 0, 1, 3}));
  ASSERT_EQ(indexed.Distinct(), 4u);
  // Reading the distinct vertices through the indices gives the array back, bit for bit.
  const auto distinct = Distinct(indexed);
  for (std::size_t i = 0; i < array.size(); ++i) {
    EXPECT_EQ(std::memcmp(&distinct[indexed.indices[i]], &array[i], sizeof(V3)), 0) << i;
  }
}

TEST(IndexVertices, VerticesAreEqualOnlyWhenEveryBitIs) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  float otherNan = nan;
  std::uint32_t bits;
  std::memcpy(&bits, &otherNan, 4);
  // Setting the lowest mantissa bit keeps the value a quiet NaN but changes its bit pattern, so it
  // must not be folded into nan.
  bits |= 1;  // another payload
  std::memcpy(&otherNan, &bits, 4);
  const std::vector<V3> array = {{0, 0, 0}, {-0.0f, 0, 0}, {nan, 1, 1}, {nan, 1, 1},
                                 {otherNan, 1, 1}, {0, 0, 0}};
  gpu::IndexedVertices indexed;
  ASSERT_TRUE(gpu::IndexVertices(array.data(), array.size(), sizeof(V3), indexed));
  // 0 and -0.0f compare equal as floats yet get separate indices. The two identical NaNs share
  // index 2 even though NaN != NaN, and the NaN with the altered payload gets 3.
  EXPECT_EQ(indexed.indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 0}));
}

TEST(IndexVertices, ManyVerticesAndCollisions) {
  // A grid's corners repeated as triangle lists repeat them: every value must map back.
  std::vector<V3> array;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      // k runs 0, 1, 0, so each cell pushes (x,y), (x+1,y) and (x,y). Since x+1 reaches 200, each
      // row has 201 distinct columns, which gives 201*200 distinct corners.
      for (int k : {0, 1, 0}) array.push_back({static_cast<float>(x + k), static_cast<float>(y), 0});
    }
  }
  gpu::IndexedVertices indexed;
  ASSERT_TRUE(gpu::IndexVertices(array.data(), array.size(), sizeof(V3), indexed));
  EXPECT_EQ(indexed.Distinct(), 201u * 200u);
  const auto distinct = Distinct(indexed);
  for (std::size_t i = 0; i < array.size(); ++i) {
    ASSERT_EQ(std::memcmp(&distinct[indexed.indices[i]], &array[i], sizeof(V3)), 0) << i;
  }
}

TEST(IndexVertices, RefusesWhatCannotBeIndexed) {
  const V3 one{1, 2, 3};
  gpu::IndexedVertices indexed;
  indexed.indices = {7};
  // A null array fails and also clears the indices that were set to {7} beforehand.
  EXPECT_FALSE(gpu::IndexVertices(nullptr, 1, sizeof(V3), indexed));
  EXPECT_TRUE(indexed.indices.empty());
  EXPECT_FALSE(gpu::IndexVertices(&one, 0, sizeof(V3), indexed));
  EXPECT_FALSE(gpu::IndexVertices(&one, 1, 0, indexed));
  EXPECT_EQ(indexed.Distinct(), 0u);
}

}  // namespace
