#pragma once
// Byte buffers for bulk data (texture pixels, sound samples, whole files), and the allocator of
// other large arrays (a model's faces and draw vertices).
//
// Their elements start uninitialised: such buffers are always filled right after they are made,
// and zeroing tens of megabytes first would double the work. Large buffers (2 MiB and more) are
// aligned to 2 MiB and asked to be backed by huge pages, which cuts the page faults of a fresh
// 64 MiB texture from thousands to dozens. Large buffers freed lately are kept for a while (at
// most 1 GiB of them) and given out again for the next buffer of the same rounded size, with
// their pages still in place.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace platform {

void* AllocateBulk(std::size_t bytes);
// bytes: the size given to AllocateBulk.
void FreeBulk(void* p, std::size_t bytes) noexcept;
// Hands the kept blocks back to the system now: for measuring a first allocation, or for a
// program about to need its memory elsewhere.
void ReleaseKeptBulk() noexcept;
// Faults in the pages of bytes at p, a buffer from AllocateBulk, on several cores at once. For a
// fresh buffer about to be written all over at once (each piece of a column-stored image touches
// every row), whose pages the kernel would otherwise zero one after another as the first writes
// reach them. Pages already in place are left as they are. Best effort.
void FaultInBulk(void* p, std::size_t bytes) noexcept;

template <typename T>
struct BulkAllocator {
  using value_type = T;
  BulkAllocator() = default;
  template <typename U>
  BulkAllocator(const BulkAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateBulk(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeBulk(p, n * sizeof(T)); }

  // Default-initialise: no zeroing of new elements.
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  friend bool operator==(const BulkAllocator&, const BulkAllocator&) { return true; }
};

using ByteBuffer = std::vector<std::uint8_t, BulkAllocator<std::uint8_t>>;

// Bulk buffers compare equal to plain byte vectors with the same bytes.
inline bool operator==(const ByteBuffer& a, const std::vector<std::uint8_t>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace platform
