// Listing a sound folder through the file-only filter.
#include <gtest/gtest.h>

#include <algorithm>

#include "AudioTestSupport.h"
#include "engine/audio/FindFiles.h"

namespace {

using namespace engine::audio;
using namespace audio_test;

// Matching ignores letter case, and the name ".wav" counts as having the extension. The directory
// f.wav and g.wav, a symlink to it, are left out. h.wav, a symlink to a file, is listed.
TEST(FindFiles, ListsOnlyFilesWithTheExtensionInAnyCase) {
  TempFolder folder;
  for (const char* name : {"a.WAV", "b.txt", "c.Wav", "d.wav.bak", "wav", ".wav", "e.wav"}) {
    WriteFile(folder.path() / name, {});
  }
  std::filesystem::create_directory(folder.path() / "f.wav");
  std::filesystem::create_symlink(folder.path() / "f.wav", folder.path() / "g.wav");
  std::filesystem::create_symlink(folder.path() / "e.wav", folder.path() / "h.wav");

  std::vector<std::u16string> names;
  CFileOnlyFilter filter({u".wav"});
  ASSERT_EQ(FindFiles(folder.path(), names, filter), kOk);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u".wav", u"a.WAV", u"c.Wav", u"e.wav", u"h.wav"}));
}

TEST(FindFiles, FilterAnswers) {
  struct Case {
    std::vector<std::u16string> extensions;
    FolderEntry entry;
    int answer;
  };
  // An answer of 0 takes the entry and 1 skips it. The last case shows that full-width ＷＡＶ does
  // not match ".wav".
  const Case cases[] = {
      {{u".wav"}, {u"a.WAV", false}, 0},
      {{u".wav"}, {u"a.wav", true}, 1},       // folders never
      {{}, {u"readme", false}, 0},            // no extensions: every file
      {{}, {u"sub", true}, 1},
      {{u".wav"}, {u"a.wav.txt", false}, 1},  // the extension is from the last dot
      {{u".wav"}, {u"a", false}, 1},
      {{u".txt", u".WAV"}, {u"x.wav", false}, 0},
      {{u".wav"}, {u"ＡＢ.ＷＡＶ", false}, 1},  // full-width letters are other letters
  };
  for (const auto& c : cases) {
    CFileOnlyFilter filter(c.extensions);
    EXPECT_EQ(filter.Filter(c.entry), c.answer) << std::string(c.entry.name.begin(), c.entry.name.end());
  }
}

// TakeOne answers 0 to the first entry and -1 to the second, so listing stops with one name, seen
// is 2, and "stale" has been cleared. A missing folder returns kFail and leaves names empty even
// though it held a name before.
TEST(FindFiles, ANegativeAnswerEndsTheListingAndAMissingFolderFails) {
  TempFolder folder;
  for (const char* name : {"1.wav", "2.wav", "3.wav"}) WriteFile(folder.path() / name, {});
  struct TakeOne : IFilterFile {
    int seen = 0;
    // The post-increment compares the old count, so only the first call gets 0.
    int Filter(const FolderEntry&) override { return seen++ == 0 ? 0 : -1; }
  } takeOne;
  std::vector<std::u16string> names{u"stale"};
  EXPECT_EQ(FindFiles(folder.path(), names, takeOne), kOk);
  EXPECT_EQ(names.size(), 1u);
  EXPECT_EQ(takeOne.seen, 2);

  CFileOnlyFilter filter({u".wav"});
  EXPECT_EQ(FindFiles(folder.path() / "missing", names, filter), kFail);
  EXPECT_TRUE(names.empty());
}

}  // namespace
