// Feeds arbitrary bytes to the scene-file conversion (the checks before Assimp, Assimp, and
// everything after it: materials and their images, bones, animation sampling, the file's normals)
// as the contents of a model file, then builds the normals the model would get on a device. The first byte chooses the format the rest is read as; the file is written into a folder
// of its own, so that names inside it (buffers, material libraries, textures) find nothing else.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz/support/FuzzScene.h"
#include "import/LoaderMQO.h"
#include "import/Normals.h"
#include "import/SceneFileReader.h"
#include "platform/Encoding.h"

namespace {

constexpr std::array<const char*, 5> kNames{"fuzz.gltf", "fuzz.glb", "fuzz.obj", "fuzz.pmx",
                                             "fuzz.vrm"};

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path f = std::filesystem::temp_directory_path() /
                              ("scene-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

}  // namespace

// Assimp (from the system, not built with the sanitizers) loses a few bytes on some malformed
// files; that is its own fault and no fault of ours, so the leak check passes over what Assimp
// allocates, and still watches everything else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libassimp.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::FuzzScene();  // the program's messages dropped
  if (size < 2) return 0;
  const std::filesystem::path file = Folder() / kNames[data[0] % kNames.size()];
  {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen(file.c_str(), "wb"),
                                                           &std::fclose);
    if (!out || std::fwrite(data + 1, 1, size - 1, out.get()) != size - 1) return 0;
  }
  // Small limits: an input may ask for as much as they allow, and the fuzzer must stay fast.
  importer::SceneFileLimits limits;
  limits.vertices = 100'000;
  limits.faces = 100'000;
  limits.bones = 256;
  limits.framesPerAnimation = 600;
  limits.animationMatrices = 100'000;
  limits.nodes = 10'000;
  importer::ModelData model;
  std::string reason;
  if (importer::ConvertSceneFile(platform::FromUtf8(file.string()), model, &reason, limits) ==
          importer::kLoadOk &&
      !model.fileNormals) {
    importer::ComputeNormals(model.model);
  }
  std::filesystem::remove(file);
  return 0;
}
