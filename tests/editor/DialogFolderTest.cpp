// Where the editor's file dialogs open: the first existing folder of story, last used,
// documents and home.
#include <gtest/gtest.h>

#include <fstream>

#include "editor/DialogFolder.h"
#include "tests/editor/EditorFixtures.h"

namespace editortest {
namespace {

// Each case lists the story, last used, documents and home folders in that order and expects the
// first one that exists as a directory. An empty path, a removed folder and a regular file are all
// skipped, and when none qualifies the result is an empty path.
TEST(DialogFolder, TheFirstFolderThatIsThereWins) {
  ScratchFolder scratch("dialog-folder");
  const fs::path story = scratch.Path() / "story";
  const fs::path last = scratch.Path() / "last";
  const fs::path documents = scratch.Path() / "Documents";
  const fs::path home = scratch.Path();
  const fs::path gone = scratch.Path() / "gone";
  const fs::path file = scratch.Path() / "a-file";
  fs::create_directories(story);
  fs::create_directories(last);
  fs::create_directories(documents);
  // A regular file, so a case can show that a path that exists but is not a directory is passed
  // over.
  std::ofstream(file) << "not a folder";

  struct Case {
    const char* what;
    editor::DialogFolderChoices choices;
    fs::path expected;
  };
  const Case cases[] = {
      {"a saved story opens at its folder", {story, last, documents, home}, story},
      {"a new story at the folder used last", {{}, last, documents, home}, last},
      {"a folder that went away is passed over", {gone, gone, documents, home}, documents},
      {"a file is no folder", {file, {}, file, home}, home},
      {"nothing to open at", {{}, gone, {}, {}}, fs::path()},
  };
  for (const Case& c : cases) {
    // Puts the case's description in any failure message, since every case shares the one
    // expectation below.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(editor::DialogFolder(c.choices), c.expected);
  }
}

}  // namespace
}  // namespace editortest
