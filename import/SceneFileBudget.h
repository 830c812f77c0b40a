#pragma once
// Refusing a scene file whose estimate passes one of its limits, before the work is done: the
// refusal names what was counted, the file's figure and the limit or budget it passes.
#include <cstdint>
#include <string>
#include <string_view>

#include "import/SceneFileReader.h"

namespace importer::scenefile {

// Thrown where a file passes a limit; what is the reason in words.
struct TooLarge {
  std::string what;
};

// Throws "<what> <figure> passes the limit of <limit>" when figure > limit.
void CheckLimit(std::string_view what, std::uint64_t figure, std::uint64_t limit);

// When the read has a memory budget: throws "<what> <figure> would take about <bytes> bytes,
// more than the memory budget of <budget> bytes" when bytes > budget.
void CheckMemory(std::string_view what, std::uint64_t figure, std::uint64_t bytes,
                 const SceneFileLimits& limits);

// a × b, or the largest value when that does not fit.
std::uint64_t Times(std::uint64_t a, std::uint64_t b);

}  // namespace importer::scenefile
