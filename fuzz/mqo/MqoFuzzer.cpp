// Feeds arbitrary bytes to the model reader as the contents of a model file, through a memory
// stream, with normals and draw lists built on the headless device. The text is then read twice
// more, with and without the one-pass readers of plain vertex and face lines, and both reads must
// give the same result and the same vertices and faces.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/support/FuzzScene.h"
#include "import/LoaderMQO.h"
#include "scene/DOrezErodoz3O.h"
#include "tests/support/ModelTextRead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scene::DOrezErodoz3O& scene = fuzzsupport::FuzzScene();
  if (size == 0) return 0;
  std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (stream == nullptr) return 0;
  scene.ResetScene();
  scene.m_models.emplace_back();
  {
    // Texture names resolve inside a folder that does not exist.
    importer::LoaderMQO loader(scene, stream, u"/nonexistent-model-folder");
    loader.Load(u"fuzz.mqo", scene.m_models.back());
  }
  std::fclose(stream);

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const modeltest::TextRead plain = modeltest::ReadModelText(text, true);
  const modeltest::TextRead general = modeltest::ReadModelText(text, false);
  if (!plain.opened || !general.opened) std::abort();
  if (plain.result != general.result || plain.fields != general.fields) {
    std::fprintf(stderr, "plain and general line reading differ\n");
    std::abort();
  }
  return 0;
}
