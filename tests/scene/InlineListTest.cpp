// The inline list behind face indices, UVs and corners: what fits stays inside, what does not
// spills to the heap, and either way it behaves as the vector it replaces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/CFace.h"
#include "scene/InlineList.h"

namespace {

using scene::InlineList;

// Counts live objects, so that every constructed element is destroyed exactly once.
struct Counted {
  static inline int live = 0;
  std::string text;
  Counted(std::string t = "") : text(std::move(t)) { ++live; }
  Counted(const Counted& o) : text(o.text) { ++live; }
  Counted(Counted&& o) noexcept : text(std::move(o.text)) { ++live; }
  Counted& operator=(const Counted&) = default;
  ~Counted() { --live; }
  bool operator==(const Counted& o) const { return text == o.text; }
};

TEST(InlineList, StaysInlineUpToCapacityAndSpillsBeyond) {
  InlineList<std::int32_t, 4> list;
  EXPECT_TRUE(list.empty());
  for (std::int32_t i = 0; i < 4; ++i) list.push_back(i);
  EXPECT_TRUE(list.is_inline());
  EXPECT_EQ(list, (std::vector<std::int32_t>{0, 1, 2, 3}));
  list.push_back(list[0]);  // an element of the full list itself
  EXPECT_FALSE(list.is_inline());
  EXPECT_EQ(list, (std::vector<std::int32_t>{0, 1, 2, 3, 0}));
  for (std::int32_t i = 0; i < 100; ++i) list.push_back(i);
  EXPECT_EQ(list.size(), 105u);
  EXPECT_EQ(list.back(), 99);
  list.resize(2);
  EXPECT_EQ(list, (std::vector<std::int32_t>{0, 1}));
  list.resize(4, 7);
  EXPECT_EQ(list, (std::vector<std::int32_t>{0, 1, 7, 7}));
  list.clear();
  EXPECT_TRUE(list.empty());
}

TEST(InlineList, CopiesMovesAndAssignsLikeAVector) {
  for (const std::size_t count : {0u, 3u, 4u, 5u, 40u}) {
    SCOPED_TRACE(count);
    {
      std::vector<Counted> expected;
      for (std::size_t i = 0; i < count; ++i) expected.emplace_back(std::to_string(i));
      InlineList<Counted, 4> a(expected);
      EXPECT_EQ(a, expected);
      InlineList<Counted, 4> copy(a);
      EXPECT_EQ(copy, expected);
      InlineList<Counted, 4> moved(std::move(copy));
      EXPECT_EQ(moved, expected);
      EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from list is empty and usable
      copy.push_back(Counted("again"));
      EXPECT_EQ(copy.size(), 1u);
      InlineList<Counted, 4> target{Counted("x"), Counted("y"), Counted("z"), Counted("w"),
                                    Counted("v")};
      target = a;
      EXPECT_EQ(target, expected);
      target = std::move(moved);
      EXPECT_EQ(target, expected);
      target = target;  // self-assignment keeps the elements
      EXPECT_EQ(target, expected);
      const std::vector<Counted> back = target;
      EXPECT_EQ(back, expected);
      std::size_t seen = 0;
      for (const Counted& c : target) EXPECT_EQ(c.text, std::to_string(seen++));
      EXPECT_EQ(seen, count);
    }
    EXPECT_EQ(Counted::live, 0);
  }
}

TEST(InlineList, FaceFieldsKeepTheirVectorShape) {
  scene::CFace face;
  face.m_indices = {8, 9, 10, 11};
  face.m_uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  face.m_corners.resize(4);
  face.m_corners[2].faces = {1, 2, 3, 4, 5, 6, 7};  // past the inline six
  EXPECT_EQ(face.m_indices, (std::vector<std::int32_t>{8, 9, 10, 11}));
  scene::CFace copy = face;
  face.m_corners[2].faces.push_back(8);
  face.m_indices[0] = 0;
  EXPECT_EQ(copy.m_corners[2].faces, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(copy.m_indices[0], 8);
  EXPECT_FALSE(copy == face);
  face = copy;
  EXPECT_TRUE(copy == face);
  std::vector<std::int32_t> indices{1, 2, 3, 4, 5};
  face.m_indices = std::move(indices);  // a five-corner face spills
  EXPECT_EQ(face.m_indices.size(), 5u);
  EXPECT_EQ(face.m_indices.at(4), 5);
  EXPECT_THROW(face.m_indices.at(5), std::out_of_range);
}

}  // namespace
