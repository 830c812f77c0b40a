#include "platform/ByteBuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/PieceWork.h"

namespace platform {

namespace {
constexpr std::size_t kHugePage = 2u << 20;
constexpr std::size_t kBulkThreshold = 2u << 20;
// Freed bulk blocks kept for reuse, at most this many bytes in all.
constexpr std::size_t kKeptBytes = 1024u << 20;

struct KeptBlock {
  void* p;
  std::size_t bytes;
};

// Blocks freed lately, oldest first. Their pages stay mapped, so a buffer of the same size made
// again (the next package's texture, the next texture upload) finds them ready instead of taking
// a page fault for every page and having each zeroed by the kernel. They are marked as free, so
// under memory pressure the kernel may take the pages back; a block reused after that simply
// faults in fresh pages. Bulk buffers start uninitialised, so either way is correct.
struct KeptBlocks {
  std::mutex lock;
  std::vector<KeptBlock> blocks;
  std::size_t bytes = 0;

  void* Take(std::size_t rounded) {
    const std::lock_guard guard(lock);
    for (auto it = blocks.end(); it != blocks.begin();) {
      --it;
      if (it->bytes == rounded) {
        void* p = it->p;
        bytes -= it->bytes;
        blocks.erase(it);
        return p;
      }
    }
    return nullptr;
  }

  // Keeps p unless it is larger than the whole allowance; the oldest blocks go to make room.
  bool Keep(void* p, std::size_t rounded) {
    if (rounded > kKeptBytes) return false;
    const std::lock_guard guard(lock);
    blocks.reserve(blocks.size() + 1);  // may throw: nothing has changed yet
    while (bytes + rounded > kKeptBytes) {
      std::free(blocks.front().p);
      bytes -= blocks.front().bytes;
      blocks.erase(blocks.begin());
    }
    blocks.push_back({p, rounded});
    bytes += rounded;
    return true;
  }

  void Release() {
    std::vector<KeptBlock> gone;
    {
      const std::lock_guard guard(lock);
      gone.swap(blocks);
      bytes = 0;
    }
    for (const KeptBlock& block : gone) std::free(block.p);
  }
};

// Never destroyed: buffers held by other static objects may be freed after it would have been.
KeptBlocks& Kept() {
  static KeptBlocks* kept = new KeptBlocks;
  return *kept;
}

std::size_t Rounded(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* AllocateBulk(std::size_t bytes) {
  if (bytes < kBulkThreshold) {
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
  }
  const std::size_t rounded = Rounded(bytes);
  if (void* p = Kept().Take(rounded)) return p;
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (!p) throw std::bad_alloc();
  ::madvise(p, rounded, MADV_HUGEPAGE);
  return p;
}

void FreeBulk(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  if (bytes >= kBulkThreshold) {
    const std::size_t rounded = Rounded(bytes);
    ::madvise(p, rounded, MADV_FREE);
    try {
      if (Kept().Keep(p, rounded)) return;
    } catch (const std::bad_alloc&) {
    }
  }
  std::free(p);
}

void ReleaseKeptBulk() noexcept { Kept().Release(); }

void FaultInBulk(void* p, std::size_t bytes) noexcept {
  if (p == nullptr || bytes < kBulkThreshold) return;
  // Pieces of whole huge pages; the buffer starts on one.
  constexpr std::size_t kPiece = 4 * kHugePage;
  const std::size_t count = (bytes - 1) / kPiece + 1;
  auto* base = static_cast<std::uint8_t*>(p);
  try {
    ForEachPiece(count, [&](std::size_t i) {
      const std::size_t at = i * kPiece;
      // Fails on kernels without it, which then fault the pages in as they are written.
      ::madvise(base + at, std::min(kPiece, bytes - at), MADV_POPULATE_WRITE);
    });
  } catch (...) {
  }
}

}  // namespace platform
