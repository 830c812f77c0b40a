// The sound bank on a machine without any sound device: a silent, whole bank, the start failure
// reported once, and no hang.
#include <gtest/gtest.h>

#include <cstdlib>

#include "AudioTestSupport.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "scene/Archive.h"

namespace {

using namespace engine::audio;
using namespace audio_test;

// Before OpenAL reads its configuration: no output driver is available to this program.
const bool kNoDriver = (::setenv("ALSOFT_DRIVERS", "no-such-driver", 1), true);

TEST(NoDevice, TheBankStaysSilentAndWhole) {
  ASSERT_TRUE(kNoDriver);
  TempFolder docs;
  std::filesystem::create_directory(docs.path() / "WAV");
  WriteFile(docs.path() / "WAV" / "a.wav", PcmWav(1, 22050, 16, Tone16(440, 0.5, 0.05, 22050)));

  std::vector<std::u16string> shown;
  auto previous = platform::SetMessageHandler([&](std::u16string_view text) { shown.emplace_back(text); });
  CAudio editor(platform::FromUtf8(docs.path().string()), u"WAV");
  platform::SetMessageHandler(previous);
  EXPECT_FALSE(editor.HasEngine());
  EXPECT_EQ(shown, std::vector<std::u16string>{u"Failed creating mastering voice"});
  ASSERT_EQ(editor.m_sounds.size(), 2u);
  EXPECT_NE(editor.m_sounds[0].m_samples, nullptr);
  EXPECT_EQ(editor.Play(u"a.wav"), kFail);

  scene::CArchive out;
  editor.Serialize(out);
  testing::internal::CaptureStdout();
  CAudio player;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed creating mastering voice: 0X80070490\n");
  scene::CArchive in(out.TakeBuffer());
  player.Serialize(in);
  testing::internal::CaptureStderr();
  EXPECT_EQ(player.CreateVoices(), kFail);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(player.Play(u"a.wav", false), kFail);
  EXPECT_FALSE(player.IsPlaying());
}

}  // namespace
