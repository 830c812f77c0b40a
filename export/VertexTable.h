#pragma once
// The vertex table of a model script: unique vertex records of 17 four-byte values and the index
// list of three entries per triangle, records numbered in the order they are first met.
#include <array>
#include <cstdint>
#include <vector>

#include "scene/CModel.h"

namespace exporter {

// position x, y, z; normal x, y, z; material (relative to the model's first); u, v; bone indices
// 1-4; weights 1-4. Two records are the same when all 17 values are equal as numbers (so 0 and
// -0 are the same, and a NaN equals nothing).
struct VertexRecord {
  std::array<float, 6> positionNormal{};
  std::int32_t material = 0;
  std::array<float, 10> uvBonesWeights{};
};

bool SameRecord(const VertexRecord& a, const VertexRecord& b);

struct VertexTable {
  std::vector<VertexRecord> records;
  std::vector<std::int32_t> indices;
};

// Which bone values the records carry: the model's own (skinned scripts) or none (-1, -1, -1, -1
// with weights 1, 0, 0, 0).
enum class BoneValues { None, Model };

// Every face of 3 corners gives corners 0, 1, 2; of 4 corners 0, 1, 2 then 2, 3, 0; other faces
// are passed over, as are faces naming a vertex the model does not have. Records are found
// through a hash of their values, so the time grows with the corner count alone.
VertexTable BuildVertexTable(const scene::CModel& model, BoneValues bones);

// The same table found by comparing each corner with every record before it: the reference the
// hashed table is held to (tests and benchmark only; quadratic).
VertexTable BuildVertexTableLinear(const scene::CModel& model, BoneValues bones);

}  // namespace exporter
