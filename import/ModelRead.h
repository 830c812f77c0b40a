#pragma once
// The one way a model file comes in. MQO text models (.mqo, .mrba) are read here, by our own
// reader; every other format is read by the guarded reader process (`varirer-model-reader`),
// within memory and time budgets set from the file's size, so that nothing in a file from
// elsewhere can end, freeze or flood the process that asked for it.
//
// Reading has two halves. ReadModelData needs no device and may run on any thread: it reads the
// file into a ModelData (the model, its materials with their decoded pixels, no device objects).
// FinishModel runs on the device's thread: it appends the materials to the scene's list, creates
// their textures, builds the normals and the draw lists. ReadModel does both.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/CMaterial.h"
#include "scene/CModel.h"
#include "scene/DOrezErodoz3O.h"

namespace importer {

// How a read ended. Each failure keeps its own cause, so that a message can say which.
enum class ModelReadStatus {
  Ok,
  CannotOpen,    // no such file, not a regular file, or it cannot be opened
  NotSupported,  // not a model format the suite reads (by its extension)
  Malformed,     // the file breaks its format (reason says where)
  Unreadable,    // the format's reader refused the file (reason: its own words)
  TooLarge,      // an estimate before reading passed a budget (reason names it and the figure)
  OutOfMemory,   // the reader ran out of its memory budget
  TimedOut,      // the reader took longer than its time budget
  Crashed,       // the reader process died (reason: the signal) or answered malformed
  Cancelled,     // the caller asked it to stop
};

struct ModelReadResult {
  ModelReadStatus status = ModelReadStatus::Ok;
  std::string reason;  // in words for a message, empty when Ok
  // The result code of the reader behind the status (the kLoad* codes of the MQO reader and the
  // conversion), 0 when no reader gave one; kept for the command-line tool's stable output.
  int code = 0;
  bool ok() const { return status == ModelReadStatus::Ok; }
};

// The status's own text in words ("ok", "crashed", ...), for machine-readable output.
std::string_view ModelReadStatusName(ModelReadStatus status);

// Why a read ended, in words for a message: the words of the reader's result code (or, without
// one, the status's own text), then ": " and the reason when there is one.
std::string ModelReadText(const ModelReadResult& result);

// The budgets of one read of a file through the reader process. Defaults come from the file's
// size; both are settings of the caller.
struct ModelReadBudget {
  std::uint64_t memoryBytes = 0;  // 0: 256 MiB plus 64 bytes for each byte of the file
  double seconds = 0;             // 0: 10 s plus 1 s for each MB of the file
};
ModelReadBudget BudgetForFileSize(std::uint64_t fileBytes, const ModelReadBudget& settings = {});

// What a caller may hand to a read: a flag it sets to stop it (from any thread), and a function
// told how far the read has come (0 to 1) and at which stage, called on the reading thread.
struct ModelReadControl {
  std::atomic<bool> cancel{false};
  std::function<void(double fraction, std::string_view stage)> progress;
  ModelReadBudget budget;
};

// A model read and not yet on a device. Face material indices count from 0 in `materials`;
// FinishModel moves them to their place in the scene's list.
struct ModelData {
  scene::CModel model;
  std::vector<scene::CMaterial> materials;  // pixels decoded, no texture views
  // True when every face corner already carries the file's own normal (and every face its
  // normal): the facet rule then decides nothing, and FinishModel keeps them.
  bool fileNormals = false;
  // Messages the read gave about the file that did not stop it (a texture outside the model's
  // folder): FinishModel shows them, on the device's thread.
  std::vector<std::u16string> messages;
};

// Reads the model file at path (either separator; a symbolic link is followed) into data.
// Off the device's thread is fine. control may be null. The scene formats (by extension, see
// ModelFormats.h) go to the reader process; every other file is read as MQO text here, whatever
// its extension (the camera and manipulator models are .mrmqo files). A file that is not a
// regular file is refused (CannotOpen) before any reader starts.
ModelReadResult ReadModelData(std::u16string_view path, ModelData& data,
                              ModelReadControl* control = nullptr);

// Puts data into the scene: materials appended to its list, textures created, normals and draw
// lists built, the model moved into model. On a failure the scene is as it was.
ModelReadResult FinishModel(scene::DOrezErodoz3O& scene, ModelData&& data, scene::CModel& model);

// Both halves on the calling thread.
ModelReadResult ReadModel(scene::DOrezErodoz3O& scene, std::u16string_view path,
                          scene::CModel& model, ModelReadControl* control = nullptr);

}  // namespace importer
