// A program fed through pipes: its standard input and fd 3 carry what is written to pipes 0 and
// 1, its end is reported, its errors land in the log, and a program that stops reading makes
// writes fail instead of ending the writer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/PipedProcess.h"
#include "tests/video/VideoTools.h"

namespace videotest {
namespace {

TEST(PipedProcess, TwoPipesReachStdinAndFd3AndTheEndIsReported) {
  ::signal(SIGPIPE, SIG_IGN);
  Scratch scratch("piped-process");
  const fs::path log = scratch.Path() / "log.txt";
  const struct {
    std::string first, second, ended;
  } cases[] = {
      {"same bytes\n", "same bytes\n", ""},
      {"same bytes\n", "other bytes\n", "ended with status 1"},
  };
  for (const auto& c : cases) {
    platform::PipedProcess cmp;
    ASSERT_EQ(cmp.Start("/usr/bin/cmp", {"-s", "-", "/dev/fd/3"}, 2, log), "");
    EXPECT_TRUE(cmp.Write(0, c.first.data(), c.first.size()));
    EXPECT_TRUE(cmp.Write(1, c.second.data(), c.second.size()));
    EXPECT_EQ(cmp.Wait(), c.ended) << c.second;
  }

  // Its errors go to the log.
  platform::PipedProcess missing;
  ASSERT_EQ(missing.Start("/usr/bin/cmp", {"-", (scratch.Path() / "gone").string()}, 1, log), "");
  EXPECT_EQ(missing.Wait(), "ended with status 2");
  std::ifstream in(log);
  const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(said.find("gone"), std::string::npos) << said;

  // A program that cannot be started says why.
  platform::PipedProcess none;
  EXPECT_EQ(none.Start(scratch.Path() / "no-such-program", {}, 1, log), "No such file or directory");
}

// The pipes reach their numbers wherever the caller's descriptors lie: the caller's lowest free
// descriptors are taken so that the pipes land around 100, one read end at 100 itself.
TEST(PipedProcess, EachPipeReachesItsNumberWhereverThePipesLie) {
  ::signal(SIGPIPE, SIG_IGN);
  Scratch scratch("piped-process");
  const fs::path log = scratch.Path() / "log.txt";
  for (const int lowestFree : {0, 96, 97, 98, 99, 100}) {
    std::vector<int> held;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
      if (fd >= lowestFree) {
        ::close(fd);
        break;
      }
      held.push_back(fd);
    }
    for (const std::string& second : {std::string("one\n"), std::string("two\n")}) {
      platform::PipedProcess cmp;
      ASSERT_EQ(cmp.Start("/usr/bin/cmp", {"-s", "-", "/dev/fd/3"}, 2, log), "");
      const std::string first = "one\n";
      EXPECT_TRUE(cmp.Write(0, first.data(), first.size())) << lowestFree;
      EXPECT_TRUE(cmp.Write(1, second.data(), second.size())) << lowestFree;
      EXPECT_EQ(cmp.Wait(), second == first ? "" : "ended with status 1") << lowestFree;
    }
    for (int fd : held) ::close(fd);
  }
}

TEST(PipedProcess, WritesFailOnceTheProgramHasEnded) {
  ::signal(SIGPIPE, SIG_IGN);
  Scratch scratch("piped-process");
  platform::PipedProcess done;
  ASSERT_EQ(done.Start("/usr/bin/true", {}, 1, scratch.Path() / "log.txt"), "");
  const std::string block(8 << 20, 'x');  // more than a pipe holds (1 MiB here)
  EXPECT_FALSE(done.Write(0, block.data(), block.size()));
  EXPECT_EQ(done.Wait(), "");
}

}  // namespace
}  // namespace videotest
