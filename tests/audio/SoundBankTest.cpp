// The sound bank heard through OpenAL's loopback device: what Play, the stop rules, looping and
// IsPlaying do to the mix, and how the editor's and the player's banks are filled.
#include <gtest/gtest.h>

#include <algorithm>

#include "AudioTestSupport.h"
#include "engine/audio/AlVoice.h"
#include "engine/audio/CAudio.h"
#include "engine/audio/StartFailureReport.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "scene/Archive.h"
#include "scene/Document.h"

namespace {

using namespace engine::audio;
using namespace audio_test;

constexpr double kAudible = 0.1;  // a played 0.5-amplitude tone measures about 0.35 per channel
// ToneLevel reads only the left channel, so both limits apply to that channel.
constexpr double kSilent = 0.01;

// The path's narrow string is read as UTF-8, the form the bank's constructor takes for the
// document folder.
std::u16string U16(const std::filesystem::path& path) { return platform::FromUtf8(path.string()); }

// A document folder with a sound folder "WAV" holding the given files.
class SoundFolder {
 public:
  // The WAV folder is created on the first Add only; returning *this lets calls chain.
  SoundFolder& Add(const std::string& name, const Bytes& bytes) {
    std::filesystem::create_directories(Sounds());
    WriteFile(Sounds() / name, bytes);
    return *this;
  }
  std::filesystem::path Sounds() const { return docs_.path() / "WAV"; }
  std::u16string Document() const { return U16(docs_.path()); }

