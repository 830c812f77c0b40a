/*
 * Builds an index list for a vertex array by hashing each vertex's bytes into an open-addressing
 * table of distinct-vertex ordinals. A hash match is confirmed by comparing against the first copy
 * of that vertex, then the distinct vertices are copied out in order of first appearance. For
 * example, vertices A, B, A give indices 0, 1, 0 and vertices A, B.
 */
#include "gpu/VertexIndex.h"

#include <bit>
#include <cstring>
#include <limits>

namespace gpu {

namespace {

// Marks an empty slot; no ordinal reaches it because IndexVertices rejects counts of the maximum
// and above.
constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();

// A hash of one vertex's bytes, eight at a time.
std::uint64_t HashBytes(const std::byte* p, std::uint32_t size) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
  std::uint32_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  // A tail of fewer than 8 bytes is zero-padded into one word, so a 12-byte stride hashes one full
  // word and 4 tail bytes.
  if (i < size) {
    std::uint64_t word = 0;
    std::memcpy(&word, p + i, size - i);
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
  }
  h ^= h >> 29;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 32);
}

}  // namespace

bool IndexVertices(const void* data, std::size_t count, std::uint32_t stride,
                   IndexedVertices& out) {
  out = {};
  if (data == nullptr || count == 0 || stride == 0 ||
      count >= std::numeric_limits<std::uint32_t>::max()) {
    return false;
  }
  const auto* bytes = static_cast<const std::byte*>(data);
  // Open addressing over the distinct vertices found so far, at most three quarters full.
  const std::size_t slots = std::bit_ceil(count + count / 3 + 1);
  const std::size_t mask = slots - 1;
  std::vector<std::uint32_t> table(slots, kEmpty);
  // Where each distinct vertex first appears in the array.
  std::vector<std::uint32_t> first;
  out.indices.resize(count);
  for (std::size_t v = 0; v < count; ++v) {
    const std::byte* vertex = bytes + v * stride;
    // The mask works as a modulo only because slots is a power of two.
    std::size_t slot = HashBytes(vertex, stride) & mask;
    while (true) {
      const std::uint32_t distinct = table[slot];
      if (distinct == kEmpty) {
        table[slot] = static_cast<std::uint32_t>(first.size());
        out.indices[v] = static_cast<std::uint32_t>(first.size());
        first.push_back(static_cast<std::uint32_t>(v));
        break;
      }
      // Equal hashes do not prove equal bytes, so the candidate is compared with that distinct
      // vertex's first copy in the input.
      if (std::memcmp(bytes + std::size_t{first[distinct]} * stride, vertex, stride) == 0) {
        out.indices[v] = distinct;
        break;
      }
      // Linear probing, wrapping from the last slot back to slot 0.
      slot = (slot + 1) & mask;
    }
  }
  out.stride = stride;
  out.vertices.resize(first.size() * stride);
  for (std::size_t d = 0; d < first.size(); ++d) {
    std::memcpy(out.vertices.data() + d * stride, bytes + std::size_t{first[d]} * stride, stride);
  }
  return true;
}

}  // namespace gpu
