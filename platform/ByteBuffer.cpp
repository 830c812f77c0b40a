#include "platform/ByteBuffer.h"

#include <sys/mman.h>

#include <cstdlib>

namespace platform {

namespace {
constexpr std::size_t kHugePage = 2u << 20;
constexpr std::size_t kBulkThreshold = 4u << 20;
}  // namespace

void* AllocateBulk(std::size_t bytes) {
  if (bytes < kBulkThreshold) {
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
  }
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (!p) throw std::bad_alloc();
  ::madvise(p, rounded, MADV_HUGEPAGE);
  return p;
}

void FreeBulk(void* p) noexcept { std::free(p); }

}  // namespace platform
