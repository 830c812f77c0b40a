#pragma once
// Shared helpers of the import tests: a scratch folder, reading model text, writing PNG files.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gpu/headless/HeadlessDevice.h"
#include "import/ModelRead.h"
#include "scene/DOrezErodoz3O.h"

namespace importer::test {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes bytes to a file below the folder (creating subfolders); returns its path.
  std::filesystem::path Write(const std::string& name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

// A scene on a headless device, with one model appended for reading into.
struct LoadedModel {
  std::unique_ptr<scene::DOrezErodoz3O> scene;
  std::shared_ptr<gpu::HeadlessDevice> device;
  int result = 0;
  importer::ModelReadResult read;  // the whole result of the read
  scene::CModel& model() { return scene->m_models.back(); }
};

// An empty scene on a fresh headless device, with one empty model.
LoadedModel NewScene();

// Reads a model file into a new scene (or into the given scene's last model).
LoadedModel ReadFile(const std::filesystem::path& file);
int ReadInto(LoadedModel& loaded, const std::filesystem::path& file);

// Writes text as a model file in its own scratch folder and reads it.
LoadedModel ReadText(std::string_view text);

// The two header lines every model file starts with.
inline constexpr std::string_view kHeader = "Metasequoia Document\r\nFormat Text Ver 1.1\r\n";

// A PNG image of the given colour type (0 grey, 4 grey+alpha, 2 RGB, 6 RGBA) and bit depth (8 or
// 16) from raw samples (16-bit samples big-endian, as PNG stores them), written uncompressed.
std::string MakePng(int width, int height, int colorType, int bitDepth,
                    const std::vector<std::uint8_t>& samples);

// Collects the messages shown while it lives.
class MessageCatcher {
 public:
  MessageCatcher();
  ~MessageCatcher();
  std::vector<std::u16string> messages;
};

}  // namespace importer::test
