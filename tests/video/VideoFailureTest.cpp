// A video that cannot be made says why, ends with a non-zero status and leaves no file behind;
// so does one stopped with Ctrl+C.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/support/ChildProcess.h"
#include "tests/video/VideoTools.h"

namespace videotest {
namespace {

// The files of a folder, hidden ones included.
std::vector<std::string> Listing(const fs::path& folder) {
  // The names are sorted because directory_iterator gives no set order, and the long-name test
  // compares the whole listing with one expected name.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Each case runs the video command as a child process and must end with status 1, print a message
// starting with "varirer-cli: " and its own text, and leave the output folder empty.
TEST(VideoFailure, ClearMessageNonZeroStatusAndNoFile) {
  Scratch scratch("video-failure");
  const fs::path out = scratch.Path() / "out";
  fs::create_directories(out);
  // A plain file is used as the parent of the output, so writing v.mp4 under it cannot succeed.
  const fs::path notAFolder = scratch.Path() / "plain.txt";
  std::ofstream(notAFolder) << "x";
  const fs::path junk = scratch.Path() / "junk.mrpak";
  std::ofstream(junk) << "not a package at all";
  // This empty folder becomes the child's whole PATH, so no ffmpeg can be found through it.
  const fs::path emptyPath = scratch.Path() / "no-programs";
  fs::create_directories(emptyPath);

  // For each case: the arguments after "video", extra environment entries for the child, and the
  // text its log must contain.
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string message;
  } cases[] = {
      {"unwritable output", {DemoPackage().string(), "-o", (notAFolder / "v.mp4").string()}, {},
       "v.mp4: cannot be written"},
      {"missing ffmpeg", {DemoPackage().string(), "-o", (out / "v.mp4").string()},
       {"PATH=" + emptyPath.string()}, "ffmpeg was not found"},
      {"unreadable package", {junk.string(), "-o", (out / "v.mp4").string()}, {},
       "junk.mrpak: not a package"},
      {"missing package", {(scratch.Path() / "gone.mrpak").string(), "-o", (out / "v.mp4").string()},
       {}, "gone.mrpak: the file cannot be found"},
      {"odd size", {DemoPackage().string(), "-o", (out / "v.mp4").string(), "--size", "321x240"},
       {}, "the size must be even"},
  };
  for (const auto& c : cases) {
    const fs::path log = scratch.Path() / "log.txt";
    std::vector<std::string> args = {"video"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    testsupport::ChildProcess child(Cli().string(), args, c.env, log);
    // This waits at most 3000 × 10 ms, about 30 seconds. A child still running after that fails
    // the status check below rather than hanging the test.
    for (int i = 0; i < 3000 && child.Running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(log);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(child.State(), "exited with status 1") << c.what << ": " << said;
    EXPECT_NE(said.find("varirer-cli: "), std::string::npos) << c.what;
    EXPECT_NE(said.find(c.message), std::string::npos) << c.what << ": " << said;
    // gtest evaluates the streamed message only when the expectation fails, so front() is called
    // only on a listing that is not empty.
    EXPECT_TRUE(Listing(out).empty()) << c.what << " left " << Listing(out).front();
  }
}

TEST(VideoFailure, CtrlCStopsAndRemovesThePartialFile) {
  Scratch scratch("video-interrupt");
  const fs::path out = scratch.Path() / "out";
  fs::create_directories(out);
  const fs::path log = scratch.Path() / "log.txt";
  testsupport::ChildProcess child(
      Cli().string(), {"video", DemoPackage().string(), "-o", (out / "v.mp4").string(), "--size",
                       "320x240"},
      {}, log);
  // Stopped once it is well under way: ffmpeg has been writing its file.
  ASSERT_TRUE(testsupport::WaitForText(log, "frames", std::chrono::seconds(60)));
  // This polls for up to 500 × 10 ms, about 5 seconds, for a name containing ".part" in the output
  // folder.
  bool writing = false;
  for (int i = 0; i < 500 && !writing; ++i) {
    for (const auto& name : Listing(out)) writing |= name.find(".part") != std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(writing);
  // The child must still be running when SIGINT goes out. The negative pid sends it to the process
  // group with the child's id, as a terminal's Ctrl+C reaches the whole foreground group,
  // including any ffmpeg in it.
  ASSERT_TRUE(child.Running());
  ::kill(-child.Pid(), SIGINT);
  // This waits at most about 10 seconds for the child to end after the signal.
  for (int i = 0; i < 1000 && child.Running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Status 130 is 128 plus SIGINT's number, 2.
  EXPECT_EQ(child.State(), "exited with status 130");
  std::ifstream in(log);
  const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(said.find("stopped; "), std::string::npos) << said;
  EXPECT_TRUE(Listing(out).empty());
}

// The temporary files of a video have names of their own length: any output name the folder takes
// is written, the longest included, and nothing else stays beside it.
TEST(VideoFailure, ALongOutputNameIsWritten) {
  Scratch scratch("video-long-name");
  // Each length gets its own folder, so the listing check sees only that run's files. 255 is the
  // usual longest file name on Linux file systems.
  for (const std::size_t length : {230u, 255u}) {
    const fs::path out = scratch.Path() / std::to_string(length);
    fs::create_directories(out);
    // This gives a name of exactly `length` characters: 255 gives 251 'v's and ".mp4".
    const std::string name = std::string(length - 4, 'v') + ".mp4";
    // A small size and a one-second video keep each run short.
    const auto run = RunCli({"video", DemoPackage().string(), "-o", (out / name).string(),
                             "--size", "160x120", "--seconds", "1"});
    EXPECT_EQ(run.status, 0) << length << ": " << run.err;
    // The folder must hold exactly the named video; any leftover temporary file makes the listing
    // longer.
    EXPECT_EQ(Listing(out), std::vector<std::string>{name}) << length;
  }
}

}  // namespace
}  // namespace videotest
