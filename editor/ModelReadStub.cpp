// Stand-in for the model reading module while it is being written: the data half only waits
// (about a second for each MB of the file, checking the cancel flag and telling its progress),
// the finishing half reads the file on the device's thread with today's reader.
#include <chrono>
#include <filesystem>
#include <thread>

#include "import/LoaderMQO.h"
#include "import/ModelFormats.h"
#include "import/ModelRead.h"
#include "platform/Encoding.h"

namespace importer {

std::string ModelReadText(const ModelReadResult& result) {
  static const char* const kTexts[] = {"read",          "cannot be opened", "not a model format",
                                       "malformed",     "unreadable",       "too large",
                                       "out of memory", "timed out",        "crashed",
                                       "cancelled"};
  std::string text = kTexts[static_cast<int>(result.status)];
  if (!result.reason.empty()) text += ": " + result.reason;
  return text;
}

ModelReadBudget BudgetForFileSize(std::uint64_t, const ModelReadBudget& settings) {
  return settings;
}

ModelReadResult ReadModelData(std::u16string_view path, ModelData& data,
                              ModelReadControl* control) {
  const std::filesystem::path file(platform::ToUtf8(path));
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return {ModelReadStatus::CannotOpen, {}};
  const auto size = std::filesystem::file_size(file, ec);
  const int steps = static_cast<int>(size / 50'000);
  for (int i = 0; i < steps; ++i) {
    if (control && control->cancel) return {ModelReadStatus::Cancelled, {}};
    if (control && control->progress) control->progress(double(i) / steps, "stub");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  data.model.m_name = std::u16string(path);
  return {};
}

ModelReadResult FinishModel(scene::DOrezErodoz3O& scene, ModelData&& data, scene::CModel& model) {
  std::string reason;
  const int code = ReadModelFileResult(scene, data.model.m_name, model, &reason);
  if (code == kLoadOk) return {};
  return {code == kLoadCannotOpen ? ModelReadStatus::CannotOpen : ModelReadStatus::Unreadable,
          std::string(LoadResultText(code)) + (reason.empty() ? "" : ": " + reason)};
}

ModelReadResult ReadModel(scene::DOrezErodoz3O& scene, std::u16string_view path,
                          scene::CModel& model, ModelReadControl* control) {
  ModelData data;
  ModelReadResult read = ReadModelData(path, data, control);
  if (!read.ok()) return read;
  return FinishModel(scene, std::move(data), model);
}

}  // namespace importer
