#include "import/ModelRead.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <system_error>

#include "import/DrawLists.h"
#include "import/FileLookup.h"
#include "import/LoaderMQO.h"
#include "import/ModelFormats.h"
#include "import/ModelInput.h"
#include "import/Normals.h"
#include "import/ReaderProcess.h"
#include "import/Texture.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

namespace importer {

namespace {

constexpr std::uint64_t kBaseMemoryBytes = 256ull << 20;
constexpr std::uint64_t kMemoryBytesPerFileByte = 64;
constexpr double kBaseSeconds = 10.0;
constexpr double kSecondsPerFileByte = 1.0 / 1'000'000.0;

// The facet of a model whose normals are the file's own: every face sharing a vertex meets there,
// which is what the file's joined vertices already say.
constexpr float kSharedVertexFacet = 180.0f;

ModelReadResult Refusal(ModelReadStatus status, std::string reason, int code = 0) {
  ModelReadResult result;
  result.status = status;
  result.reason = std::move(reason);
  result.code = code;
  return result;
}

// The MQO reader's codes as statuses.
ModelReadResult FromMqoCode(int code) {
  switch (code) {
    case kLoadOk:
      return {};
    case kLoadCannotOpen:
      return Refusal(ModelReadStatus::CannotOpen, std::string(LoadResultText(code)), code);
    case kLoadNotMqo:
    case kLoadBadFormat:
      return Refusal(ModelReadStatus::Unreadable, std::string(LoadResultText(code)), code);
    default:
      return Refusal(ModelReadStatus::Malformed, std::string(LoadResultText(code)), code);
  }
}

// An MQO text model read without a device: its materials taken into data with indices from 0,
// pixels decoded, no normals or draw lists yet.
ModelReadResult ReadMqoData(std::u16string_view path, ModelData& data) {
  scene::DOrezErodoz3O scratch;  // no device: textures are decoded, not created
  scene::CModel model;
  const int code = ReadMqoFile(scratch, path, model, /*finish=*/false);
  if (code != kLoadOk) return FromMqoCode(code);
  if (!FaceIndicesInRange(model)) return FromMqoCode(kLoadMalformed);
  data.model = std::move(model);
  data.materials = std::move(scratch.m_materials);
  data.fileNormals = false;
  return {};
}

// Adds first to a scene-wide material index as the MQO reader's int arithmetic does.
std::int32_t Offset(std::int32_t index, std::size_t first) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(index) +
                                   static_cast<std::uint32_t>(first));
}

}  // namespace

std::string_view ModelReadStatusName(ModelReadStatus status) {
  switch (status) {
    case ModelReadStatus::Ok:
      return "ok";
    case ModelReadStatus::CannotOpen:
      return "cannot-open";
    case ModelReadStatus::NotSupported:
      return "not-supported";
    case ModelReadStatus::Malformed:
      return "malformed";
    case ModelReadStatus::Unreadable:
      return "unreadable";
    case ModelReadStatus::TooLarge:
      return "too-large";
    case ModelReadStatus::OutOfMemory:
      return "out-of-memory";
    case ModelReadStatus::TimedOut:
      return "timed-out";
    case ModelReadStatus::Crashed:
      return "crashed";
    case ModelReadStatus::Cancelled:
      return "cancelled";
  }
  return "unknown";
}

std::string ModelReadText(const ModelReadResult& result) {
  std::string text;
  if (result.code != 0 && !result.ok()) {
    // A reader's own refusal, in the words its result code has always had.
    text = LoadResultText(result.code);
    if (!result.reason.empty() && result.reason != text) text += ": " + result.reason;
    return text;
  }
  switch (result.status) {
    case ModelReadStatus::Ok:
      text = "read";
      break;
    case ModelReadStatus::CannotOpen:
      text = "the file cannot be opened";
      break;
    case ModelReadStatus::NotSupported:
      text = "not a model file the suite reads (" + ModelExtensionList(".", ", ") + ")";
      break;
    case ModelReadStatus::Malformed:
      text = "the file is malformed";
      break;
    case ModelReadStatus::Unreadable:
      text = "the file cannot be read";
      break;
    case ModelReadStatus::TooLarge:
      text = "the model goes beyond the reader's limits";
      break;
    case ModelReadStatus::OutOfMemory:
      text = "out of memory";
      break;
    case ModelReadStatus::TimedOut:
      text = "timed out";
      break;
    case ModelReadStatus::Crashed:
      text = "the reader failed";
      break;
    case ModelReadStatus::Cancelled:
      text = "cancelled";
      break;
  }
  if (!result.reason.empty() && result.reason != text) text += ": " + result.reason;
  return text;
}

