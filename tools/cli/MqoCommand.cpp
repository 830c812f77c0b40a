// varirer-cli model FILE [--full] (also called as mqo): reads one model file (MQO, or a scene
// format through Assimp) into an empty scene on the headless device and prints what the reader
// made of it as JSON. A file that cannot be read gives its result code and, from a scene format,
// Assimp's reason.
#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "gpu/headless/HeadlessDevice.h"
#include "import/LoaderMQO.h"
#include "import/ModelRead.h"
#include "platform/Encoding.h"
#include "scene/DOrezErodoz3O.h"
#include "tools/cli/Commands.h"
#include "tools/cli/StoryJson.h"

namespace cli {

namespace {

using nlohmann::ordered_json;

// Each value goes through FloatJson, in the order given.
ordered_json Floats(std::initializer_list<float> values) {
  ordered_json array = ordered_json::array();
  for (const float v : values) array.push_back(FloatJson(v));
  return array;
}

ordered_json Float3Json(const scene::Float3& v) { return Floats({v.x, v.y, v.z}); }
ordered_json Float4Json(const scene::Float4& v) { return Floats({v.x, v.y, v.z, v.w}); }

ordered_json MaterialJson(const scene::CMaterial& m) {
  ordered_json j;
  j["name"] = platform::ToUtf8(m.m_name);
  j["color"] = Float4Json(m.m_color);
  j["diffuse"] = FloatJson(m.m_diffuse);
  j["ambient"] = FloatJson(m.m_ambient);
  j["emissive"] = FloatJson(m.m_emissive);
  j["specular"] = FloatJson(m.m_specular);
  j["power"] = FloatJson(m.m_power);
  j["texture"] = platform::ToUtf8(m.m_texture);
  j["toonColor"] = Float3Json(m.m_toonColor);
  j["width"] = m.m_width;
  j["height"] = m.m_height;
  j["channels"] = m.m_channels;
  return j;
}

// "bones" counts the tracks of animation `a`, and "frames" lists each track's length. When
// m_animationMaterials has no entry for `a`, "materials" is an empty array.
ordered_json AnimationJson(const scene::CModel& model, std::size_t a) {
  ordered_json j;
  j["name"] = platform::ToUtf8(model.m_animationNames[a]);
  j["bones"] = model.m_animations[a].size();
  ordered_json frames = ordered_json::array();
  for (const auto& bone : model.m_animations[a]) frames.push_back(bone.size());
  j["frames"] = std::move(frames);
  j["materials"] = a < model.m_animationMaterials.size() ? ordered_json(model.m_animationMaterials[a])
                                                          : ordered_json::array();
  return j;
}

ordered_json FaceJson(const scene::CFace& face) {
  ordered_json j;
  j["material"] = face.m_material;
  j["indices"] = face.m_indices;
  ordered_json uvs = ordered_json::array();
  for (const auto& uv : face.m_uvs) uvs.push_back(Floats({uv.u, uv.v}));
  j["uvs"] = std::move(uvs);
  j["normal"] = Float3Json(face.m_normal);
  ordered_json corners = ordered_json::array();
  for (const auto& corner : face.m_corners) corners.push_back(Float3Json(corner.normal));
  j["cornerNormals"] = std::move(corners);
  return j;
}

// The vertices as the device received them, 16 floats each.
ordered_json DrawDataJson(const scene::CDrawGroup& group) {
  // Reads the bytes the headless device holds for the group's vertex buffer; when it holds none,
  // the result is an empty array.
  ordered_json data = ordered_json::array();
  const auto* bytes = gpu::HeadlessDevice::BufferBytes(group.vertexBuffer);
  if (bytes == nullptr) return data;
  const std::size_t count = bytes->size() / sizeof(float);
  ordered_json vertex = ordered_json::array();
  for (std::size_t i = 0; i < count; ++i) {
    float value;
    std::memcpy(&value, bytes->data() + i * sizeof(float), sizeof value);
    vertex.push_back(FloatJson(value));
    // A row is pushed only when it reaches 16 floats, so a shorter tail is dropped: 40 floats give
    // two rows and the last 8 are lost.
    if (vertex.size() == 16) {
      data.push_back(std::move(vertex));
      vertex = ordered_json::array();
    }
  }
  return data;
}

// The result code of the output: the reader's own code where it gave one, else a code for each
// cause no reader gives.
int ResultCode(const importer::ModelReadResult& result) {
  // A success gives kLoadOk. Otherwise a non-zero reader code wins, and only when it is 0 does the
  // status choose the code; a TimedOut status with code 0 gives −9.
  if (result.ok()) return importer::kLoadOk;
  if (result.code != 0) return result.code;
  switch (result.status) {
    case importer::ModelReadStatus::CannotOpen:
      return importer::kLoadCannotOpen;
    case importer::ModelReadStatus::Unreadable:
      return importer::kLoadSceneUnreadable;
    case importer::ModelReadStatus::TooLarge:
      return importer::kLoadTooLarge;
    case importer::ModelReadStatus::OutOfMemory:
      return -8;
    case importer::ModelReadStatus::TimedOut:
      return -9;
    case importer::ModelReadStatus::Crashed:
      return -10;
    case importer::ModelReadStatus::Cancelled:
      return -11;
    // Any status not listed above counts as malformed.
    default:
      return importer::kLoadMalformed;
  }
}

ordered_json ModelJson(const scene::DOrezErodoz3O& scene, const scene::CModel& model,
                       const importer::ModelReadResult& result, bool full) {
  ordered_json j;
  j["result"] = ResultCode(result);
  j["status"] = importer::ModelReadStatusName(result.status);
  // A reason appears only on failure; when the reader gave none, the text comes from
  // ModelReadText.
  if (!result.ok()) {
    j["reason"] = result.reason.empty() ? importer::ModelReadText(result) : result.reason;
  }
  j["name"] = platform::ToUtf8(model.m_name);
  j["vertices"] = model.m_vertices.size();
  j["faces"] = model.m_faces.size();
  j["depth"] = model.m_depth;
  j["facet"] = FloatJson(model.m_facet);
  j["mirrorAxis"] = model.m_mirrorAxis;
  j["firstMaterial"] = model.m_firstMaterial;
  j["collisionMaterial"] = model.m_collisionMaterial;
  ordered_json materials = ordered_json::array();
  // The materials come from the whole scene, which here was created just for this read.
  for (const auto& m : scene.m_materials) materials.push_back(MaterialJson(m));
  j["materials"] = std::move(materials);
  ordered_json animations = ordered_json::array();
  // Taking the smaller count means a mismatch between names and tracks never indexes past either
  // list.
  const std::size_t animationCount =
      std::min(model.m_animationNames.size(), model.m_animations.size());
  for (std::size_t a = 0; a < animationCount; ++a) animations.push_back(AnimationJson(model, a));
  j["animations"] = std::move(animations);
  ordered_json groups = ordered_json::array();
  for (const auto& group : model.m_drawGroups) {
    ordered_json g;
    g["material"] = group.material;
    g["vertices"] = group.vertices.size();
    // The palette appears only when the group has one.
    if (!group.palette.empty()) g["palette"] = group.palette;
    if (full) g["data"] = DrawDataJson(group);
    groups.push_back(std::move(g));
  }
  j["drawGroups"] = std::move(groups);
  // Without --full the output stops here; --full adds the per-vertex lists and every face.
  if (!full) return j;

  ordered_json vertexList = ordered_json::array();
  for (const auto& v : model.m_vertices) vertexList.push_back(Float3Json(v));
  j["vertexList"] = std::move(vertexList);
  ordered_json bones = ordered_json::array();
  for (const auto& b : model.m_vertexBones) bones.push_back(Float4Json(b));
  j["vertexBones"] = std::move(bones);
  ordered_json weights = ordered_json::array();
  for (const auto& w : model.m_vertexWeights) weights.push_back(Float4Json(w));
  j["vertexWeights"] = std::move(weights);
  j["pairBones"] = model.m_vertexPairBones;
  ordered_json faces = ordered_json::array();
  for (const auto& face : model.m_faces) faces.push_back(FaceJson(face));
  j["faceList"] = std::move(faces);
  return j;
}

}  // namespace

// "--full" may appear anywhere. The first argument not starting with "--" is the file. A second
// file or any other "--" option gets the usage line, while a name starting with a single "-" is
// accepted as the file.
int RunMqo(const Args& args) {
  bool full = false;
  std::string file;
  for (const auto& arg : args) {
    if (arg == "--full") {
      full = true;
    } else if (file.empty() && !arg.starts_with("--")) {
      file = arg;
    } else {
      return Fail("usage: varirer-cli model FILE [--full]");
    }
  }
  if (file.empty()) return Fail("usage: varirer-cli model FILE [--full]");

  // A scene of its own: the model is read into an empty scene on the headless device.
  auto scene = std::make_unique<scene::DOrezErodoz3O>();
  scene->m_device = std::make_shared<gpu::HeadlessDevice>();
  // One empty model slot is added for the reader to fill, and back() refers to it from here on.
  scene->m_models.emplace_back();
  const importer::ModelReadResult result =
      importer::ReadModel(*scene, platform::FromUtf8(file), scene->m_models.back());
  // The exit status is 0 whether or not the read succeeded; the outcome is carried by "result" and
  // "status" in the JSON.
  std::cout << ModelJson(*scene, scene->m_models.back(), result, full).dump(2) << '\n';
  return 0;
}

}  // namespace cli
