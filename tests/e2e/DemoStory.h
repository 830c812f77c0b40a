#pragma once
// The demo story as the end-to-end tests see it: the committed files copied into a folder of the
// test's own, built into a document and packed with varirer-cli; the package read back; where a
// point of a row's model shows in a view of a given size; PNG pixels.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scene/CWavData.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"
#include "tests/support/RunProgram.h"

namespace e2e {

namespace fs = std::filesystem;

// The demo's rows, by name.
inline constexpr int kCameraRow = 0;
inline constexpr int kUsagiBalloonRow = 5;
inline constexpr int kRoboBalloonRow = 6;
inline constexpr int kRingoRow = 7;
inline constexpr int kMikanRow = 8;
// The check-box square, in its balloon model's coordinates.
inline constexpr scene::Float3 kCheckSquare{-116.0f, 0.0f, 1.0f};

fs::path SourceDemo();
std::string Cli();

testsupport::ProgramResult RunCli(const std::vector<std::string>& args);

// A folder of the test's own, removed when the object goes away.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Copies the committed demo into folder/demo and builds folder/demo/Demo.varirer from its story,
// after `edit` (when given) has changed the copy of story.json. Returns the document path; the
// result of the build in `built`.
fs::path BuildDemoDocument(const fs::path& folder, testsupport::ProgramResult& built,
                           const std::function<void(const fs::path& story)>& edit = {});

// The package as the player reads it (no graphics, no voices).
struct Package {
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  std::vector<scene::CWavData> sounds;
};
void ReadPackage(const fs::path& path, Package& package);

// Where a point of row's model (in the model's own coordinates) shows in a view of width x height
// pixels, seen through the camera row's key at frame as the player's camera rests there.
bool WindowPoint(const Package& package, int row, int frame, scene::Float3 local, int width,
                 int height, float& x, float& y);

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // rows top first
  const unsigned char* At(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
  }
};
Image ReadPng(const fs::path& path);

struct Rgb {
  int r, g, b;
};
bool Near(const unsigned char* p, Rgb c, int tolerance);

// The bytes of a WAV file's data chunk (empty when there is none).
std::vector<std::uint8_t> WavData(const fs::path& path);

}  // namespace e2e
