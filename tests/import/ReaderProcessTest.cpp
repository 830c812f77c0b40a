// The guarded reader process: whatever a file makes the reader do (abort, run out of memory, run
// too long), the asking process gets a clear refusal and goes on, with no child or descriptor
// left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "import/ModelRead.h"
#include "import/ReaderProcess.h"
#include "platform/Encoding.h"
#include "tests/support/HostileModels.h"

#if defined(__SANITIZE_ADDRESS__)
#define READER_WITHOUT_MEMORY_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define READER_WITHOUT_MEMORY_LIMIT 1
#endif
#endif

namespace importer {
namespace {

namespace fs = std::filesystem;

// The descriptors this process has open.
std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// True when this process has no child, running or ended and not waited for.
bool NoChildren() {
  int status = 0;
  return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

// A glTF 1.0 document whose accessor runs past its buffer view: Assimp's reader stops the whole
// process on an assertion (SIGABRT).
std::string AbortingGltf() {
  return R"({"asset": {"version": "1.0"},
    "buffers": {"b": {"uri": "data:application/octet-stream;base64,)" + std::string(48, 'A') +
         R"(", "byteLength": 36}},
    "bufferViews": {"v": {"buffer": "b", "byteOffset": 0, "byteLength": 36, "target": 34962}},
    "accessors": {"pos": {"bufferView": "v", "byteOffset": 0, "componentType": 5126,
                          "count": 1000, "type": "VEC3"}},
    "meshes": {"m": {"primitives": [{"attributes": {"POSITION": "pos"}, "mode": 4}]}},
    "nodes": {"n": {"meshes": ["m"]}},
    "scenes": {"s": {"nodes": ["n"]}}, "scene": "s"})";
}

// A valid OBJ grid of side × side quads: large enough that reading it takes a while.
std::string LargeObj(int side) {
  std::string text;
  text.reserve(static_cast<std::size_t>(side + 1) * (side + 1) * 48);
  for (int y = 0; y <= side; ++y) {
    for (int x = 0; x <= side; ++x) {
      text += "v " + std::to_string(x) + " " + std::to_string(y) + " " +
              std::to_string((x * 7 + y * 3) % 5) + "\n";
    }
  }
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int a = y * (side + 1) + x + 1;
      text += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " +
              std::to_string(a + side + 2) + " " + std::to_string(a + side + 1) + "\n";
    }
  }
  return text;
}

class ReaderProcess : public ::testing::Test {
 protected:
  void SetUp() override { descriptors_ = OpenDescriptors(); }
  void TearDown() override {
    EXPECT_TRUE(NoChildren());
    EXPECT_EQ(OpenDescriptors(), descriptors_);
  }

  // Reads file through ReadModel into a scene holding one earlier material; the scene must be
  // as it was after a refusal.
  ModelReadResult Read(const fs::path& file, ModelReadControl* control = nullptr) {
    test::LoadedModel loaded = test::NewScene();
    loaded.scene->m_materials.emplace_back();
    const ModelReadResult result =
        ReadModel(*loaded.scene, platform::FromUtf8(file.string()), loaded.model(), control);
    if (!result.ok()) {
      EXPECT_EQ(loaded.scene->m_materials.size(), 1u) << file;
      EXPECT_TRUE(loaded.model().m_faces.empty()) << file;
    }
    return result;
  }

  test::TempDir dir_;
  std::size_t descriptors_ = 0;
};

TEST_F(ReaderProcess, AReaderThatAbortsIsReportedAsCrashed) {
  const ModelReadResult result = Read(dir_.Write("abort.gltf", AbortingGltf()));
  EXPECT_EQ(result.status, ModelReadStatus::Crashed);
  EXPECT_EQ(result.reason, "crashed with signal 6");
  EXPECT_EQ(ModelReadText(result), "the reader failed: crashed with signal 6");
}

TEST_F(ReaderProcess, TheWatchdogStopsAReaderThatPassesItsTime) {
  const fs::path file = dir_.Write("large.obj", LargeObj(400));
  ModelReadControl control;
  control.budget.seconds = 0.02;
  const ModelReadResult result = Read(file, &control);
  EXPECT_EQ(result.status, ModelReadStatus::TimedOut);
  EXPECT_EQ(result.reason, "took longer than 0.02 s");
}