 private:
  TempFolder docs_;
};

// Tone at half amplitude, mono 16-bit at the mix rate: ToneWav(1000, 0.3) holds 0.3 × 44100 =
// 13230 frames, which is 26460 sample bytes.
Bytes ToneWav(double hz, double seconds, double silentSeconds = 0) {
  return PcmWav(1, kMixRate, 16, Tone16(hz, 0.5, seconds, kMixRate, silentSeconds));
}

// The stored form of a bank's table, as a package carries it.
Bytes Package(CAudio& bank) {
  // The returned bytes are compared whole in AFailedStartLeavesASilentWholeBank, so any difference
  // in the stored table shows up there.
  scene::CArchive out;
  bank.Serialize(out);
  return out.TakeBuffer();
}

// The bank gets only an opener and then reads its table; it has no voices until the caller runs
// CreateVoices.
std::unique_ptr<CAudio> PlayerFrom(const Bytes& package, const OutputOpener& open = Loopback()) {
  auto bank = std::make_unique<CAudio>(open);
  scene::CArchive in(package);
  bank->Serialize(in);
  return bank;
}

std::vector<std::u16string> Names(const CAudio& bank) {
  std::vector<std::u16string> names;
  for (const auto& sound : bank.m_sounds) names.push_back(sound.m_name);
  return names;
}

// b.txt has the wrong extension and c.wav is a directory, so only a.WAV is listed, followed by the
// stop entry, which carries no samples.
TEST(SoundBank, EditorListsTheSoundFolderAndPlaysByNameInAnyCase) {
  SoundFolder folder;
  folder.Add("a.WAV", ToneWav(1000, 0.3)).Add("b.txt", {});
  std::filesystem::create_directory(folder.Sounds() / "c.wav");
  CAudio bank(folder.Document(), u"WAV", Loopback());
  ASSERT_TRUE(bank.HasEngine());
  EXPECT_EQ(Names(bank), (std::vector<std::u16string>{u"a.WAV", scene::kStopSoundName}));
  EXPECT_EQ(bank.m_sounds[1].m_samples, nullptr);

  AudioOutput& mix = *bank.Output();
  // Before any Play, the mix must be exactly silent, not just quiet.
  EXPECT_LT(Peak(Render(mix, 0.05), kMixRate, 0.05), 1e-6);
  EXPECT_EQ(bank.Play(u"A.wav"), kOk);
  const auto played = Render(mix, 0.1);
  // The 1000 Hz level must be high while 3000 Hz stays low, which shows the file's tone is what
  // plays, not noise.
  EXPECT_GT(ToneLevel(played, 1000, kMixRate, 0.05), kAudible);
  EXPECT_LT(ToneLevel(played, 3000, kMixRate, 0.05), kSilent);
  // The lookup in Play lower-cases the stored name, so the entry now reads "a.wav".
  EXPECT_EQ(bank.m_sounds[0].m_name, u"a.wav");  // names are lower-cased on the way
}

TEST(SoundBank, TheEditorsListIsSortedByNameWithoutRegardToCase) {
  SoundFolder folder;
  // Written in an order no listing sorts by: the bank must not depend on the file system's.
  for (const char* name : {"Step.wav", "bell.wav", "Door.wav", "alarm.WAV", "door2.wav"}) {
    // The expected order compares names without regard to case (alarm, bell, Door, door2, Step),
    // and each name keeps its spelling.
    folder.Add(name, ToneWav(500, 0.01));
  }
  CAudio bank(folder.Document(), u"WAV", Loopback());
  EXPECT_EQ(Names(bank), (std::vector<std::u16string>{u"alarm.WAV", u"bell.wav", u"Door.wav",
                                                      u"door2.wav", u"Step.wav",
                                                      scene::kStopSoundName}));
}

TEST(SoundBank, FindSoundLowerCasesStoredNames) {
  SoundFolder folder;
  folder.Add("a.WAV", ToneWav(1000, 0.01));
  CAudio bank(folder.Document(), u"WAV", Loopback());
  // The upper-case query finds index 0 and, as a side effect, lower-cases the stored name.
  EXPECT_EQ(bank.FindSound(u"A.wav"), 0);
  EXPECT_EQ(bank.m_sounds[0].m_name, u"a.wav");
  // With one file, the stop entry follows it at index 1. An unknown name gives -1.
  EXPECT_EQ(bank.FindSound(scene::kStopSoundName), 1);
  EXPECT_EQ(bank.FindSound(u"b.wav"), -1);
}

// Both banks restart a sound that is played while it plays.
TEST(SoundBank, PlayingAgainRestartsFromTheStart) {
  SoundFolder folder;
  folder.Add("half.wav", ToneWav(1000, 0.1, 0.1));  // 0.1 s of tone, then 0.1 s of silence
  CAudio editor(folder.Document(), u"WAV", Loopback());
  auto player = PlayerFrom(Package(editor));
  // A player bank cannot play until CreateVoices has run after the table is read.
  ASSERT_EQ(player->CreateVoices(), kOk);
  for (CAudio* bank : {&editor, player.get()}) {
    const bool isEditor = bank == &editor;
    SCOPED_TRACE(isEditor ? "editor" : "player");
    // The editor's Play takes only a name, while the player's also takes a loop flag, here false.
    auto play = [&] { return isEditor ? bank->Play(u"half.wav") : bank->Play(u"half.wav", false); };
    ASSERT_EQ(play(), kOk);
    // After 0.15 s, the last 0.04 s (0.11 to 0.15 s) lies in the file's silent half, so the tone
    // must be absent.
    EXPECT_LT(ToneLevel(Render(*bank->Output(), 0.15), 1000, kMixRate, 0.04), kSilent);
    ASSERT_EQ(play(), kOk);
    // Rendering 0.05 s after the second Play puts the window at 0.01 to 0.05 s, inside the tone
    // again. That only holds if playback restarted from 0 and did not carry on from 0.15 s.
    EXPECT_GT(ToneLevel(Render(*bank->Output(), 0.05), 1000, kMixRate, 0.04), kAudible);
  }
}

TEST(SoundBank, ALoopedSoundStillSoundsAfterTwiceItsLength) {
  SoundFolder folder;
  folder.Add("loop.wav", ToneWav(1000, 0.05));  // whole periods, so the loop has no seam
  CAudio editor(folder.Document(), u"WAV", Loopback());
  auto player = PlayerFrom(Package(editor));
  ASSERT_EQ(player->CreateVoices(), kOk);
  AudioOutput& mix = *player->Output();

  ASSERT_EQ(player->Play(u"loop.wav", true), kOk);
  // 0.125 s is 2.5 lengths of the sound, and the window from 0.105 to 0.125 s lies past where a
  // single play would have ended.
  EXPECT_GT(ToneLevel(Render(mix, 0.125), 1000, kMixRate, 0.02), kAudible);
  EXPECT_TRUE(player->IsPlaying());

  // Playing the same name without looping replaces the loop. After a further 0.125 s, the 0.05 s
  // sound is over.
  ASSERT_EQ(player->Play(u"loop.wav", false), kOk);  // the same sound once: it ends
  EXPECT_LT(ToneLevel(Render(mix, 0.125), 1000, kMixRate, 0.02), kSilent);
  EXPECT_FALSE(player->IsPlaying());
}

// The editor field picks which bank is tested. Result is what Play must return for name, and
// stillSounding says whether both tones must survive that call.
struct StopCase {
  const char* what;
  bool editor;
  std::u16string name;
  Result result;
  bool stillSounding;
};

TEST(SoundBank, StopRulesOfTheEditorAndThePlayer) {
  SoundFolder folder;
  // broken.wav is 40 zero bytes with no RIFF header. It is still listed but gets no voice.
  folder.Add("low.wav", ToneWav(500, 1.0)).Add("high.wav", ToneWav(1500, 1.0)).Add("broken.wav", Bytes(40, 0));
  const StopCase cases[] = {
      {"editor: the stop entry stops every sound", true, scene::kStopSoundName, kOk, false},
      {"editor: an unknown name stops every sound", true, u"nothing.wav", kOk, false},
      {"editor: a listed sound without a voice stops every sound", true, u"broken.wav", kOk, false},
      {"player: the stop entry stops every sound", false, scene::kStopSoundName, kOk, false},
      {"player: an unknown name fails and stops nothing", false, u"nothing.wav", kFail, true},
      {"player: a sound without a voice fails and stops nothing", false, u"broken.wav", kFail, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh bank is built for each case, so every case starts from both tones playing. The
    // capture swallows the line printed for broken.wav.
    testing::internal::CaptureStdout();
    auto editor = std::make_unique<CAudio>(folder.Document(), u"WAV", Loopback());
    testing::internal::GetCapturedStdout();
    std::unique_ptr<CAudio> player;
    if (!c.editor) {
      player = PlayerFrom(Package(*editor));
      testing::internal::CaptureStdout();
      // The return value is ignored because broken.wav keeps it from being kOk.
      player->CreateVoices();  // the broken sound has no voice
      testing::internal::GetCapturedStdout();
    }
    CAudio& bank = c.editor ? *editor : *player;
    auto play = [&](std::u16string_view name) {
      return c.editor ? bank.Play(name) : bank.Play(name, false);
    };
    AudioOutput& mix = *bank.Output();
    // Two sounds play at once and both are heard in the mix.
    ASSERT_EQ(play(u"low.wav"), kOk);
    // The upper-case name must still find high.wav.
    ASSERT_EQ(play(u"HIGH.wav"), kOk);
    auto before = Render(mix, 0.05);
    EXPECT_GT(ToneLevel(before, 500, kMixRate, 0.04), kAudible);
    EXPECT_GT(ToneLevel(before, 1500, kMixRate, 0.04), kAudible);

    // In the editor, anything that is not a playable sound stops all sounds and returns kOk. The
    // player fails and leaves both tones playing.
    EXPECT_EQ(play(c.name), c.result);
    auto after = Render(mix, 0.05);
    for (double hz : {500.0, 1500.0}) {
      if (c.stillSounding) {
        EXPECT_GT(ToneLevel(after, hz, kMixRate, 0.04), kAudible) << hz;
      } else {
        // Silence is checked with Peak over both channels, not per frequency, so the same check
        // repeats for each hz.
        EXPECT_LT(Peak(after, kMixRate, 0.04), kSilent) << hz;
      }
    }
    if (!c.editor) {
      EXPECT_EQ(player->IsPlaying(), c.stillSounding);
    }
  }
}

TEST(SoundBank, IsPlayingFollowsTheQueuedData) {
  SoundFolder folder;
  // The short sound lasts 0.05 s and the long one 0.2 s.
  folder.Add("short.wav", ToneWav(1000, 0.05)).Add("long.wav", ToneWav(500, 0.2));
  CAudio editor(folder.Document(), u"WAV", Loopback());
  auto player = PlayerFrom(Package(editor));
  ASSERT_EQ(player->CreateVoices(), kOk);
  AudioOutput& mix = *player->Output();

  EXPECT_FALSE(player->IsPlaying());
  player->Play(u"short.wav", false);
  player->Play(u"long.wav", false);
  EXPECT_TRUE(player->IsPlaying());
  Render(mix, 0.1);
  // At 0.1 s the short sound is done, but the long one has 0.1 s left.
  EXPECT_TRUE(player->IsPlaying());  // the long sound still has data
  Render(mix, 0.15);
  // At 0.25 s both have run out, so IsPlaying turns false without any stop call.
  EXPECT_FALSE(player->IsPlaying());

  player->Play(u"long.wav", true);
  Render(mix, 0.3);
  // At 0.3 s the looped 0.2 s sound has wrapped and still counts as playing.
  EXPECT_TRUE(player->IsPlaying());
  player->Play(scene::kStopSoundName, false);
  EXPECT_FALSE(player->IsPlaying());
}

TEST(SoundBank, UnreadableFilesStayListedAndSilent) {
  SoundFolder folder;
  const Bytes good = ToneWav(1000, 0.1);
  Bytes truncated = good;
  // Dropping 10 bytes from the end leaves the data chunk's size larger than what follows it.
  truncated.resize(good.size() - 10);  // the data chunk claims more than the file holds
  Bytes notWave = good;
  // Offset 8 is the first byte of the form id, after the 4-byte "RIFF" and the 4-byte size.
  notWave[8] = 'X';
  folder.Add("good.wav", good).Add("truncated.wav", truncated).Add("notwave.wav", notWave)
      .Add("stereo24.wav", PcmWav(2, 8000, 24, Bytes(60, 1))).Add("empty.wav", PcmWav(1, 8000, 16, {}));

  testing::internal::CaptureStdout();
  CAudio bank(folder.Document(), u"WAV", Loopback());
  const std::string printed = testing::internal::GetCapturedStdout();

  // Five files plus the stop entry.
  ASSERT_EQ(bank.m_sounds.size(), 6u);
  for (const auto& sound : bank.m_sounds) {
    const std::string name = platform::ToUtf8(sound.m_name);
    SCOPED_TRACE(name);
    // Only good.wav and empty.wav keep both a voice and samples. The other files and the stop
    // entry have neither.
    const bool playable = name == "good.wav" || name == "empty.wav";
    EXPECT_EQ(sound.m_voice != nullptr, playable);
    EXPECT_EQ(sound.m_samples != nullptr, playable);
    if (name == "truncated.wav" || name == "notwave.wav") {
      const std::string code = name == "truncated.wav" ? "0X80070026" : "0X8007000D";
      const std::string line = "Failed reading WAV file: " + code + " (" + (folder.Sounds() / name).string() + ")\n";
      EXPECT_NE(printed.find(line), std::string::npos) << printed;
    }
  }
  // The source-voice error line is expected from stereo24.wav, whose 24-bit format the output
  // cannot play.
  EXPECT_NE(printed.find("Error 0X80070032 creating source voice\n"), std::string::npos) << printed;
  EXPECT_EQ(bank.Play(u"good.wav"), kOk);
  // empty.wav has a voice but no sample bytes, so the only tone heard is good.wav's.
  EXPECT_EQ(bank.Play(u"empty.wav"), kOk);  // a sound without samples plays nothing
  EXPECT_GT(ToneLevel(Render(*bank.Output(), 0.05), 1000, kMixRate, 0.04), kAudible);
  // The table has six entries, so index 7 is out of range and is refused.
  EXPECT_EQ(bank.LoadSound(7, folder.Sounds() / "good.wav"), kInvalidArg);
}

// Real files made by espeak-ng and sox, read by the editor, carried in a package and played by
// the player.
TEST(SoundBank, FixturesTravelInAPackageAndPlay) {
  const std::filesystem::path fixtures = std::filesystem::path(VARIRER_SOURCE_DIR) / "tests/audio";
  testing::internal::CaptureStdout();
  CAudio editor(U16(fixtures), u"fixtures", Loopback());
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("Error 0X80070032 creating source voice\n"), std::string::npos);  // 24-bit

  // Six fixture files plus the stop entry.
  ASSERT_EQ(editor.m_sounds.size(), 7u);
  for (const auto& sound : editor.m_sounds) {
    if (sound.m_name == scene::kStopSoundName) continue;
    const auto path = fixtures / "fixtures" / platform::ToUtf8(sound.m_name);
    SCOPED_TRACE(path);
    if (sound.m_name == u"speech24_mono.wav") {
      EXPECT_EQ(sound.m_voice, nullptr);
      continue;
    }
    ASSERT_NE(sound.m_voice, nullptr);
    // The sample bytes are exactly the data chunk's (these files have no other chunk named so).
    const Bytes file = ReadFile(path);
    const std::string text(file.begin(), file.end());
    // The search starts at offset 12, past the RIFF id, size and form, so it cannot match the file
    // header.
    const std::size_t header = text.find("data", 12);
    ASSERT_NE(header, std::string::npos);
    // Only the low three bytes of the size are read; the fourth is taken as zero.
    const std::size_t size = file[header + 4] | file[header + 5] << 8 | file[header + 6] << 16;
    // The stored samples must be exactly the chunk's payload, with no padding byte and no header.
    EXPECT_EQ(*sound.m_samples, Bytes(file.begin() + header + 8, file.begin() + header + 8 + size));
  }

  // A whole package: the scene, its rows and then the sounds.
  scene::DOrezErodoz3O story;
  story.m_fileKind = u"mrpak";
  scene::RowList rows;
  scene::CArchive out;
  // The sound table is written after the scene and its rows. The reader sets the same file kind,
  // so it expects the same layout.
  scene::SerializeDocument(out, story, rows, &editor.m_sounds);
  scene::DOrezErodoz3O readStory;
  readStory.m_fileKind = u"mrpak";
  scene::RowList readRows;
  auto player = std::make_unique<CAudio>(Loopback());
  scene::CArchive in(out.TakeBuffer());
  scene::SerializeDocument(in, readStory, readRows, &player->m_sounds);
  // Nothing may be left over, so the sound table was read to its end.
  EXPECT_EQ(in.Remaining(), 0u);
  testing::internal::CaptureStderr();
  // Every other sound gets its voice; the one 24-bit failure turns the overall result into
  // kNotSupported and prints one line with no code.
  EXPECT_EQ(player->CreateVoices(), kNotSupported);  // the 24-bit sound only
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error creating source voice\n");
  ASSERT_EQ(player->m_sounds.size(), 7u);
  EXPECT_EQ(player->m_sounds.back().m_name, scene::kStopSoundName);
  // The condition i + 1 < size skips the final stop entry.
  for (std::size_t i = 0; i + 1 < player->m_sounds.size(); ++i) {
    const auto& stored = editor.m_sounds[i];
    const auto& read = player->m_sounds[i];
    SCOPED_TRACE(platform::ToUtf8(read.m_name));
    EXPECT_EQ(read.m_name, stored.m_name);
    EXPECT_EQ(read.m_format, stored.m_format);
    // An entry without a voice may also have no samples, so the bytes are compared only when the
    // editor has them.
    if (stored.m_samples) {
      EXPECT_EQ(*read.m_samples, *stored.m_samples);
    }
    if (read.m_name == u"speech24_mono.wav") continue;
    ASSERT_EQ(player->Play(read.m_name, false), kOk);
    EXPECT_GT(Peak(Render(*player->Output(), 0.15), kMixRate, 0.15), 0.05);
    // Stopping after each sound keeps the previous one out of the next peak check.
    player->Play(scene::kStopSoundName, false);
  }
}

// Stage and code are what the opener reports. Message is what the editor shows, and printed is
// what the player writes to stdout.
struct StartFailure {
  StartStage stage;
  Result code;
  const char16_t* message;
  const char* printed;
};

TEST(SoundBank, AFailedStartLeavesASilentWholeBank) {
  const StartFailure failures[] = {
      {StartStage::Engine, kModuleNotFound, u"Failed to init XAudio2 engine",
       "Failed to init XAudio2 engine: 0X8007007E\n"},
      {StartStage::MasteringVoice, kNotFound, u"Failed creating mastering voice",
       "Failed creating mastering voice: 0X80070490\n"},
  };
  SoundFolder folder;
  folder.Add("a.wav", ToneWav(1000, 0.05));
  CAudio source(folder.Document(), u"WAV", Loopback());
  const Bytes package = Package(source);

  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.printed);
    // The opener returns a start with no output, carrying only the failed stage and its result.
    const OutputOpener failing = [&] {
      OutputStart start;
      start.failedStage = failure.stage;
      start.result = failure.code;
      return start;
    };
    std::vector<std::u16string> shown;
    auto previous = platform::SetMessageHandler([&](std::u16string_view text) { shown.emplace_back(text); });

