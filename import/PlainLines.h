#pragma once
// One-pass readers of the two line forms that fill a model file's vertex and face chunks:
//
//   vertex:  x y z
//   face:    N V(i1 .. iN) [M(m)] [UV(u1 v1 .. uN vN)] [anything else]     (N from 1 to 4)
//
// Each reads a line's bytes once, numbers as it goes, instead of splitting the line into tokens
// and looking them up afterwards. What they read is exactly what the tokenizer and the general
// line readers make of the same bytes: every token they take is delimited as the tokenizer
// delimits it, and its number is the one ParseLong or ParseFloat reads from it. A line that is
// not plainly in its form (non-ASCII bytes, quotes, exponents, other token orders, a missing
// part, and so on) is declined, and the caller splits it and reads it the general way.
#include <cstdint>
#include <string_view>

namespace importer {

// A face line as read; indices and the material as written in the file, before any offset.
struct PlainFace {
  int corners = 0;  // N
  std::int64_t indices[4]{};
  bool hasMaterial = false;
  std::int64_t material = 0;
  bool hasUvs = false;
  float uvs[8]{};  // u, v of each corner
};

// Reads a line holding exactly three numbers; false when it is anything else.
bool ReadPlainVertexLine(std::string_view line, float (&xyz)[3]);

// Reads a face line in the form above; false when it is not plainly in it.
bool ReadPlainFaceLine(std::string_view line, PlainFace& face);

}  // namespace importer
