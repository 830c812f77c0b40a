#pragma once
// A model file's text read with or without the one-pass readers of plain vertex and face lines,
// for the suites and the fuzz harness that check both ways read the same model. The model is
// not finished (no normals or draw lists), so only what the lines themselves fill is compared.
#include <cstdio>
#include <string>
#include <string_view>

#include "import/LoaderMQO.h"
#include "scene/DOrezErodoz3O.h"

namespace modeltest {

struct TextRead {
  bool opened = false;  // false when the text could not be opened as a stream
  int result = 0;
  std::string fields;  // the fields the vertex and face lines fill, as bytes
};

template <typename T>
void PutBytes(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The model's vertex and face fields as bytes: floats compare by their bits, NaNs included.
inline std::string LineFields(const scene::CModel& model) {
  std::string out;
  PutBytes(out, model.m_vertices.size());
  for (const auto& v : model.m_vertices) PutBytes(out, v);
  for (const auto p : model.m_vertexPairBones) PutBytes(out, p);
  for (const auto& b : model.m_vertexBones) PutBytes(out, b);
  for (const auto& w : model.m_vertexWeights) PutBytes(out, w);
  PutBytes(out, model.m_faces.size());
  for (const auto& face : model.m_faces) {
    PutBytes(out, face.m_material);
    PutBytes(out, face.m_indices.size());
    for (const auto i : face.m_indices) PutBytes(out, i);
    PutBytes(out, face.m_uvs.size());
    for (const auto& uv : face.m_uvs) PutBytes(out, uv);
    PutBytes(out, face.m_corners.size());
    PutBytes(out, face.m_normal);
  }
  return out;
}

// Reads the text into a fresh scene holding `materials` materials (faces' materials are offset
// by the scene's count); texture names resolve inside a folder that does not exist.
inline TextRead ReadModelText(std::string_view text, bool plainLines, std::size_t materials = 0) {
  scene::DOrezErodoz3O scene;
  scene.m_materials.resize(materials);
  scene::CModel model;
  TextRead read;
  std::FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  if (stream == nullptr) return read;
  read.opened = true;
  {
    importer::LoaderMQO loader(scene, stream, u"/nonexistent-model-folder");
    loader.SetFinishModel(false);
    loader.SetPlainLineReading(plainLines);
    read.result = loader.Load(u"model.mqo", model);
  }
  std::fclose(stream);
  read.fields = LineFields(model);
  return read;
}

}  // namespace modeltest
