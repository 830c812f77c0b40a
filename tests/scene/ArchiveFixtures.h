/*
 * Builds archive bytes by hand and round-trips scene documents for the tests. ByteWriter chains
 * appends into its public byte list. Strings go through a throwaway CArchive, so their stored form
 * is whatever the archive itself writes. Store and Load make the same SerializeDocument call: it
 * writes when the archive is default-built and reads when the archive is built from bytes. The
 * sounds list may be left null.
 */
#pragma once
// Helpers to spell out archive bytes in tests.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scene/Archive.h"
#include "scene/Document.h"

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

// Appends little-endian values and strings to a byte list, the way a writer of any version would.
class ByteWriter {
 public:
  // Each numeric writer copies the value's bytes as they lie in memory, four, two or one at a
  // time.
  ByteWriter& I32(std::int32_t v) { return Raw(&v, 4); }
  ByteWriter& I16(std::uint16_t v) { return Raw(&v, 2); }
  ByteWriter& F32(float v) { return Raw(&v, 4); }
  ByteWriter& U8(std::uint8_t v) { return Raw(&v, 1); }
  ByteWriter& Floats(std::initializer_list<float> vs) {
    for (float v : vs) F32(v);
    return *this;
  }
  // The copy is needed because Io takes a non-const string, since the same call also reads.
  ByteWriter& Str(const std::u16string& s) {
    std::u16string copy = s;
    scene::CArchive ar;
    ar.Io(copy);
    const auto stored = ar.Buffer();
    bytes.insert(bytes.end(), stored.begin(), stored.end());
    return *this;
  }
  // Six zeros and then three ones, as nine floats.
  ByteWriter& Motion() { return Floats({0, 0, 0, 0, 0, 0, 1, 1, 1}); }
  ByteWriter& Raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
    return *this;
  }
  Bytes bytes;
};

// A default-built archive collects the written bytes, and TakeBuffer hands them out.
inline Bytes Store(scene::DOrezErodoz3O& scene, scene::RowList& rows,
                   std::vector<scene::CWavData>* sounds = nullptr) {
  scene::CArchive ar;
  scene::SerializeDocument(ar, scene, rows, sounds);
  return ar.TakeBuffer();
}

// An archive built from bytes reads, so the same SerializeDocument call fills scene, rows and
// sounds.
inline void Load(const Bytes& bytes, scene::DOrezErodoz3O& scene, scene::RowList& rows,
                 std::vector<scene::CWavData>* sounds = nullptr) {
  scene::CArchive ar(bytes);
  scene::SerializeDocument(ar, scene, rows, sounds);
}

}  // namespace fixtures
