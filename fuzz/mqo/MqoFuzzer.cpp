// Feeds arbitrary bytes to the model reader as the contents of a model file, through a memory
// stream, with normals and draw lists built on the headless device.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "gpu/headless/HeadlessDevice.h"
#include "import/LoaderMQO.h"
#include "platform/Messages.h"
#include "scene/DOrezErodoz3O.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static scene::DOrezErodoz3O* scene = [] {
    platform::SetMessageHandler([](std::u16string_view) {});
    auto* s = new scene::DOrezErodoz3O;
    s->m_device = std::make_shared<gpu::HeadlessDevice>();
    return s;
  }();
  if (size == 0) return 0;
  std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (stream == nullptr) return 0;
  scene->ResetScene();
  scene->m_models.emplace_back();
  {
    // Texture names resolve inside a folder that does not exist.
    importer::LoaderMQO loader(*scene, stream, u"/nonexistent-model-folder");
    loader.Load(u"fuzz.mqo", scene->m_models.back());
  }
  std::fclose(stream);
  return 0;
}