    // The editor shows the failure once and keeps the sounds (a package still carries them).
    testing::internal::CaptureStdout();
    {
      // Without an engine the editor still reads every file, so samples are present but voices are
      // not.
      CAudio editor(folder.Document(), u"WAV", failing);
      EXPECT_FALSE(editor.HasEngine());
      EXPECT_EQ(Names(editor), (std::vector<std::u16string>{u"a.wav", scene::kStopSoundName}));
      EXPECT_NE(editor.m_sounds[0].m_samples, nullptr);
      EXPECT_EQ(editor.m_sounds[0].m_voice, nullptr);
      EXPECT_EQ(editor.Play(u"a.wav"), kFail);
      // Even the stop entry fails in an editor without an engine.
      EXPECT_EQ(editor.Play(scene::kStopSoundName), kFail);
      // The stored table equals the one made with a working output, so a missing engine does not
      // change a package.
      EXPECT_EQ(Package(editor), package);
    }
    // The editor reports through the message handler only, once, and prints nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(shown, std::vector<std::u16string>{failure.message});

    // A program that tells the failure its own way gets the stage instead, and nothing is shown.
    std::vector<StartStage> told;
    // While a start-failure handler is set, it receives the stage, and the message handler is not
    // called: shown stays at one entry.
    auto previousReport =
        SetStartFailureHandler([&](StartStage stage) { told.push_back(stage); });
    { CAudio editor(folder.Document(), u"WAV", failing); }
    SetStartFailureHandler(previousReport);
    EXPECT_EQ(told, std::vector<StartStage>{failure.stage});
    EXPECT_EQ(shown.size(), 1u);

