#pragma once
// A recorded state of one row's cells for the editor's undo history. A state never changes once
// made; it holds its cells in chunks of up to kChunkCells consecutive frames, and states share
// every chunk whose cells are the same, so a step that changes one cell costs one chunk.
#include <cstddef>
#include <memory>
#include <vector>

#include "scene/CTimeLineData.h"

namespace scene {

class CellSnapshot {
 public:
  static constexpr std::size_t kChunkCells = 8;
  using Chunk = std::vector<CTimeLineData>;

  std::vector<std::shared_ptr<const Chunk>> m_chunks;  // every chunk full but the last
  std::size_t m_size = 0;                              // cells in all chunks

  std::size_t size() const { return m_size; }
};

using SharedCells = std::shared_ptr<const CellSnapshot>;

}  // namespace scene
