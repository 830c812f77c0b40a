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
#include <cstddef>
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

// Both read from the start of `text` up to the character that ends the line's text (a CR, LF or
// NUL) and give its offset in `stop`. Text that runs to the end of `text` without one is
// declined, since more of its line may follow.

// Reads a line holding exactly three numbers; false when it is anything else.
bool ReadPlainVertexLine(std::string_view text, float (&xyz)[3], std::size_t& stop);

// Reads a face line in the form above; false when it is not plainly in it.
bool ReadPlainFaceLine(std::string_view text, PlainFace& face, std::size_t& stop);

}  // namespace importer
