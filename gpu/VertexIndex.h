#pragma once
// Indexing of a vertex array: each distinct vertex once, in order of first appearance, and for
// every vertex of the array its place in that list. Drawing the index list over the distinct
// vertices reads the same vertices in the same order as drawing the array itself, while a vertex
// that several triangles share is fetched and transformed once.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gpu {

struct IndexedVertices {
  std::uint32_t stride = 0;
  std::vector<std::byte> vertices;     // the distinct vertices, `stride` bytes each
  std::vector<std::uint32_t> indices;  // one per vertex of the array
  std::size_t Distinct() const { return stride == 0 ? 0 : vertices.size() / stride; }
};

// Indexes `count` vertices of `stride` bytes at `data`. Vertices are equal when all their bytes
// are: a vertex with 0 and one with -0, or two different NaNs, stay apart, so every distinct
// vertex feeds the vertex program exactly the bits its copies would. False (and `out` empty) when
// the array cannot be indexed: nothing to index, a stride of 0, or more vertices than a 32-bit
// index reaches.
bool IndexVertices(const void* data, std::size_t count, std::uint32_t stride, IndexedVertices& out);

}  // namespace gpu
