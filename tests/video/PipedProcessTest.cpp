// A program fed through pipes: its standard input and fd 3 carry what is written to pipes 0 and
// 1, its end is reported, its errors land in the log, and a program that stops reading makes
// writes fail instead of ending the writer.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <string>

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
