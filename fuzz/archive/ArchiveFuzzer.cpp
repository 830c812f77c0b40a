// Reads arbitrary bytes as a document or a package. The first byte picks the kind (odd: package),
// the rest is the file. Damaged input must end in an ArchiveError, never in a crash or a read
// outside the buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/Archive.h"
#include "scene/CWavData.h"
#include "scene/Document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  std::vector<scene::CWavData> sounds;
  scene.m_fileKind = (data[0] & 1) ? u"mrpak" : u"varirer";
  scene::CArchive ar(std::vector<std::uint8_t>(data + 1, data + size));
  try {
    scene::SerializeDocument(ar, scene, rows, &sounds);
  } catch (const scene::ArchiveError&) {
  }
  return 0;
}
