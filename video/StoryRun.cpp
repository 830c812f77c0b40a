/*
 * Drives one headless run of a story. Open builds the EGL context, the renderer, the loopback
 * sound bank, the ports and the playback in that order, then paints once. Each Next runs every 30
 * ms tick due by its frame's time and then reads the picture back. Each tick first extends the mix
 * to its own sample, which keeps sound and picture aligned. It then advances playback, follows any
 * pending package link, and feeds scripted events or the automatic reader. now_, ticks_ and
 * frames_ are the shared clocks, counted in samples, ticks and frames.
 */
#include "video/StoryRun.h"

#include <algorithm>

#include "platform/Encoding.h"
#include "player/PackageOpen.h"
#include "scene/Document.h"

namespace video {

namespace {

// 48000 * 30 / 1000 = 1440 samples per tick.
constexpr std::int64_t kSamplesPerTick = std::int64_t{kSampleRate} * kTickMs / 1000;

}  // namespace

StoryRun::StoryRun(std::function<void(const std::string&)> note) : note_(std::move(note)) {}

StoryRun::~StoryRun() {
  // Playback goes first since it holds references to the ports and the scene; the renderer's GPU
  // objects are released with their context made current.
  playback_.reset();
  if (renderer_) {
    if (context_) context_->MakeCurrent();
    renderer_->ReleaseDeviceResources();
  }
  rows_.clear();
  audio_.reset();
}

std::string StoryRun::Open(const std::filesystem::path& package,
                           const std::filesystem::path& linkFolder, const VideoSettings& settings) {
  settings_ = settings;
  linkFolder_ = linkFolder;
  if (!settings.clicks.empty()) {
    try {
      script_ = ReadClickScript(settings.clicks);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
  }
  std::string why;
  context_ = gpu::EglContext::Create(&why);
  if (!context_) return "no OpenGL context can be made (" + why + ")";

  scene_.m_bufferWidth = settings.width;
  scene_.m_bufferHeight = settings.height;
  renderer_ = std::make_unique<engine::CRenderer>(scene_, rows_, engine::ProgramKind::Player);
  if (!shaderPath_.empty()) renderer_->SetShaderPath(shaderPath_);
  if (gpu::Failed(renderer_->CreateDeviceResources())) {
    return "the graphics objects cannot be made (is DoNotTouch/CoreShader.glsl beside the "
           "program?)";
  }
  const engine::audio::OutputStart output = engine::audio::AudioOutput::OpenLoopback(kSampleRate);
  if (!output.output) return "the sound mix cannot be made (OpenAL Soft's loopback device is missing)";
  audio_ = std::make_unique<engine::audio::CAudio>([output] { return output; });

  const player::OpenOutcome opened = player::OpenPackage(
      platform::FromUtf8(package.string()), scene_, rows_, audio_.get(), renderer_.get());
  if (!opened.loaded) {
    return package.string() + ": " +
           (opened.failure == player::OpenFailure::None ? std::string("not a package (.mrpak)")
                                                        : player::OpenFailureReason(opened.failure));
  }
  if (settings.mode != 0) scene_.m_playerMode = settings.mode;

  sounds_ = std::make_unique<MixSounds>(*audio_, now_);
  enginePort_ = std::make_unique<player::EngineRenderer>(scene_, rows_, *renderer_, [] {});
  prompt_ = std::make_unique<AnswerPrompt>(script_ ? script_->answers
                                                   : std::deque<std::u16string>{});
  opener_ = std::make_unique<LinkOpener>(note_);
  std::u16string folder = platform::FromUtf8(linkFolder.string());
  // Link paths are appended to this folder, so it must end in a slash.
  if (folder.empty() || folder.back() != u'/') folder += u'/';
  playback_ = std::make_unique<player::CPlayback>(
      scene_, rows_, player::PlaybackPorts{*enginePort_, *sounds_, *prompt_, timer_, *opener_},
      folder);
  renderer_->SetBalloonFocus([this](std::int32_t row) { return playback_->IsBalloonFocused(row); });
  if (!script_) reader_ = std::make_unique<AutoReader>(scene_, rows_, *playback_, *sounds_);
  // As after the player's open: playback is reset, then the window paints once before the first
  // tick.
  playback_->Reset(1);
  Draw();
  return {};
}

void StoryRun::Draw() { renderer_->RenderFrame(); }

void StoryRun::Mix(std::int64_t until) {
  if (until <= now_) return;
  const std::size_t start = mix_.size();
  // Two floats per sample for interleaved stereo; Render is given the count in samples.
  mix_.resize(start + static_cast<std::size_t>(until - now_) * 2);
  audio_->Output()->MakeCurrent();
  audio_->Output()->Render(mix_.data() + start, static_cast<int>(until - now_));
  now_ = until;
}

std::vector<float> StoryRun::TakeMix() { return std::exchange(mix_, {}); }

void StoryRun::FinishMix() {
  // Pads the mix to the video's length: 90 frames at 30 fps give 90 * 48000 / 30 = 144000 samples,
  // so the audio ends with the last frame.
  Mix(frames_ * kSampleRate / settings_.fps);
}

void StoryRun::FollowLink() {
  const std::u16string path = opener_->TakePending();
  if (path.empty()) return;
  if (note_) note_("following the link to " + platform::ToUtf8(path));
  const player::OpenOutcome opened =
      player::OpenPackage(path, scene_, rows_, audio_.get(), renderer_.get());
  // A link that fails to open ends the video after the frames already made.
  if (opened.failure != player::OpenFailure::None) {
    if (note_) note_(platform::ToUtf8(path) + ": " + player::OpenFailureReason(opened.failure) + "; the video ends here");
    ended_ = true;
    return;
  }
  if (settings_.mode != 0) scene_.m_playerMode = settings_.mode;
  playback_->Reset(1);
  // The new story starts over, so the furthest frame used by Fraction restarts too.
  furthest_ = 0;
  reader_ = script_ ? nullptr : std::make_unique<AutoReader>(scene_, rows_, *playback_, *sounds_);
}

void StoryRun::RunTick() {
  ++ticks_;
  // Sounds started by this tick begin at its own sample.
  Mix(ticks_ * kSamplesPerTick);
  playback_->Tick();
  // Following links right after the tick, and after each event, loads the new package before the
  // next event is fed.
  FollowLink();
  if (script_) {
    using Kind = ScriptEvent::Kind;
    // Feeds every scripted event due at or before this tick, in script order.
    while (nextEvent_ < script_->events.size() && script_->events[nextEvent_].tick <= ticks_) {
      const ScriptEvent& e = script_->events[nextEvent_++];
      switch (e.kind) {
        case Kind::LeftDown: playback_->LeftDown(e.x, e.y); break;
        case Kind::LeftUp: playback_->LeftUp(); break;
        case Kind::RightDown: playback_->RightDown(e.x, e.y); break;
        case Kind::RightUp: playback_->RightUp(); break;
        case Kind::Move: playback_->MouseMove(e.x, e.y); break;
        case Kind::Wheel: playback_->Wheel(e.delta); break;
        case Kind::KeyDown: playback_->KeyDown(e.key); break;
        case Kind::KeyUp: playback_->KeyUp(e.key); break;
      }
      FollowLink();
    }
  } else if (reader_ && !ended_) {
    // The reader is given the mix position; a false answer marks the story as ended.
    if (!reader_->Act(now_)) ended_ = true;
    FollowLink();
  }
  furthest_ = std::max(furthest_, scene_.m_frame);
  // The window is redrawn after every tick.
  Draw();
}

bool StoryRun::Next(bool readBack) {
  const std::int64_t maxFrames =
      static_cast<std::int64_t>(settings_.maxSeconds * settings_.fps);
  if (frames_ >= maxFrames) return false;
  // A scripted video lasts as long as its script says: frames up to (not at) its end.
  if (script_ && static_cast<double>(frames_) >= script_->endSeconds * settings_.fps - 1e-6) return false;
  if (ended_) return false;
  context_->MakeCurrent();
  // Every tick at or before this frame's time: tick n happens at n * 30 ms.
  const std::int64_t k = frames_;
  while (!ended_ && (ticks_ + 1) * kTickMs * settings_.fps <= k * 1000) RunTick();
  // The frame during whose ticks the story ended is not shown; frame 0 is exempt.
  if (ended_ && k > 0) return false;
  if (readBack) {
    std::uint32_t width = 0, height = 0;
    // The picture must come back at exactly the requested size; anything else becomes an error the
    // export reports.
    if (gpu::Failed(renderer_->ReadFrame(picture_, width, height)) ||
        width != static_cast<std::uint32_t>(settings_.width) ||
        height != static_cast<std::uint32_t>(settings_.height)) {
      error_ = "the frame could not be read back";
      return false;
    }
  }
  ++frames_;
  return true;
}

double StoryRun::Fraction() const {
  double fraction = 0;
  if (script_) {
    fraction = script_->endSeconds > 0 ? VideoSeconds() / script_->endSeconds : 1.0;
  } else if (!rows_.empty() && !rows_[0].m_cells.empty()) {
    // Without a script, progress is the furthest frame reached over row 0's cell count: frame 9 of
    // 40 cells gives 10 / 40 = 0.25.
    fraction = static_cast<double>(furthest_ + 1) / static_cast<double>(rows_[0].m_cells.size());
  }
  // The share of maxSeconds already made acts as a floor, so a story that never ends still reaches
  // 1 at the cut.
  fraction = std::max(fraction, VideoSeconds() / settings_.maxSeconds);
  return std::clamp(fraction, 0.0, 1.0);
}

}  // namespace video