    // The player prints it with its code and shows nothing.
    shown.clear();
    testing::internal::CaptureStdout();
    auto player = PlayerFrom(package, failing);
    // The player prints the message and its code while it is being constructed from the package.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), failure.printed);
    testing::internal::CaptureStderr();
    EXPECT_EQ(player->CreateVoices(), kFail);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Names(*player), (std::vector<std::u16string>{u"a.wav", scene::kStopSoundName}));
    EXPECT_EQ(player->Play(u"a.wav", true), kFail);
    // Unlike the editor, the player's stop entry succeeds without an engine.
    EXPECT_EQ(player->Play(scene::kStopSoundName, false), kOk);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(shown.empty());
    platform::SetMessageHandler(previous);
  }
}

TEST(SoundBank, VoicesEndWithTheBankAndAReadPackageReplacesThem) {
  SoundFolder folder;
  folder.Add("a.wav", ToneWav(1000, 0.5));
  std::vector<scene::CWavData> copies;
  std::shared_ptr<AudioOutput> output;
  {
    CAudio bank(folder.Document(), u"WAV", Loopback());
    output = bank.Output();
    ASSERT_EQ(bank.Play(u"a.wav"), kOk);
    // The copies share the voice, so it outlives the bank that made it.
    copies = bank.m_sounds;  // copies share the voice
  }
  // The concrete voice type is needed to ask it whether it plays.
  auto* voice = dynamic_cast<AlVoice*>(copies[0].m_voice.get());
  ASSERT_NE(voice, nullptr);
  EXPECT_FALSE(voice->IsPlaying());
  // Destroying the bank stopped its voice, so the output, kept alive here, renders silence.
  EXPECT_LT(Peak(Render(*output, 0.05), kMixRate, 0.05), 1e-6);
  copies.clear();  // releases the source and buffer in the output that is still alive

  // Reading a package into a player that already plays drops the old voices.
  CAudio editor(folder.Document(), u"WAV", Loopback());
  const Bytes package = Package(editor);
  auto player = PlayerFrom(package);
  ASSERT_EQ(player->CreateVoices(), kOk);
  ASSERT_EQ(player->Play(u"a.wav", true), kOk);
  scene::CArchive again(package);
  player->Serialize(again);
  // Reading replaces the table with the one stored entry, without voices. The stop entry is back
  // only after CreateVoices.
  EXPECT_EQ(player->m_sounds.size(), 1u);
  EXPECT_EQ(player->m_sounds[0].m_voice, nullptr);
  // The voice that was looping before the read is silent now.
  EXPECT_LT(Peak(Render(*player->Output(), 0.05), kMixRate, 0.05), 1e-6);
  ASSERT_EQ(player->CreateVoices(), kOk);
  EXPECT_EQ(Names(*player), (std::vector<std::u16string>{u"a.wav", scene::kStopSoundName}));
}

