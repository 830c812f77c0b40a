/*
 * Walks a PMX file front to back with a bounds-checked cursor and refuses it at the first count,
 * index or size that does not fit. Check reads the parts in file order: header, texts, vertices,
 * face indices, textures, materials, bones, morphs, display frames, bodies and joints. Any problem
 * throws Refused, which CheckPmx catches and turns into false plus a reason. Bone indices of
 * vertices are kept until the bone count is known and checked then.
 */
#include "import/PmxCheck.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace importer {

namespace {

// Carries a string literal, so the message outlives the throw.
struct Refused {
  const char* what;
};

class Walk {
 public:
  Walk(const unsigned char* bytes, std::size_t size) : at_(bytes), end_(bytes + size) {}

  std::size_t Left() const { return static_cast<std::size_t>(end_ - at_); }

  // Comparing n with Left() rather than moving the pointer first keeps a huge n from running the
  // pointer past the end.
  void Skip(std::size_t n) {
    if (n > Left()) throw Refused{"the file ends early"};
    at_ += n;
  }

  template <typename T>
  T Read() {
    // The value is copied with memcpy, so unaligned positions are fine; its bytes are taken in
    // host order.
    if (sizeof(T) > Left()) throw Refused{"the file ends early"};
    T value;
    std::memcpy(&value, at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }

  // A count of items each at least minimum bytes long: refused when they cannot fit.
  std::int32_t Count(std::size_t minimum) {
    const auto n = Read<std::int32_t>();
    // Dividing instead of multiplying keeps n * minimum from overflowing: with 100 bytes left and
    // a minimum of 38, at most 2 items pass. A minimum of 0 counts as 1.
    if (n < 0 || static_cast<std::size_t>(n) > Left() / (minimum == 0 ? 1 : minimum)) {
      throw Refused{"a count runs past the end of the file"};
    }
    return n;
  }

  // A length-prefixed text; its bytes are skipped without looking at their encoding.
  void Text() { Skip(static_cast<std::size_t>(Count(1))); }

  // An index of the given width as Assimp reads it: 255 and 65535 in the narrow widths mean none.
  std::int64_t Index(int width) {
    switch (width) {
      case 1: {
        const auto v = Read<std::uint8_t>();
        return v == 0xff ? -1 : v;
      }
      case 2: {
        const auto v = Read<std::uint16_t>();
        return v == 0xffff ? -1 : v;
      }
      // Width 4 reads a signed value, so -1 there also means none; Check lets only widths 1, 2 and
      // 4 through.
      default:
        return Read<std::int32_t>();
    }
  }

 private:
  const unsigned char* at_;
  const unsigned char* end_;
};

// An index into a list of count items, or -1 for none where that is allowed.
void InRange(std::int64_t index, std::int64_t count, bool noneAllowed, const char* what) {
  // -1 passes only where none is allowed; any other value, negative ones included, must lie in [0,
  // count).
  if ((index == -1 && noneAllowed) || (index >= 0 && index < count)) return;
  throw Refused{what};
}

void Check(Walk& w, PmxCounts& counts) {
  if (w.Left() < 4 || w.Read<std::uint32_t>() != 0x20584d50u) throw Refused{"not a PMX file"};
  const auto version = w.Read<float>();
  if (version != 2.0f && version != 2.1f) throw Refused{"not PMX version 2.0 or 2.1"};
  const auto settings = w.Read<std::uint8_t>();
  // The first eight settings are the encoding, the extra UV count and six index widths. Any
  // settings beyond them are skipped below, and settings >= 8 keeps settings - 8u from wrapping.
  if (settings < 8) throw Refused{"too few settings"};
  const auto encoding = w.Read<std::uint8_t>();
  const auto extraUvs = w.Read<std::uint8_t>();
  int sizes[6];
  for (int& s : sizes) s = w.Read<std::uint8_t>();
  w.Skip(settings - 8u);
  if (encoding > 1 || extraUvs > 4) throw Refused{"unknown text encoding or UV count"};
  for (const int s : sizes) {
    if (s != 1 && s != 2 && s != 4) throw Refused{"an index width other than 1, 2 or 4"};
  }
  const int vertexWidth = sizes[0], textureWidth = sizes[1], materialWidth = sizes[2],
            boneWidth = sizes[3], morphWidth = sizes[4], bodyWidth = sizes[5];
  for (int t = 0; t < 4; ++t) w.Text();

  // Vertices: position, normal, UV (32 bytes), extra UVs, skinning, edge scale. Their bone
  // indices are checked once the bone count is known.
  const std::int32_t vertices = w.Count(32 + 1 + 1 + 4);
  std::vector<std::int64_t> vertexBones;
  // Each vertex takes 32 fixed bytes plus 16 per extra UV; its skinning type then decides how many
  // bone indices and weight bytes follow. Type 3, for example, gives 2 indices and 40 bytes.
  for (std::int32_t v = 0; v < vertices; ++v) {
    w.Skip(32 + 16u * extraUvs);
    const auto type = w.Read<std::uint8_t>();
    int bones = 0;
    std::size_t weights = 0;
    switch (type) {
      case 0: bones = 1; weights = 0; break;
      case 1: bones = 2; weights = 4; break;
      case 2: case 4: bones = 4; weights = 16; break;
      case 3: bones = 2; weights = 4 + 36; break;
      default: throw Refused{"an unknown vertex skinning"};
    }
    for (int b = 0; b < bones; ++b) vertexBones.push_back(w.Index(boneWidth));
    // The weights and then a 4-byte edge scale.
    w.Skip(weights + 4);
  }

  const std::int32_t indices = w.Count(static_cast<std::size_t>(vertexWidth));
  for (std::int32_t i = 0; i < indices; ++i) {
    // No face index may be -1, whatever its width.
    InRange(w.Index(vertexWidth), vertices, false, "a face names a vertex that is not there");
  }

  const std::int32_t textures = w.Count(4);
  for (std::int32_t t = 0; t < textures; ++t) w.Text();

  const std::int32_t materials = w.Count(4 + 4 + 64);
  std::int64_t claimed = 0;
  for (std::int32_t m = 0; m < materials; ++m) {
    w.Text();
    w.Text();
    w.Skip(16 + 12 + 4 + 12 + 1 + 16 + 4);
    InRange(w.Index(textureWidth), textures, true, "a material names a texture that is not there");
    InRange(w.Index(textureWidth), textures, true, "a material names a texture that is not there");
    w.Skip(1);
    // A nonzero flag byte is followed by one byte, a zero one by a texture index.
    if (w.Read<std::uint8_t>() != 0) {
      w.Skip(1);
    } else {
      InRange(w.Index(textureWidth), textures, true, "a material names a texture that is not there");
    }
    w.Text();
    const auto count = w.Read<std::int32_t>();
    if (count < 0) throw Refused{"a material with a negative face count"};
    claimed += count;
    // Checked after each material, so the first that tips the sum over is the one refused.
    // Material counts of 6 and 6 against 9 indices are refused at the second material.
    if (claimed > indices) throw Refused{"the materials claim more faces than there are"};
  }

  const std::int32_t bones = w.Count(4 + 4 + 12 + 1 + 4 + 2);
  // Each entry starts at -1 and is filled as its bone is read. A parent may come later in the list
  // as long as it is below the bone count.
  std::vector<std::int64_t> parents(static_cast<std::size_t>(bones), -1);
  for (std::int32_t b = 0; b < bones; ++b) {
    w.Text();
    w.Text();
    w.Skip(12);
    parents[b] = w.Index(boneWidth);
    InRange(parents[b], bones, true, "a bone's parent is not there");
    w.Skip(4);
    const auto flags = w.Read<std::uint16_t>();
    if (flags & 0x0001) {
      InRange(w.Index(boneWidth), bones, true, "a bone's tail bone is not there");
    } else {
      w.Skip(12);
    }
    if (flags & (0x0100 | 0x0200)) {
      InRange(w.Index(boneWidth), bones, true, "a bone's inherited bone is not there");
      w.Skip(4);
    }
    if (flags & 0x0400) w.Skip(12);
    if (flags & 0x0800) w.Skip(24);
    if (flags & 0x2000) w.Skip(4);
    if (flags & 0x0020) {
      InRange(w.Index(boneWidth), bones, true, "an IK target bone is not there");
      w.Skip(8);
      const std::int32_t links = w.Count(static_cast<std::size_t>(boneWidth) + 1);
      for (std::int32_t l = 0; l < links; ++l) {
        InRange(w.Index(boneWidth), bones, true, "an IK link bone is not there");
        if (w.Read<std::uint8_t>() == 1) w.Skip(24);
      }
    }
  }
  // The vertices' bone indices, checked now that the bone count is known.
  for (const std::int64_t b : vertexBones) {
    InRange(b, bones, true, "a vertex names a bone that is not there");
  }
  // No bone may be its own ancestor: following parents must end within the bone count.
  for (std::int32_t b = 0; b < bones; ++b) {
    std::int64_t at = b;
    // A chain longer than the bone count must repeat a bone. With two bones each the other's
    // parent, the walk from bone 0 reaches step 3 > 2 and throws. Every index followed has already
    // passed InRange, so parents is never read outside its range.
    for (std::int32_t step = 0; at >= 0; ++step) {
      if (step > bones) throw Refused{"a bone is its own ancestor"};
      at = parents[static_cast<std::size_t>(at)];
    }
  }

  // Set before the remaining parts are walked, but CheckPmx passes it on only when the whole walk
  // succeeds.
  counts = {vertices, indices, materials, bones};

  const std::int32_t morphs = w.Count(4 + 4 + 1 + 1 + 4);
  for (std::int32_t m = 0; m < morphs; ++m) {
    w.Text();
    w.Text();
    w.Skip(1);
    const auto type = w.Read<std::uint8_t>();
    std::size_t each = 0;
    switch (type) {
      case 0: each = static_cast<std::size_t>(morphWidth) + 4; break;       // group
      case 1: each = static_cast<std::size_t>(vertexWidth) + 12; break;     // vertex
      case 2: each = static_cast<std::size_t>(boneWidth) + 28; break;       // bone
      case 3: case 4: case 5: case 6: case 7:
        each = static_cast<std::size_t>(vertexWidth) + 16; break;           // UVs
      case 8: each = static_cast<std::size_t>(materialWidth) + 113; break;  // material
      default: throw Refused{"an unknown morph"};
    }
    // Count keeps each * offsets within the bytes left, so the Skip below cannot overflow.
    const std::int32_t offsets = w.Count(each);
    w.Skip(each * static_cast<std::size_t>(offsets));
  }

  const std::int32_t frames = w.Count(4 + 4 + 1 + 4);
  for (std::int32_t f = 0; f < frames; ++f) {
    w.Text();
    w.Text();
    w.Skip(1);
    const std::int32_t elements = w.Count(2);
    for (std::int32_t e = 0; e < elements; ++e) {
      // Each element is a type byte and then an index in bone width (type 0) or morph width.
      w.Index(w.Read<std::uint8_t>() == 0 ? boneWidth : morphWidth);
    }
  }

  const std::int32_t bodies = w.Count(4 + 4 + static_cast<std::size_t>(boneWidth) + 60);
  for (std::int32_t b = 0; b < bodies; ++b) {
    w.Text();
    w.Text();
    w.Skip(static_cast<std::size_t>(boneWidth) + 1 + 2 + 1 + 36 + 20 + 1);
  }
  const std::int32_t joints = w.Count(4 + 4 + 1 + 2u * static_cast<std::size_t>(bodyWidth) + 96);
  for (std::int32_t j = 0; j < joints; ++j) {
    w.Text();
    w.Text();
    w.Skip(1 + 2u * static_cast<std::size_t>(bodyWidth) + 96);
  }
}

}  // namespace

bool CheckPmx(const unsigned char* bytes, std::size_t size, std::string* reason,
              PmxCounts* counts) {
  Walk walk(bytes, size);
  PmxCounts counted;
  try {
    // counted stays local until the walk ends, so *counts is written only for a file that passes.
    Check(walk, counted);
  } catch (const Refused& refused) {
    if (reason != nullptr) *reason = std::string("PMX: ") + refused.what;
    return false;
  }
  if (counts != nullptr) *counts = counted;
  return true;
}

}  // namespace importer
