// varirer-cli mqo, run as a separate program: its stdout must be JSON alone.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "import/LoaderMQO.h"

// Passed to posix_spawn so the child inherits this process's environment variables.
extern char** environ;

namespace importer {
namespace {

// status holds the exit code when the child exited normally and -1 otherwise (killed by a signal,
// or never reaped); out is everything it wrote to stdout; err is what it wrote to stderr, read
// back from a file.
struct CliRun {
  int status = -1;
  std::string out, err;
};

// Reads until read returns 0 at end of input or -1 on error, appending each chunk. It closes fd
// itself, so the caller must not close it again.
std::string Drain(int fd) {
  std::string text;
  char buffer[65536];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, got);
  close(fd);
  return text;
}

// args is taken by value because argv needs writable char pointers from data(); the program path
// becomes argv[0]. Stdout goes through a pipe and stderr into errFile, so a child that writes much
// to stderr cannot stall on a full pipe that nobody reads.
CliRun RunCli(std::vector<std::string> args, const std::filesystem::path& errFile) {
  const std::string program = std::string(VARIRER_BIN_DIR) + "/varirer-cli";
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, the pipe's write end becomes fd 1 and the read end is closed, so only the parent
  // reads.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // O_TRUNC empties the file on each run, so run.err holds only this run's messages even when a
  // test reuses the same path.
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  CliRun run;
  EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its own write end before draining: while any writer stays open, read
  // never returns 0 and Drain would wait forever.
  close(out[1]);
  // Draining before waitpid matters: a child whose output fills the pipe blocks until someone
  // reads, so waiting first could hang both processes.
  run.out = Drain(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The stderr file is read only after waitpid, once the child can no longer write to it.
  std::ifstream err(errFile);
  run.err.assign(std::istreambuf_iterator<char>(err), {});
  return run;
}

TEST(MqoCommand, PrintsTheModelAsJson) {
  test::TempDir dir;
  const auto file = dir.Write(
      "m.mrba", std::string(test::kHeader) +
                    "Material 2 {\n\t\"\xE8\xB5\xA4\" col(1 0 0 1) tex(\"none.png\")\n"
                    "\t\"b\" col(0 1 0 1)\n}\n"
                    "Object \"o\" {\n\tfacet 30\n\tvertex 3 {\n\t\t0 0 0 B(1)\n\t\t1 0 0\n\t\t0 1 0\n\t}\n"
                    "\tface 2 {\n\t\t3 V(0 1 2) M(1) UV(0 0 1 0 0 1)\n\t\t2 V(0 1)\n\t}\n}\n"
                    "BoneAnimation \"walk\" {\n\tmaterials {\n\t\t1 0\n\t}\n\tbone {\n"
                    "\t\t1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n\t}\n}\n");
  const CliRun run = RunCli({"mqo", file.string(), "--full"}, dir.path() / "err.txt");
  EXPECT_EQ(run.status, 0);
  // The texture message goes to stderr; stdout stays JSON.
  EXPECT_NE(run.err.find("none.pngの読み込みに失敗しました。"), std::string::npos);
  const auto j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["result"], 0);
  EXPECT_EQ(j["name"], "m");
  EXPECT_EQ(j["vertices"], 3);
  EXPECT_EQ(j["faces"], 2);
  EXPECT_EQ(j["facet"], 30.0);
  // The name's bytes come back unchanged in the JSON.
  EXPECT_EQ(j["materials"][0]["name"], "\xE8\xB5\xA4");
  // A texture that failed to load leaves the material's texture empty.
  EXPECT_EQ(j["materials"][0]["texture"], "");
  EXPECT_EQ(j["materials"][1]["color"], nlohmann::json({0.0, 1.0, 0.0, 1.0}));
  EXPECT_EQ(j["animations"][0]["name"], "walk");
  // The bone block holds one matrix of 16 numbers, giving one bone and a frame list of [1]; the
  // materials block's "1 0" comes back as the list [1, 0].
  EXPECT_EQ(j["animations"][0]["bones"], 1);
  EXPECT_EQ(j["animations"][0]["frames"], nlohmann::json({1}));
  EXPECT_EQ(j["animations"][0]["materials"], nlohmann::json({1, 0}));
  // The triangle with M(1) forms group 0 with its three vertices. The two-corner face without M
  // forms group 1 with two entries in data.
  ASSERT_EQ(j["drawGroups"].size(), 2u);
  EXPECT_EQ(j["drawGroups"][0]["material"], 1);
  EXPECT_EQ(j["drawGroups"][0]["vertices"], 3);
  EXPECT_EQ(j["drawGroups"][1]["data"].size(), 2u);
  EXPECT_EQ(j["drawGroups"][0]["data"][0].size(), 16u);
  EXPECT_EQ(j["drawGroups"][0]["data"][0][8], 1.0);  // the first bone of vertex 0
  // Vertex 0's B(1) fills the first bone slot; the other three slots are zero.
  EXPECT_EQ(j["vertexBones"][0], nlohmann::json({1.0, 0.0, 0.0, 0.0}));
  // No vertex gives a pair bone, so each of the three reads -1.
  EXPECT_EQ(j["pairBones"], nlohmann::json({-1, -1, -1}));
  EXPECT_EQ(j["faceList"][0]["uvs"][1], nlohmann::json({1.0, 0.0}));
  EXPECT_EQ(j["faceList"][0]["cornerNormals"].size(), 3u);
  EXPECT_EQ(j["faceList"][1]["indices"], nlohmann::json({0, 1}));
}

TEST(MqoCommand, ReportsResultCodes) {
  test::TempDir dir;
  const auto bad = dir.Write("bad.mqo", "Metasequoia Document\nFormat Text Ver 2\n");
  struct Case {
    std::string file;
    int result;
  };
  // A file that has only the header gives -4 and a missing file gives -5. The process still exits
  // with 0, because the failure is reported in the JSON result rather than the exit status.
  for (const Case& c : {Case{bad.string(), -4}, Case{(dir.path() / "none.mqo").string(), -5}}) {
    const CliRun run = RunCli({"mqo", c.file}, dir.path() / "err.txt");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(nlohmann::json::parse(run.out)["result"], c.result);
  }
  // Without a file argument the command itself fails with a nonzero exit status.
  EXPECT_NE(RunCli({"mqo"}, dir.path() / "err.txt").status, 0);
}

// The command's own name, model, reads the scene formats too; a file Assimp cannot read gives
// Assimp's reason beside its result code.
TEST(MqoCommand, ModelReadsSceneFormatsAndSaysWhyOneCannotBeRead) {
  test::TempDir dir;
  const CliRun arm =
      RunCli({"model", (std::filesystem::path(VARIRER_SCENE_MODELS) / "arm.glb").string()},
             dir.path() / "err.txt");
  // On failure the child's stderr is printed, to show why.
  ASSERT_EQ(arm.status, 0) << arm.err;
  const auto j = nlohmann::json::parse(arm.out);
  EXPECT_EQ(j["result"], 0);
  EXPECT_FALSE(j.contains("reason"));
  EXPECT_EQ(j["animations"][0]["name"], "Wave");
  EXPECT_EQ(j["animations"][0]["bones"], 2);

  // The JSON stops after its first key, so the file cannot be parsed.
  const auto broken = dir.Write("broken.gltf", "{\"asset\": ");
  const CliRun run = RunCli({"model", broken.string()}, dir.path() / "err.txt");
  EXPECT_EQ(run.status, 0);
  const auto failed = nlohmann::json::parse(run.out);
  EXPECT_EQ(failed["result"], kLoadSceneUnreadable);
  EXPECT_FALSE(failed["reason"].get<std::string>().empty());
  // A failed read still prints the model's fields, with no materials.
  EXPECT_TRUE(failed["materials"].empty());
}

// A file that makes Assimp abort ends the reader process, not the command: its output says so.
TEST(MqoCommand, ModelReportsAReaderThatAborted) {
  test::TempDir dir;
  // The 48 base64 'A' characters decode to 36 bytes, matching byteLength 36, while the accessor
  // asks for 1000 VEC3 entries from that 36-byte view.
  const auto file = dir.Write("abort.gltf", R"({"asset": {"version": "1.0"},
    "buffers": {"b": {"uri": "data:application/octet-stream;base64,)" + std::string(48, 'A') +
                                                        R"(", "byteLength": 36}},
    "bufferViews": {"v": {"buffer": "b", "byteOffset": 0, "byteLength": 36}},
    "accessors": {"p": {"bufferView": "v", "byteOffset": 0, "componentType": 5126,
                        "count": 1000, "type": "VEC3"}},
    "meshes": {"m": {"primitives": [{"attributes": {"POSITION": "p"}, "mode": 4}]}},
    "nodes": {"n": {"meshes": ["m"]}}, "scenes": {"s": {"nodes": ["n"]}}, "scene": "s"})");
  const CliRun run = RunCli({"model", file.string()}, dir.path() / "err.txt");
  EXPECT_EQ(run.status, 0);
  const auto j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["status"], "crashed");
  // The reader's abort shows as signal 6 in reason, and the model stays empty with zero faces.
  EXPECT_EQ(j["reason"], "crashed with signal 6");
  EXPECT_EQ(j["faces"], 0);
}

}  // namespace
}  // namespace importer
