#pragma once
// A walk over a PMX 2.0/2.1 model file before Assimp reads it. Assimp's PMX reader trusts the file:
// it sizes its arrays by the counts written in it and follows its indices without looking. This
// walk goes through every part the reader reads and refuses a file whose counts run past its end,
// whose indices point outside their lists (faces to vertices, vertices and bones to bones,
// materials to textures), whose faces the materials claim more of than there are, or whose bones
// are their own ancestors.
#include <cstddef>
#include <cstdint>
#include <string>

namespace importer {

// What the walk counted: how much Assimp will make of the file.
struct PmxCounts {
  std::int64_t vertices = 0;
  std::int64_t indices = 0;  // three a triangle
  std::int64_t materials = 0;
  std::int64_t bones = 0;
};

// True when the PMX bytes can be handed to Assimp; otherwise false with reason (when given) set
// to what is wrong. counts, when given, receives the file's counts when it passes.
bool CheckPmx(const unsigned char* bytes, std::size_t size, std::string* reason,
              PmxCounts* counts = nullptr);

}  // namespace importer
