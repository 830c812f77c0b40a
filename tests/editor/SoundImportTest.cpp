// Sounds added from any audio file: WAV files copied, other audio converted by ffmpeg, names never
// taken from a sound already there, and nothing left behind when a file cannot be added.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "editor/SoundImport.h"
#include "engine/audio/WavReader.h"
#include "platform/Process.h"
#include "tests/editor/EditorFixtures.h"

namespace editortest {
namespace {

namespace fs = std::filesystem;

const fs::path kFfmpeg = "/usr/bin/ffmpeg";

using editortest::Bytes;

// A half-second 440 Hz tone in the given file (its format from the extension).
void Tone(const fs::path& file) {
  ASSERT_EQ(platform::RunToEnd(kFfmpeg, {"-nostdin", "-y", "-loglevel", "error", "-f", "lavfi",
                                         "-i", "sine=frequency=440:duration=0.5", file.string()}),
            "");
}

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class SoundImport : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kFfmpeg)) GTEST_SKIP() << kFfmpeg << " is not installed";
    fs::create_directories(outside_);
  }
  ScratchFolder scratch_{"sound-import"};
  fs::path outside_ = scratch_.Path() / "mine";
  fs::path sounds_ = scratch_.Path() / "story" / "WAV";
};

TEST_F(SoundImport, AWavIsCopiedAsItIsAndNeverOverAnotherSound) {
  ASSERT_NO_FATAL_FAILURE(Tone(outside_ / "door.wav"));
  const auto first = editor::AddSoundFile(outside_ / "door.wav", sounds_, kFfmpeg);
  ASSERT_FALSE(first.error) << first.error.reason;
  EXPECT_EQ(first.written, sounds_ / "door.wav");
  EXPECT_EQ(Bytes(first.written), Bytes(outside_ / "door.wav"));

  // Another sound of the same name keeps the first one.
  ASSERT_NO_FATAL_FAILURE(Tone(outside_ / "other.wav"));
  fs::create_directories(outside_ / "b");
  fs::copy_file(outside_ / "other.wav", outside_ / "b" / "door.wav");
  const auto second = editor::AddSoundFile(outside_ / "b" / "door.wav", sounds_, kFfmpeg);
  ASSERT_FALSE(second.error) << second.error.reason;
  EXPECT_EQ(second.written, sounds_ / "door-2.wav");
  EXPECT_EQ(Bytes(sounds_ / "door.wav"), Bytes(outside_ / "door.wav"));

  // A sound already in the folder stays as it is.
  const auto again = editor::AddSoundFile(sounds_ / "door.wav", sounds_, kFfmpeg);
  EXPECT_FALSE(again.error);
  EXPECT_EQ(FilesIn(sounds_), (std::vector<std::string>{"door-2.wav", "door.wav"}));
}

// The sound bank finds a sound by its name in lower case: a name that differs from one there only
// in case is taken as well, or the new sound could never be chosen.
TEST_F(SoundImport, ANameThatDiffersOnlyInCaseIsTaken) {
  struct Case {
    std::vector<std::string> there;
    std::string added;
    std::string written;
  };
  for (const Case& c : {
           Case{{"Voice.wav"}, "voice.wav", "voice-2.wav"},
           Case{{"VOICE.WAV", "Voice-2.wav"}, "voice.wav", "voice-3.wav"},
           Case{{"voice.wav"}, "Voice.WAV", "Voice-2.wav"},
           Case{{"ＤＯＯＲ.wav"}, "ｄｏｏｒ.wav", "ｄｏｏｒ-2.wav"},
           Case{{"Voice.wav"}, "声.wav", "声.wav"},
       }) {
    ScratchFolder scratch("sound-case");
    const fs::path sounds = scratch.Path() / "WAV";
    fs::create_directories(sounds);
    for (const std::string& name : c.there) std::ofstream(sounds / name) << name;
    std::ofstream(scratch.Path() / c.added) << "new";
    const auto added = editor::AddSoundFile(scratch.Path() / c.added, sounds, kFfmpeg);
    ASSERT_FALSE(added.error) << added.error.reason;
    EXPECT_EQ(added.written, sounds / c.written) << c.added;
    EXPECT_EQ(Bytes(added.written), "new") << c.added;
    for (const std::string& name : c.there) EXPECT_EQ(Bytes(sounds / name), name) << name;
  }
}

TEST_F(SoundImport, OtherAudioIsConvertedToAWavTheBankReads) {
  for (const char* name : {"tune.ogg", "voice.mp3", "bell.flac"}) {
    ASSERT_NO_FATAL_FAILURE(Tone(outside_ / name));
    const auto added = editor::AddSoundFile(outside_ / name, sounds_, kFfmpeg);
    ASSERT_FALSE(added.error) << name << ": " << added.error.reason;
    EXPECT_EQ(added.written, sounds_ / (fs::path(name).stem().string() + ".wav"));
    const engine::audio::WavFile wav = engine::audio::ReadWavFile(added.written);
    ASSERT_EQ(wav.result, engine::audio::kOk) << name;
    EXPECT_EQ(wav.format.bitsPerSample, 16) << name;
    ASSERT_GT(wav.format.blockAlign, 0) << name;
    const double seconds = static_cast<double>(wav.data.size()) /
                           (static_cast<double>(wav.format.samplesPerSec) * wav.format.blockAlign);
    EXPECT_NEAR(seconds, 0.5, 0.06) << name;
  }
}

TEST_F(SoundImport, AFileThatCannotBeAddedLeavesNothingBehind) {
  std::ofstream(outside_ / "broken.mp3") << "not audio at all";
  std::ofstream(outside_ / "notes.txt") << "words";
  ASSERT_NO_FATAL_FAILURE(Tone(outside_ / "tune.ogg"));
  struct Case {
    fs::path source;
    fs::path ffmpeg;
  };
  for (const Case& c :
       {Case{outside_ / "broken.mp3", kFfmpeg}, Case{outside_ / "notes.txt", kFfmpeg},
        Case{outside_ / "missing.ogg", kFfmpeg}, Case{outside_ / "tune.ogg", fs::path()}}) {
    const auto added = editor::AddSoundFile(c.source, sounds_, c.ffmpeg);
    EXPECT_TRUE(added.error) << c.source;
    EXPECT_EQ(added.error.path, c.source);
  }
  EXPECT_TRUE(!fs::exists(sounds_) || fs::is_empty(sounds_)) << FilesIn(sounds_).size();
  EXPECT_TRUE(editor::IsSoundFileName("a.OGG"));
  EXPECT_FALSE(editor::IsSoundFileName("a.ogg.txt"));
}

}  // namespace
}  // namespace editortest
