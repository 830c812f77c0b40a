/*
 * Keeps the sound bank as a vector of entries, each with a name, format, samples and an OpenAL
 * voice, closed by a stop entry that has neither samples nor voice. The editor constructor fills
 * the list from the WAV files of a folder. The player constructor only opens the output; its
 * entries can come from Serialize, after which CreateVoices gives them voices. Play, Stop and
 * IsPlaying match lower-cased names, and only entries whose voice is an AlVoice take part. StopAll
 * and IsPlaying skip the last entry, where the stop entry is kept.
 */
#include "engine/audio/CAudio.h"

#include <algorithm>
#include <cstdio>

#include "engine/audio/AlVoice.h"
#include "engine/audio/FindFiles.h"
#include "engine/audio/SoundName.h"
#include "engine/audio/StartFailureReport.h"
#include "engine/audio/WavReader.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "scene/Archive.h"

namespace engine::audio {

namespace {

// Diagnostics that go to the standard output, as the sound bank has always printed them.
template <typename... Args>
void Print(const char* format, Args... args) {
  std::printf(format, args...);
  // Flushed after each message so that it appears at once and in order with the program's other
  // output.
  std::fflush(stdout);
}

// Converted for %#X, so that kInvalidData prints as 0X8007000D.
unsigned Code(Result result) { return static_cast<unsigned>(result); }

AlVoice* VoiceOf(const scene::CWavData& sound) {
  return dynamic_cast<AlVoice*>(sound.m_voice.get());
}

bool IsStopEntry(const scene::CWavData& sound) {
  return sound.m_name == scene::kStopSoundName && !sound.m_samples && !sound.m_voice;
}

}  // namespace

scene::CWavData MakeStopEntry() {
  scene::CWavData stop;
  stop.m_name = scene::kStopSoundName;
  return stop;
}

CAudio::CAudio(std::u16string_view documentFolder, std::u16string_view soundFolder,
               const OutputOpener& openOutput)
    : m_role(Role::Editor) {
  Start(openOutput);
  const std::string folder =
      platform::ToUtf8(documentFolder) + "/" + platform::NativePath(soundFolder).string();
  std::vector<std::u16string> names;
  CFileOnlyFilter filter({u".wav"});
  FindFiles(folder, names, filter);
  // The listing comes in the file system's order; the list the author picks from is by name.
  std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
    const std::u16string la = LowerSoundName(a), lb = LowerSoundName(b);
    // Names that differ only in case are ordered by their exact code units, so the order does not
    // depend on the listing.
    return la != lb ? la < lb : a < b;
  });
  m_sounds.resize(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    m_sounds[i].m_name = names[i];
    LoadSound(static_cast<std::int32_t>(i), folder + "/" + platform::ToUtf8(names[i]));
  }
  // The stop entry goes last, after every file, where StopAll, IsPlaying and CreateVoices expect
  // it.
  m_sounds.push_back(MakeStopEntry());
}

CAudio::CAudio(const OutputOpener& openOutput) : m_role(Role::Player) { Start(openOutput); }

CAudio::~CAudio() {
  // Copies of the entries may hold the voices longer; none may keep sounding.
  for (auto& sound : m_sounds) {
    if (AlVoice* voice = VoiceOf(sound)) voice->Stop();
  }
  ReleaseVoices();
  // The output is released only after every voice has been stopped and dropped from the entries.
  m_output.reset();
}

void CAudio::Start(const OutputOpener& openOutput) {
  OutputStart start = openOutput();
  if (start.output) {
    m_output = std::move(start.output);
    return;
  }
  const bool engine = start.failedStage == StartStage::Engine;
  // The editor reports through ReportStartFailure, while the player only prints the code. Either
  // way, the bank then runs without an output.
  if (m_role == Role::Editor) {
    ReportStartFailure(start.failedStage);
  } else if (engine) {
    Print("Failed to init XAudio2 engine: %#X\n", Code(start.result));
  } else {
    Print("Failed creating mastering voice: %#X\n", Code(start.result));
  }
}

Result CAudio::LoadSound(std::int32_t index, const std::filesystem::path& path) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_sounds.size()) return kInvalidArg;
  scene::CWavData& sound = m_sounds[static_cast<std::size_t>(index)];
  // The entry is emptied before reading, so a file that fails leaves it with no samples and no
  // voice.
  sound.m_voice.reset();
  sound.m_samples.reset();
  sound.m_sampleSize = 0;

  WavFile file = ReadWavFile(path);
  if (Failed(file.result)) {
    if (file.failedStage == WavStage::DataRead) {
      Print("Failed to read WAV data: %#X\n", Code(file.result));
    } else {
      Print("Failed reading WAV file: %#X (%s)\n", Code(file.result), path.c_str());
    }
    return file.result;
  }
  sound.m_format = file.format;
  sound.m_sampleSize = static_cast<std::int32_t>(file.data.size());
  sound.m_samples = std::make_shared<scene::SampleBuffer>(std::move(file.data));
  if (!m_output) return kOk;  // a silent bank still keeps the sound for packages

  std::shared_ptr<AlVoice> voice;
  const Result result = AlVoice::Create(m_output, sound.m_format, sound.m_samples.get(), voice);
  if (Failed(result)) {
    Print("Error %#X creating source voice\n", Code(result));
    // Without a voice the samples are dropped as well, so the entry reads as empty.
    sound.m_samples.reset();
    sound.m_sampleSize = 0;
    return result;
  }
  sound.m_voice = std::move(voice);
  return kOk;
}

