/*
 * Helpers that give the end-to-end tests a demo story of their own and ways to inspect the
 * results. BuildDemoDocument copies the committed demo into a ScratchFolder and builds it with
 * varirer-cli, and RunCli then packs it. ReadPackage loads the package back into a Package.
 * WindowPoint uses that Package to project a model point into pixel coordinates of a view. ReadPng
 * and Near compare screen pixels, and WavData pulls the data chunk out of a WAV file.
 */
#include "tests/e2e/DemoStory.h"

#include <unistd.h>

#include <cstring>
#include <fstream>

#include <stb_image.h>

#include "engine/math/Matrix.h"
#include "engine/math/RowMatrices.h"
#include "scene/Document.h"

namespace e2e {

fs::path SourceDemo() { return fs::path(VARIRER_SOURCE_DIR) / "samples" / "demo"; }
std::string Cli() { return std::string(VARIRER_BIN_DIR) + "/varirer-cli"; }

testsupport::ProgramResult RunCli(const std::vector<std::string>& args) {
  return testsupport::RunProgram(Cli(), args);
}

// The process id in the name keeps parallel test processes apart; remove_all first clears anything
// left by an earlier run with the same id.
ScratchFolder::ScratchFolder(const std::string& name)
    : path_(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
  fs::remove_all(path_);
  fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

fs::path BuildDemoDocument(const fs::path& folder, testsupport::ProgramResult& built,
                           const std::function<void(const fs::path& story)>& edit) {
  const fs::path demo = folder / "demo";
  // overwrite_existing lets the copy land on a folder that already holds files.
  fs::copy(SourceDemo(), demo, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // The edit runs before the build, so the build reads the changed story.json.
  if (edit) edit(demo / "story.json");
  const fs::path document = demo / "Demo.varirer";
  built = RunCli({"build", (demo / "story.json").string(), "-o", document.string()});
  return document;
}

void ReadPackage(const fs::path& path, Package& package) {
  package.scene.m_fileKind = u"mrpak";
  scene::LoadDocumentFile(path, package.scene, package.rows, &package.sounds);
}

bool WindowPoint(const Package& package, int row, int frame, scene::Float3 local, int width,
                 int height, float& x, float& y) {
  // An out-of-range row returns false and leaves x and y untouched.
  if (row < 0 || static_cast<std::size_t>(row) >= package.rows.size()) return false;
  const scene::CTimeLine& camera = package.rows[kCameraRow];
  const scene::DOrezErodoz3O& s = package.scene;
  const engine::Float4x4 view = engine::CameraViewMatrixOf(camera.GetMotion(frame));
  const engine::Float4x4 projection = engine::MatrixPerspectiveFovRH(
      engine::ToRadians(s.m_fieldOfView), static_cast<float>(width) / static_cast<float>(height),
      s.m_nearClip, s.m_farClip);
  const engine::Float4x4 world = engine::GetWorldMatrix(package.rows[row], frame);
  // The point goes from model to world to camera space, then through the perspective projection,
  // giving coordinates from -1 to 1 across the view.
  const scene::Float3 clip = engine::Vec3TransformCoord(
      engine::Vec3TransformCoord(local, engine::MatrixMultiply(world, view)), projection);
  // -1 maps to the left edge and 1 to the right edge. Y is flipped because screen rows count
  // downward, so for example clip.y 0.5 in a 768-pixel view gives (1-0.5)/2*768 = 192.
  x = (clip.x + 1.0f) / 2.0f * static_cast<float>(width);
  y = (1.0f - clip.y) / 2.0f * static_cast<float>(height);
  // x and y are always written; true only when the depth lies between the near and far planes.
  return clip.z > 0.0f && clip.z < 1.0f;
}

Image ReadPng(const fs::path& path) {
  Image image;
  int channels = 0;
  // Asking for 3 channels drops any alpha, so At can always step 3 bytes per pixel; a failed load
  // returns no pixels.
  unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
  if (data == nullptr) return image;
  image.rgb.assign(data, data + static_cast<std::size_t>(image.width) * image.height * 3);
  stbi_image_free(data);
  return image;
}

bool Near(const unsigned char* p, Rgb c, int tolerance) {
  return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance &&
         std::abs(p[2] - c.b) <= tolerance;
}

std::vector<std::uint8_t> WavData(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, &bytes[at], 4);
    return v;
  };
  // The 12-byte RIFF header (id, size, form type) comes before the first chunk.
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return {};
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::uint32_t size = u32(at + 4);
    if (std::memcmp(&bytes[at], "data", 4) == 0) {
      // A data chunk claiming more bytes than the file holds gives an empty result.
      if (at + 8 + size > bytes.size()) return {};
      return std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                       bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + size));
    }
    // Chunks are padded to even length, so a chunk of size 5 moves the scan on by 8+5+1 = 14.
    at += 8 + size + (size & 1);
  }
  return {};
}

}  // namespace e2e
