#pragma once
// The sound bank: the audio output and the table of sounds, each with its decoded WAV data and
// one voice, played by name.
//
// One sound bank exists per program; the editor's and the player's documents own theirs. The
// editor builds it from the sound folder of the current document and previews sounds with
// Play(name); the player fills the table from a package, creates the voices with CreateVoices and
// plays with Play(name, loop). The last entry
// of a complete table is always the stop entry "停止", which has no data and no voice.
//
// All calls come from the user-interface thread; OpenAL mixes on its own threads from buffers
// that hold copies of the samples.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioResult.h"
#include "scene/CWavData.h"

namespace scene {
class CArchive;
}

namespace engine::audio {

// Opens the output a sound bank plays through; AudioOutput::OpenDefault unless a caller (a test
// rendering through a loopback device) passes another.
using OutputOpener = std::function<OutputStart()>;

class CAudio {
 public:
  // The editor's sound bank. Starts the output, reporting a failure through ReportStartFailure,
  // and loads every WAV file of documentFolder/soundFolder (the sound folder may use '\' or '/'),
  // sorted by name without regard to case, followed by the stop entry. A file that cannot be
  // read or played stays listed, silent. Without an output the sounds are still read (so that
  // packages carry them) but none has a voice.
  CAudio(std::u16string_view documentFolder, std::u16string_view soundFolder,
         const OutputOpener& openOutput = AudioOutput::OpenDefault);

  // The player's sound bank. Starts the output, printing the failures with their codes instead
  // of showing them, and loads nothing: the table is read from a package (Serialize) and then
  // CreateVoices makes its voices.
  explicit CAudio(const OutputOpener& openOutput = AudioOutput::OpenDefault);

  // Stops and releases every voice, then the output.
  ~CAudio();
  CAudio(const CAudio&) = delete;
  CAudio& operator=(const CAudio&) = delete;

  // True when the output started; without it the bank is silent.
  bool HasEngine() const { return m_output != nullptr; }
  const std::shared_ptr<AudioOutput>& Output() const { return m_output; }

  // Reads the WAV file at path into entry index (whose name the caller set) and creates its
  // voice. Failures are printed to the standard output and returned; the entry then has no data
  // and no voice.
  Result LoadSound(std::int32_t index, const std::filesystem::path& path);

  // The index of the first entry whose name equals name without regard to case, or -1. Entry
  // names are lower-cased on the way (they stay lower-case).
  std::int32_t FindSound(std::u16string_view name);

  // Editor: restarts the named sound (names compared as FindSound does; entries without a voice
  // are passed over) and returns the result of starting it. Any other name, the stop entry's
  // included, stops every sound and returns 0. kFail without an output.
  Result Play(std::u16string_view name);

  // Player: "停止" (exactly) stops every sound and returns 0. Otherwise restarts the named sound,
  // looping endlessly when loop is true; kFail when no entry with a voice has that name, and then
  // nothing is stopped.
  Result Play(std::u16string_view name, bool loop);

  // Player: true while any sound has data left to play.
  bool IsPlaying() const;

  // Player: when any sound plays, stops every sound named name (both lower-cased) and drops its
  // queued data; when nothing plays, does nothing.
  void Stop(std::u16string_view name);

  // Player: stops and releases every sound and voice, leaving the table empty (before a new
  // package is read into it).
  void ReleaseSounds();

  // Player: creates a voice for every entry read from a package, then appends the stop entry.
  // An entry whose voice cannot be created is reported ("Error creating source voice") and stays
  // silent; the others still get theirs. Returns the first failure, else 0.
  Result CreateVoices();

  // The stored form of the table (packages only). Loading releases the voices first.
  void Serialize(scene::CArchive& ar);

  // The sounds; the last one is the stop entry once the table is complete.
  std::vector<scene::CWavData> m_sounds;

 private:
  enum class Role { Editor, Player };

  void Start(const OutputOpener& openOutput);
  Result Restart(std::u16string_view name, bool loop);
  bool FindVoiced(std::u16string_view name) const;
  void StopAll();
  void ReleaseVoices();

  Role m_role;
  // The output: device and context, the counterparts of the engine and its mastering voice.
  std::shared_ptr<AudioOutput> m_output;
};

// The entry that stands for "stop sounds": named "停止", without data or voice.
scene::CWavData MakeStopEntry();

// The program's sound bank; empty until the program makes one. To replace it, reset it first so
// that the old bank is gone before the new one starts; reset it before leaving main to release
// it (it is not destroyed at exit).
std::unique_ptr<CAudio>& TheAudio();

}  // namespace engine::audio