TEST(SoundBank, EverySoundOfALargeFolderHasItsVoice) {
  SoundFolder folder;
  // Sixteen 8-bit mono frames at value 0x80.
  const Bytes tiny = PcmWav(1, 8000, 8, Bytes(16, 0x80));
  constexpr int kSounds = 300;  // more than OpenAL's default number of sources
  for (int i = 0; i < kSounds; ++i) folder.Add("s" + std::to_string(i) + ".wav", tiny);
  CAudio bank(folder.Document(), u"WAV", Loopback());
  // Every file plus the stop entry.
  ASSERT_EQ(bank.m_sounds.size(), static_cast<std::size_t>(kSounds + 1));
  for (int i = 0; i < kSounds; ++i) EXPECT_NE(bank.m_sounds[static_cast<std::size_t>(i)].m_voice, nullptr) << i;
}

TEST(SoundBank, FormatsTheOutputPlays) {
  const auto output = AudioOutput::OpenLoopback(kMixRate).output;
  ASSERT_NE(output, nullptr);
  struct Case {
    scene::WaveFormat format;
    ALenum expected;
  };
  // The expected format is 0 when the output cannot play the sound. Tag 1 is integer PCM and tag 3
  // is float, as in WAVE files.
  const Case cases[] = {
      {{1, 1, 11025, 11025, 1, 8, 0}, AL_FORMAT_MONO8},
      {{1, 2, 11025, 22050, 2, 8, 0}, AL_FORMAT_STEREO8},
      {{1, 1, 22050, 44100, 2, 16, 0}, AL_FORMAT_MONO16},
      {{1, 2, 96000, 384000, 4, 16, 0}, AL_FORMAT_STEREO16},
      {{1, 1, 7, 14, 2, 16, 0}, AL_FORMAT_MONO16},  // any rate above 0
      {{3, 1, 48000, 192000, 4, 32, 0}, AL_FORMAT_MONO_FLOAT32},
      {{3, 2, 48000, 384000, 8, 32, 0}, AL_FORMAT_STEREO_FLOAT32},
      {{1, 1, 22050, 66150, 3, 24, 0}, 0},         // 24-bit PCM
      {{1, 4, 22050, 176400, 8, 16, 0}, 0},        // four channels
      {{1, 2, 22050, 88200, 2, 16, 0}, 0},         // block align does not match
      {{1, 1, 0, 0, 2, 16, 0}, 0},                 // no rate
      {{2, 1, 22050, 11100, 256, 4, 32}, 0},       // ADPCM
      {{0xFFFE, 2, 22050, 88200, 4, 16, 22}, 0},   // extensible of an unknown kind
      {{}, 0},                                     // what a failed read leaves
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format.formatTag << " " << c.format.channels << " "
                                    << c.format.bitsPerSample << " " << c.format.samplesPerSec);
    EXPECT_EQ(AlFormatFor(*output, c.format), c.expected);
  }
}

