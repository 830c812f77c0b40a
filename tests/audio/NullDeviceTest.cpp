// The sound bank on a real, silent output: OpenAL's null device mixes in real time without a
// sound card, so sounds start and end as they would on one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "AudioTestSupport.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "scene/Archive.h"

namespace {

using namespace engine::audio;
using namespace audio_test;

// Before OpenAL reads its configuration: only the null device exists in this program.
const bool kNullDriverOnly = (::setenv("ALSOFT_DRIVERS", "null", 1), true);

// Waits up to a few seconds for the bank to go quiet.
bool EndsWithin(const CAudio& bank, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (bank.IsPlaying()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(NullDevice, SoundsPlayAndEndInRealTime) {
  ASSERT_TRUE(kNullDriverOnly);
  TempFolder docs;
  std::filesystem::create_directory(docs.path() / "WAV");
  WriteFile(docs.path() / "WAV" / "a.wav", PcmWav(1, 22050, 16, Tone16(440, 0.5, 0.05, 22050)));

  std::vector<std::u16string> shown;
  auto previous = platform::SetMessageHandler([&](std::u16string_view text) { shown.emplace_back(text); });
  CAudio editor(platform::FromUtf8(docs.path().string()), u"WAV");
  platform::SetMessageHandler(previous);
  ASSERT_TRUE(editor.HasEngine());
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(editor.Play(u"a.wav"), kOk);

  scene::CArchive out;
  editor.Serialize(out);
  CAudio player;
  scene::CArchive in(out.TakeBuffer());
  player.Serialize(in);
  ASSERT_EQ(player.CreateVoices(), kOk);
  ASSERT_EQ(player.Play(u"a.wav", false), kOk);
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_TRUE(EndsWithin(player, std::chrono::seconds(5)));

  ASSERT_EQ(player.Play(u"a.wav", true), kOk);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_EQ(player.Play(scene::kStopSoundName, false), kOk);
  EXPECT_FALSE(player.IsPlaying());
}

}  // namespace