ModelReadBudget BudgetForFileSize(std::uint64_t fileBytes, const ModelReadBudget& settings) {
  ModelReadBudget budget = settings;
  if (budget.memoryBytes == 0) {
    const std::uint64_t cap = ~std::uint64_t{0} / 2;
    budget.memoryBytes = fileBytes > (cap - kBaseMemoryBytes) / kMemoryBytesPerFileByte
                             ? cap
                             : kBaseMemoryBytes + kMemoryBytesPerFileByte * fileBytes;
  }
  if (!(budget.seconds > 0)) {
    budget.seconds = kBaseSeconds + static_cast<double>(fileBytes) * kSecondsPerFileByte;
  }
  return budget;
}

ModelReadResult ReadModelData(std::u16string_view path, ModelData& data,
                              ModelReadControl* control) {
  data = ModelData{};
  // The scene formats by their extension; everything else is read as MQO text, whatever its
  // extension (the camera and manipulator models are .mrmqo files).
  const bool sceneFile = IsSceneFileName(platform::NativePath(path));
  const std::filesystem::path file = FindFileIgnoringCase(platform::NativePath(path));
  // Only regular files: opening a pipe or a device would wait on it, or read without end.
  if (!IsRegularFile(file)) {
    std::error_code ec;
    return Refusal(ModelReadStatus::CannotOpen,
                   std::filesystem::exists(file, ec) ? "not a regular file" : "no such file",
                   kLoadCannotOpen);
  }
  if (control != nullptr && control->cancel.load()) {
    return Refusal(ModelReadStatus::Cancelled, {});
  }
  if (!sceneFile) {
    if (control != nullptr && control->progress) control->progress(0.0, "reading");
    try {
      ModelReadResult result = ReadMqoData(path, data);
      if (!result.ok()) {
        data = ModelData{};
      } else if (control != nullptr && control->progress) {
        control->progress(1.0, "read");
      }
      return result;
    } catch (const std::bad_alloc&) {
      data = ModelData{};
      return Refusal(ModelReadStatus::OutOfMemory, "out of memory");
    }
  }
  const ModelReadBudget budget =
      BudgetForFileSize(ModelInputBytes(file), control != nullptr ? control->budget
                                                                  : ModelReadBudget{});
  // The path as asked for (the conversion finds a name in another letter case itself and names
  // the model after the path it was given).
  std::error_code ec;
  const std::filesystem::path asked = std::filesystem::absolute(platform::NativePath(path), ec);
  ModelReadResult result = RunModelReader(ec ? file : asked, budget, control, data);
  if (!result.ok()) data = ModelData{};
  return result;
}

ModelReadResult FinishModel(scene::DOrezErodoz3O& scene, ModelData&& data, scene::CModel& model) {
  const std::size_t first = scene.m_materials.size();
  scene::CModel made = std::move(data.model);
  for (auto& face : made.m_faces) face.m_material = Offset(face.m_material, first);
  made.m_firstMaterial = Offset(made.m_firstMaterial, first);
  if (made.m_collisionMaterial >= 0) {
    made.m_collisionMaterial = Offset(made.m_collisionMaterial, first);
  }
  for (const auto& message : data.messages) platform::ShowMessage(message);

  scene.m_materials.reserve(first + data.materials.size());
  for (auto& material : data.materials) scene.m_materials.push_back(std::move(material));
  data.materials.clear();
  for (std::size_t m = first; m < scene.m_materials.size(); ++m) {
    scene::CMaterial& material = scene.m_materials[m];
    if (material.m_texture.empty()) continue;
    // Materials that share one decoded image share its texture too.
    const scene::CMaterial* owner = nullptr;
    for (std::size_t earlier = first; earlier < m && material.m_pixels; ++earlier) {
      const scene::CMaterial& candidate = scene.m_materials[earlier];
      if (candidate.m_pixels == material.m_pixels && candidate.m_textureView) {
        owner = &candidate;
        break;
      }
    }
    if (owner != nullptr) {
      material.m_textureView = owner->m_textureView;
    } else {
      CreateTexture(material, scene.m_device.get());
    }
  }

  if (data.fileNormals) {
    made.m_facet = kSharedVertexFacet;
  } else {
    ComputeNormals(made);
  }
  if (gpu::Failed(BuildDrawLists(made, scene.m_device.get()))) {
    made.ReleaseGraphics();
    for (std::size_t m = first; m < scene.m_materials.size(); ++m) {
      scene.m_materials[m].ReleaseTexture();
    }
    scene.m_materials.resize(first);
    return Refusal(ModelReadStatus::Malformed, "the draw lists could not be made", kLoadMalformed);
  }
  model = std::move(made);
  return {};
}

ModelReadResult ReadModel(scene::DOrezErodoz3O& scene, std::u16string_view path,
                          scene::CModel& model, ModelReadControl* control) {
  ModelData data;
  ModelReadResult result = ReadModelData(path, data, control);
  if (!result.ok()) return result;
  return FinishModel(scene, std::move(data), model);
}

}  // namespace importer