TEST(SoundBank, OneBankPerProgram) {
  // No bank exists at first. The test resets it so later tests again find none.
  EXPECT_EQ(TheAudio(), nullptr);
  TheAudio() = std::make_unique<CAudio>(Loopback());
  EXPECT_TRUE(TheAudio()->HasEngine());
  TheAudio().reset();
}

}  // namespace

TEST(SoundBank, PlayerStopsSoundsByNameOnlyWhileSomethingPlays) {
  SoundFolder folder;
  folder.Add("low.wav", ToneWav(500, 1.0)).Add("high.wav", ToneWav(1500, 1.0));
  CAudio editor(folder.Document(), u"WAV", Loopback());
  auto player = PlayerFrom(Package(editor));
  ASSERT_EQ(player->CreateVoices(), kOk);
  AudioOutput& mix = *player->Output();

  // With nothing playing, Stop must do nothing and must not fail.
  player->Stop(u"LOW.WAV");  // nothing plays: nothing happens
  ASSERT_EQ(player->Play(u"low.wav", true), kOk);
  ASSERT_EQ(player->Play(u"high.wav", true), kOk);
  // The name matches low.wav without regard to case, and only that sound stops, so the 1500 Hz
  // tone keeps playing.
  player->Stop(u"Low.Wav");  // names compare lower-cased
  const auto mixed = Render(mix, 0.1);
  EXPECT_LT(ToneLevel(mixed, 500, kMixRate, 0.05), kSilent);
  EXPECT_GT(ToneLevel(mixed, 1500, kMixRate, 0.05), kAudible);
  // An empty name stops nothing, so high.wav still plays.
  player->Stop(u"");  // an empty name matches nothing
  EXPECT_TRUE(player->IsPlaying());

  // Releasing empties the table and silences every voice.
  player->ReleaseSounds();
  EXPECT_TRUE(player->m_sounds.empty());
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_LT(Peak(Render(mix, 0.05), kMixRate, 0.05), 1e-6);
}