TEST_F(ReaderProcess, AReaderPastItsMemoryBudgetIsRefused) {
#if defined(READER_WITHOUT_MEMORY_LIMIT)
  GTEST_SKIP() << "the address sanitizer's reader runs without an address-space limit";
#endif
  const fs::path file = dir_.Write("large.obj", LargeObj(400));
  ModelReadControl control;
  control.budget.memoryBytes = 96u << 20;
  const ModelReadResult result = Read(file, &control);
  EXPECT_TRUE(result.status == ModelReadStatus::OutOfMemory ||
              result.status == ModelReadStatus::TooLarge)
      << ModelReadText(result);
  // Within a budget that holds it, the same file reads.
  ModelReadControl enough;
  enough.budget.seconds = 600;
  const ModelReadResult read = Read(file, &enough);
  EXPECT_TRUE(read.ok()) << ModelReadText(read);
}

TEST_F(ReaderProcess, CancelFromAnotherThreadStopsTheReader) {
  const fs::path file = dir_.Write("large.obj", LargeObj(400));
  ModelReadControl control;
  control.budget.seconds = 600;
  std::promise<void> started;
  std::atomic<bool> told{false};
  control.progress = [&](double, std::string_view) {
    if (!told.exchange(true)) started.set_value();
  };
  std::thread canceller([&] {
    started.get_future().wait();
    control.cancel = true;
  });
  const ModelReadResult result = Read(file, &control);
  canceller.join();
  EXPECT_EQ(result.status, ModelReadStatus::Cancelled);
  EXPECT_EQ(ModelReadText(result), "cancelled");
}

// Every hostile model ends with a clear refusal, or a model, within the budgets its size sets;
// the asking process goes on.
TEST_F(ReaderProcess, HostileModelsAreRefusedOrReadWithinTheirBudgets) {
  using Status = ModelReadStatus;
  struct Case {
    const char* what;
    fs::path file;
    std::vector<Status> allowed;
    std::string reason;  // a part of the reason, when refused
  };
  const fs::path d = dir_.path();
  const std::vector<Case> cases = {
      {"glTF 1.0 accessor past its view", hostile::WriteAccessorPastView(d / "view"),
       {Status::Crashed}, "crashed with signal 6"},
      {"triangle fan of two indices", hostile::WriteShortTriangleFan(d / "fan"),
       {Status::Unreadable}, ""},
      {"NaN key time", hostile::WriteNanKeyTime(d / "nan"), {Status::Ok}, ""},
      // Read within its budgets, or stopped at one of them: the watchdog's time or the memory
      // limit, whichever the machine reaches first (Assimp's own copy of the scene is not in the
      // estimate).
      {"222 long animations over 100,000 nodes", hostile::WriteLongAnimations(d / "long"),
       {Status::Ok, Status::TooLarge, Status::TimedOut, Status::OutOfMemory}, ""},
      {"a polygon of 20,000 corners", hostile::WriteLargePolygon(d / "polygon"), {Status::Ok},
       ""},
      {"PMX of 2,000 materials and 1,000 bones", hostile::WriteManyMaterialsAndBones(d / "pmx"),
       {Status::TooLarge}, "materials × bones 2000000 passes the limit"},
      {"six materials over one large embedded image", hostile::WriteSharedLargeImage(d / "image"),
       {Status::TooLarge}, "more than the memory budget"},
  };
  for (const Case& c : cases) {
    const ModelReadResult result = Read(c.file);
    EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), result.status), c.allowed.end())
        << c.what << ": " << ModelReadText(result);
    if (!result.ok()) {
      EXPECT_NE(result.reason.find(c.reason), std::string::npos) << c.what << ": " << result.reason;
    }
  }
}

// The files a scene file needs beside it come from the reader too; a file that makes it abort
// has none to tell.
TEST_F(ReaderProcess, TellsTheCompanionsOfASceneFile) {
  const fs::path models = VARIRER_SCENE_MODELS;
  EXPECT_EQ(ReadSceneCompanions(models / "arm.gltf"), std::vector<std::string>{"arm.bin"});
  EXPECT_EQ(ReadSceneCompanions(models / "escape.obj"), std::vector<std::string>{"escape.mtl"});
  EXPECT_TRUE(ReadSceneCompanions(models / "prop.glb").empty());
  EXPECT_TRUE(ReadSceneCompanions(dir_.Write("abort.gltf", AbortingGltf())).empty());
}

TEST_F(ReaderProcess, AMissingReaderProgramIsAClearFailure) {
  ModelData data;
  const ModelReadResult result = RunModelReader(dir_.path() / "no-such-reader",
                                                dir_.Write("a.obj", "v 0 0 0\n"),
                                                BudgetForFileSize(8), nullptr, data);
  EXPECT_EQ(result.status, ModelReadStatus::Crashed);
  EXPECT_EQ(result.reason, "could not be started: No such file or directory");
}

}  // namespace
}  // namespace importer
