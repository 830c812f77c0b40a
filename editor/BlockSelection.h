#pragma once
// The timeline grid's block selection: the rectangle of cells a right drag outlines, which the
// cell commands act on instead of the selected cell.
#include <cstdint>

namespace editor {

struct BlockSelection {
  std::int32_t startFrame = -1;
  std::int32_t startRow = -1;
  std::int32_t endFrame = -1;
  std::int32_t endRow = -1;

  // There is a block selection only while both start values are set.
  bool Active() const { return startFrame >= 0 && startRow >= 0; }
  void Clear() { *this = BlockSelection{}; }
};

}  // namespace editor
