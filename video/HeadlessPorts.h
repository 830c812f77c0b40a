#pragma once
// The playback ports of a story rendered without a window: sounds into the loopback mix with the
// end of every voice line known, prompts answered without asking, no timer to stop, links noted.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "engine/audio/CAudio.h"
#include "player/PlaybackPorts.h"

namespace video {

// The sound bank as playback uses it, keeping the sample at which each non-looping sound started
// now will end. `now` is the mix position in samples at kSampleRate.
class MixSounds : public player::Sounds {
 public:
  MixSounds(engine::audio::CAudio& bank, const std::int64_t& now) : bank_(bank), now_(now) {}
  void Play(const std::u16string& name, bool loop) override;
  bool IsPlaying() override { return bank_.IsPlaying(); }
  void Stop(const std::u16string& name) override;

  // The sample at which the last of the non-looping sounds started so far ends (0 when none).
  std::int64_t LastVoiceEnd() const;

 private:
  engine::audio::CAudio& bank_;
  const std::int64_t& now_;
  std::map<std::u16string, std::int64_t> ends_;  // lower-case name -> end sample
};

// The answer prompt: the next scripted answer, else the pre-filled text, always confirmed.
class AnswerPrompt : public player::Prompt {
 public:
  explicit AnswerPrompt(std::deque<std::u16string> answers) : answers_(std::move(answers)) {}
  Answer Ask(const std::u16string& prefilled) override;

 private:
  std::deque<std::u16string> answers_;
};

// Time is the tick count: there is no timer to stop while a prompt is open.
class TickTimer : public player::Timer {
 public:
  void Stop() override {}
  void Start() override {}
};

// Links: web addresses are noted and skipped; a package link is kept until the running event has
// ended, then followed.
class LinkOpener : public player::Opener {
 public:
  explicit LinkOpener(std::function<void(const std::string&)> note) : note_(std::move(note)) {}
  void OpenAddress(const std::u16string& address) override;
  void OpenPackage(const std::u16string& path) override { pending_ = path; }
  // The package asked for since the last call, or an empty string.
  std::u16string TakePending() { return std::exchange(pending_, {}); }

 private:
  std::function<void(const std::string&)> note_;
  std::u16string pending_;
};

}  // namespace video
