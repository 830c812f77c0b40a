/*
 * Helper threads and the calling thread pull indices from one shared atomic counter, so each piece
 * runs once. The first exception is kept under the mutex and raises the stop flag.
 */
#include "platform/PieceWork.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

void ForEachPiece(std::size_t count, const std::function<void(std::size_t)>& job) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex lock;
  std::exception_ptr error;
  const auto work = [&] {
    try {
      while (!stop.load(std::memory_order_relaxed)) {
        const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
        if (i >= count) return;
        job(i);
      }
    } catch (...) {
      const std::lock_guard guard(lock);
      if (!error) error = std::current_exception();
      stop = true;
    }
  };

  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  // Example: count 10 on 8 cores gives min(8, 10, 4) - 1 = 3 helpers; count 1 gives none.
  // hardware_concurrency() reporting 0 counts as one core.
  const std::size_t helpers = count < 2 ? 0 : std::min({cores, count, std::size_t{4}}) - 1;
  std::vector<std::thread> threads;
  try {
    threads.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(work);
  } catch (const std::exception&) {
    // No more threads to be had (or no room to keep them): those started and this one go on.
  }
  work();
  for (auto& thread : threads) thread.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace platform