std::int32_t CAudio::FindSound(std::u16string_view name) {
  const std::u16string wanted = LowerSoundName(name);
  for (std::size_t i = 0; i < m_sounds.size(); ++i) {
    // Each stored name passed over is lower-cased in place, so after a search every name up to the
    // match is in lower case.
    m_sounds[i].m_name = LowerSoundName(m_sounds[i].m_name);
    if (m_sounds[i].m_name == wanted) return static_cast<std::int32_t>(i);
  }
  return -1;
}

// Restarts the first sound with a voice named name (lower-cased on the way); kFail when none.
Result CAudio::Restart(std::u16string_view name, bool loop) {
  const std::u16string wanted = LowerSoundName(name);
  for (auto& sound : m_sounds) {
    AlVoice* voice = VoiceOf(sound);
    // Entries without an AlVoice, the stop entry among them, are skipped. A name that matches only
    // such an entry returns kFail.
    if (voice == nullptr) continue;
    sound.m_name = LowerSoundName(sound.m_name);
    if (sound.m_name != wanted) continue;
    const Result result = voice->Start(loop);
    if (Failed(result)) {
      // The voice is given up; the samples stay, so a package still carries the sound.
      Print("Error %#X submitting source buffer\n", Code(result));
      sound.m_voice.reset();
    }
    return result;
  }
  return kFail;
}

Result CAudio::Play(std::u16string_view name) {
  if (!m_output) return kFail;
  // A name with no voice, such as the stop entry's or an unknown one, stops every sound and still
  // returns kOk.
  if (FindVoiced(name)) return Restart(name, false);
  StopAll();
  return kOk;
}

Result CAudio::Play(std::u16string_view name, bool loop) {
  // Compared without lower-casing, unlike the names in Restart.
  if (name == scene::kStopSoundName) {
    StopAll();
    return kOk;
  }
  return Restart(name, loop);
}

bool CAudio::FindVoiced(std::u16string_view name) const {
  const std::u16string wanted = LowerSoundName(name);
  for (const auto& sound : m_sounds) {
    if (VoiceOf(sound) != nullptr && LowerSoundName(sound.m_name) == wanted) return true;
  }
  return false;
}

bool CAudio::IsPlaying() const {
  if (m_sounds.empty()) return false;
  for (std::size_t i = 0; i + 1 < m_sounds.size(); ++i) {
    const AlVoice* voice = VoiceOf(m_sounds[i]);
    if (voice != nullptr && voice->IsPlaying()) return true;
  }
  return false;
}

void CAudio::Stop(std::u16string_view name) {
  // Nothing is searched when no voice is playing.
  if (!IsPlaying()) return;
  const std::u16string wanted = LowerSoundName(name);
  for (auto& sound : m_sounds) {
    AlVoice* voice = VoiceOf(sound);
    if (voice != nullptr && LowerSoundName(sound.m_name) == wanted) voice->Stop();
  }
}

void CAudio::ReleaseSounds() {
  StopAll();
  ReleaseVoices();
  m_sounds.clear();
}

Result CAudio::CreateVoices() {
  // The trailing stop entry is taken off so that it gets no voice, and it is put back at the end.
  if (!m_sounds.empty() && IsStopEntry(m_sounds.back())) m_sounds.pop_back();
  Result first = kOk;
  for (auto& sound : m_sounds) {
    sound.m_voice.reset();
    // Stays kFail when there is no output, so every entry then fails and that first failure is
    // returned.
    Result result = kFail;
    std::shared_ptr<AlVoice> voice;
    if (m_output) result = AlVoice::Create(m_output, sound.m_format, sound.m_samples.get(), voice);
    if (Failed(result)) {
      platform::DebugOutput(u"Error creating source voice\n");
      if (!Failed(first)) first = result;
      continue;
    }
    sound.m_voice = std::move(voice);
  }
  m_sounds.push_back(MakeStopEntry());
  return first;
}

void CAudio::Serialize(scene::CArchive& ar) {
  if (ar.IsLoading()) {
    StopAll();
    ReleaseVoices();
  }
  scene::SerializeSounds(ar, m_sounds);
}

void CAudio::StopAll() {
  if (m_sounds.empty()) return;
  for (std::size_t i = 0; i + 1 < m_sounds.size(); ++i) {
    if (AlVoice* voice = VoiceOf(m_sounds[i])) voice->Stop();
  }
}

void CAudio::ReleaseVoices() {
  for (auto& sound : m_sounds) sound.m_voice.reset();
}

std::unique_ptr<CAudio>& TheAudio() {
  // Never destroyed by the exit handlers, which may run after the sound library's own; a program
  // that wants its sound bank released resets it before it returns from main.
  static auto* audio = new std::unique_ptr<CAudio>();
  return *audio;
}

}  // namespace engine::audio
