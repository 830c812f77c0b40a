// Feeds arbitrary bytes to the model reader as the contents of a model file, through a memory
// stream, with normals and draw lists built on the headless device. The text is then read twice
// more, with and without the one-pass readers of plain vertex and face lines, and both reads must
// give the same result and the same vertices and faces.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "gpu/headless/HeadlessDevice.h"
#include "import/LoaderMQO.h"
#include "platform/Messages.h"
#include "scene/DOrezErodoz3O.h"

namespace {

template <typename T>
void Put(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The fields vertex and face lines fill, as bytes: floats compare by their bits, NaNs included.
std::string LineFields(const scene::CModel& model) {
  std::string out;
  Put(out, model.m_vertices.size());
  for (const auto& v : model.m_vertices) Put(out, v);
  for (const auto p : model.m_vertexPairBones) Put(out, p);
  for (const auto& b : model.m_vertexBones) Put(out, b);
  for (const auto& w : model.m_vertexWeights) Put(out, w);
  Put(out, model.m_faces.size());
  for (const auto& face : model.m_faces) {
    Put(out, face.m_material);
    Put(out, face.m_indices.size());
    for (const auto i : face.m_indices) Put(out, i);
    Put(out, face.m_uvs.size());
    for (const auto& uv : face.m_uvs) Put(out, uv);
  }
  return out;
}

// Reads the text without finishing the model; returns the result code and the line fields.
std::pair<int, std::string> ReadText(const std::uint8_t* data, std::size_t size, bool plainLines) {
  scene::DOrezErodoz3O scene;
  scene::CModel model;
  std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (stream == nullptr) std::abort();
  int result;
  {
    importer::LoaderMQO loader(scene, stream, u"/nonexistent-model-folder");
    loader.SetFinishModel(false);
    loader.SetPlainLineReading(plainLines);
    result = loader.Load(u"fuzz.mqo", model);
  }
  std::fclose(stream);
  return {result, LineFields(model)};
}

}  // namespace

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

  if (ReadText(data, size, true) != ReadText(data, size, false)) {
    std::fprintf(stderr, "plain and general line reading differ\n");
    std::abort();
  }
  return 0;
}
