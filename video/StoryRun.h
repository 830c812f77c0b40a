#pragma once
// A story played without a window, one video frame at a time: the player's playback advanced by
// its 30 ms tick, every tick drawn headless through EGL as the player's window would draw it, and
// the sounds mixed through OpenAL's loopback device, sample-exact with the ticks.
//
// Video frame k shows the picture drawn by the last tick at or before k / fps seconds; sounds a
// tick starts begin at that tick's sample of the mix.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/CAudio.h"
#include "engine/render/CRenderer.h"
#include "gpu/egl/EglContext.h"
#include "player/CPlayback.h"
#include "player/EnginePorts.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"
#include "video/AutoReader.h"
#include "video/ClickScript.h"
#include "video/HeadlessPorts.h"
#include "video/VideoSettings.h"

namespace video {

class StoryRun {
 public:
  // note receives remarks for the user (skipped web addresses, followed links).
  explicit StoryRun(std::function<void(const std::string&)> note = {});
  ~StoryRun();
  StoryRun(const StoryRun&) = delete;
  StoryRun& operator=(const StoryRun&) = delete;

  // The shader file to draw with instead of the one beside the program (tests).
  void SetShaderPath(std::filesystem::path path) { shaderPath_ = std::move(path); }

  // Makes the context, the renderer and the sound bank and opens the package; package links are
  // taken relative to linkFolder (the player's program folder). Returns why it failed.
  std::string Open(const std::filesystem::path& package, const std::filesystem::path& linkFolder,
                   const VideoSettings& settings);

  // Plays up to video frame `frame()` and draws it. When readBack is set the picture (BGRA, rows
  // top first) is in Picture(). False when the story has ended before this frame.
  bool Next(bool readBack = true);
  const std::vector<std::uint8_t>& Picture() const { return picture_; }
  // Hands the picture over and keeps `spare` (a picture already encoded, or empty) to read the
  // next one into, so that no frame needs fresh memory.
  std::vector<std::uint8_t> TakePicture(std::vector<std::uint8_t> spare) {
    return std::exchange(picture_, std::move(spare));
  }
  // The mix made since the last call (interleaved stereo float at kSampleRate); after the last
  // frame, FinishMix() completes it to the length of the video.
  std::vector<float> TakeMix();
  void FinishMix();

  // The number of video frames made so far.
  std::int64_t Frames() const { return frames_; }
  double VideoSeconds() const { return static_cast<double>(frames_) / settings_.fps; }
  // How far through the story, 0 to 1 (the furthest frame reached of row 0's cells; the script's
  // end in a scripted video; at least the share of the longest length).
  double Fraction() const;
  // The scene and rows, for tests.
  scene::DOrezErodoz3O& Scene() { return scene_; }
  const scene::RowList& Rows() const { return rows_; }
  const std::string& Error() const { return error_; }

 private:
  void RunTick();
  void Mix(std::int64_t until);
  void FollowLink();
  void Draw();

  std::function<void(const std::string&)> note_;
  VideoSettings settings_;
  std::filesystem::path linkFolder_;
  std::filesystem::path shaderPath_;
  std::unique_ptr<gpu::EglContext> context_;
  scene::DOrezErodoz3O scene_;
  scene::RowList rows_;
  std::unique_ptr<engine::CRenderer> renderer_;
  std::unique_ptr<engine::audio::CAudio> audio_;
  std::int64_t now_ = 0;  // the mix position in samples
  std::unique_ptr<MixSounds> sounds_;
  std::unique_ptr<player::EngineRenderer> enginePort_;
  std::unique_ptr<AnswerPrompt> prompt_;
  TickTimer timer_;
  std::unique_ptr<LinkOpener> opener_;
  std::unique_ptr<player::CPlayback> playback_;
  std::unique_ptr<AutoReader> reader_;
  std::optional<ClickScript> script_;
  std::size_t nextEvent_ = 0;

  std::int64_t ticks_ = 0;   // ticks run
  std::int64_t frames_ = 0;  // video frames made
  bool ended_ = false;
  std::int32_t furthest_ = 0;
  std::vector<std::uint8_t> picture_;
  std::vector<float> mix_;
  std::string error_;
};

}  // namespace video
