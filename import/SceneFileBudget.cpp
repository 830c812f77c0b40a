/*
 * Limit checks that throw TooLarge naming the figure and the limit or budget it passes, plus a
 * saturating multiply for estimates.
 */
#include "import/SceneFileBudget.h"

#include <limits>

namespace importer::scenefile {

void CheckLimit(std::string_view what, std::uint64_t figure, std::uint64_t limit) {
  if (figure <= limit) return;
  throw TooLarge{std::string(what) + " " + std::to_string(figure) + " passes the limit of " +
                 std::to_string(limit)};
}

void CheckMemory(std::string_view what, std::uint64_t figure, std::uint64_t bytes,
                 const SceneFileLimits& limits) {
  // A memoryBytes of zero means the read has no memory budget, so nothing is refused here.
  if (limits.memoryBytes == 0 || bytes <= limits.memoryBytes) return;
  throw TooLarge{std::string(what) + " " + std::to_string(figure) + " would take about " +
                 std::to_string(bytes) + " bytes, more than the memory budget of " +
                 std::to_string(limits.memoryBytes) + " bytes"};
}

std::uint64_t Times(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  // Saturating instead of wrapping keeps an overflowing estimate, such as 2^33 × 2^33, from
  // becoming small and slipping under a limit.
  if (__builtin_mul_overflow(a, b, &product)) return std::numeric_limits<std::uint64_t>::max();
  return product;
}

}  // namespace importer::scenefile
