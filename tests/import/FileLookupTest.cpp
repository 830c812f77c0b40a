// Files named with another letter case than on disk, and names that are not regular files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "TestSupport.h"
#include "import/FileLookup.h"
#include "import/LoaderMQO.h"
#include "import/Texture.h"
#include "platform/Encoding.h"

namespace importer {
namespace {

const std::string kModel = std::string(test::kHeader) +
                           "Material 1 {\n\t\"skin\" col(1 1 1 1) tex(\"Tex.PNG\")\n}\nEof\n";

TEST(FindFileIgnoringCase, TakesTheOneEntryWhoseNameMatchesWithoutCase) {
  test::TempDir dir;
  const auto exact = dir.Write("a/tex.png", "x");
  dir.Write("a/Twice.txt", "1");
  dir.Write("a/twice.TXT", "2");
  struct Case {
    std::string asked;
    std::filesystem::path found;
  } cases[] = {
      {"a/tex.png", exact},                   // the exact name wins
      {"a/Tex.PNG", exact},                   // another case finds the file
      {"a/TWICE.txt", dir.path() / "a/TWICE.txt"},  // two candidates: neither is taken
      {"a/none.png", dir.path() / "a/none.png"},    // nothing like it
      {"b/tex.png", dir.path() / "b/tex.png"},      // no such folder
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindFileIgnoringCase(dir.path() / c.asked), c.found) << c.asked;
  }
}

TEST(ReadModel, FindsModelAndTextureNamedInAnotherCase) {
  test::TempDir dir;
  dir.Write("tex.png", test::MakePng(1, 1, 2, 8, {10, 20, 30}));
  dir.Write("model.mqo", kModel);
  test::MessageCatcher catcher;
  auto loaded = test::ReadFile(dir.path() / "Model.MQO");
  ASSERT_EQ(loaded.result, kLoadOk);
  EXPECT_TRUE(catcher.messages.empty());
  const auto& material = loaded.scene->m_materials.at(0);
  EXPECT_EQ(material.m_texture, u"Tex.PNG");  // the name stays as written
  EXPECT_EQ(material.m_width, 1);
  ASSERT_TRUE(material.m_pixels);
  EXPECT_EQ(material.m_pixels->at(0), 10);
}

TEST(ReadModel, RefusesPipesAndFoldersWithoutWaiting) {
  test::TempDir dir;
  const auto pipe = dir.path() / "pipe.mqo";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "folder.mqo");
  for (const auto& path : {pipe, dir.path() / "folder.mqo"}) {
    // Nobody writes to the pipe: an open of it would wait for ever.
    auto read = std::async(std::launch::async, [&path] {
      auto loaded = test::NewScene();
      return test::ReadInto(loaded, path);
    });
    if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << path << " is waited on";
      // Release the waiting reader: a writer that opens and closes gives it the end of file.
      const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
    }
    EXPECT_EQ(read.get(), kLoadCannotOpen) << path;
  }
}

}  // namespace
}  // namespace importer
