// playback_script PACKAGE.mrpak SCRIPT.json SHADER.glsl [WIDTHxHEIGHT]
//
// Plays a package as Player does, without a window: the package is opened by the player's open
// operation, drawn headless through EGL at 800 x 600 (or the size given), and driven through
// CPlayback by an input script, one tick per 30 ms step. Prints JSON: the frames entered (each
// change of the current frame, in order, starting with the first), the answer list, the web
// addresses and packages opened, the camera at the end, and where the story was drawn in the
// window (its viewport) and where a press goes back. The browser agreement test plays the
// exported page with the same script and compares.
//
// The script is a JSON array of steps:
//   {"ticks": n}                                n ticks
//   {"click": [x, y]}                           left button down and up at client (x, y)
//   {"key": "left|right|forward|back", "ticks": n}   the key held for n ticks
//   {"wheel": delta, "count": k}                k wheel turns of delta (120 a notch, negative
//                                               towards the reader), a tick after each
//   {"drag": [x0, y0, x1, y1], "steps": s}      right button dragged in s moves, a tick after each
//   {"answers": ["text", null, ...]}            what the next prompts get: text is typed and
//                                               confirmed, null cancels
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/math/ScreenFit.h"
#include "engine/render/CRenderer.h"
#include "gpu/egl/EglContext.h"
#include "platform/Encoding.h"
#include "player/CPlayback.h"
#include "player/EnginePorts.h"
#include "player/PackageOpen.h"
#include "scene/Globals.h"

namespace {

class SilentSounds : public player::Sounds {
 public:
  void Play(const std::u16string&, bool) override {}
  bool IsPlaying() override { return false; }
  void Stop(const std::u16string&) override {}
};

class ScriptedPrompt : public player::Prompt {
 public:
  std::deque<std::optional<std::u16string>> answers;
  Answer Ask(const std::u16string& prefilled) override {
    std::optional<std::u16string> next;
    if (!answers.empty()) {
      next = answers.front();
      answers.pop_front();
    }
    if (!next) return {false, prefilled};
    return {true, *next};
  }
};

class NoTimer : public player::Timer {
 public:
  void Stop() override {}
  void Start() override {}
};

class RecordingOpener : public player::Opener {
 public:
  std::vector<std::string> addresses, packages;
  void OpenAddress(const std::u16string& address) override {
    addresses.push_back(platform::ToUtf8(address));
  }
  void OpenPackage(const std::u16string& path) override { packages.push_back(platform::ToUtf8(path)); }
};

player::MoveKey KeyNamed(const std::string& name) {
  if (name == "left") return player::MoveKey::Left;
  if (name == "right") return player::MoveKey::Right;
  if (name == "forward") return player::MoveKey::Forward;
  return player::MoveKey::Back;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 800, height = 600;
  if ((argc != 4 && argc != 5) ||
      (argc == 5 && (std::sscanf(argv[4], "%dx%d", &width, &height) != 2 || width < 100 ||
                     height < 100 || width > 8192 || height > 8192))) {
    std::fprintf(stderr, "usage: playback_script PACKAGE.mrpak SCRIPT.json SHADER.glsl [WxH]\n");
    return 2;
  }
  std::ifstream scriptFile(argv[2]);
  const nlohmann::json script = nlohmann::json::parse(scriptFile, nullptr, false);
  if (!script.is_array()) {
    std::fprintf(stderr, "playback_script: %s: not a JSON array of steps\n", argv[2]);
    return 2;
  }
  std::string why;
  auto context = gpu::EglContext::Create(&why);
  if (!context) {
    std::fprintf(stderr, "playback_script: no OpenGL context (%s)\n", why.c_str());
    return 1;
  }
  auto& scene = scene::TheScene();
  auto& rows = scene::TheRows();
  scene.m_bufferWidth = width;
  scene.m_bufferHeight = height;
  engine::CRenderer renderer(scene, rows, engine::ProgramKind::Player);
  renderer.SetShaderPath(argv[3]);
  if (gpu::Failed(renderer.CreateDeviceResources())) {
    std::fprintf(stderr, "playback_script: the graphics objects cannot be made\n");
    return 1;
  }
  const player::OpenOutcome opened =
      player::OpenPackage(platform::FromUtf8(argv[1]), scene, rows, nullptr, &renderer);
  if (!opened.loaded) {
    std::fprintf(stderr, "playback_script: %s cannot be opened\n", argv[1]);
    return 1;
  }

  player::EngineRenderer port(scene, rows, renderer, {});
  SilentSounds sounds;
  ScriptedPrompt prompt;
  NoTimer timer;
  RecordingOpener opener;
  player::CPlayback playback(scene, rows, player::PlaybackPorts{port, sounds, prompt, timer, opener},
                             u"/");
  renderer.SetBalloonFocus([&playback](std::int32_t row) { return playback.IsBalloonFocused(row); });
  playback.Reset(1);

  nlohmann::json frames = nlohmann::json::array();
  const auto note = [&] {
    if (frames.empty() || frames.back() != scene.m_frame) frames.push_back(scene.m_frame);
  };
  // A tick, then the redraw it asks for (the view's paint): picking uses the matrices drawn.
  const auto tick = [&] {
    playback.Tick();
    note();
    renderer.RenderFrame();
  };
  note();
  renderer.RenderFrame();
  for (const auto& step : script) {
    if (step.contains("answers")) {
      for (const auto& a : step["answers"]) {
        prompt.answers.push_back(a.is_null() ? std::nullopt
                                              : std::optional(platform::FromUtf8(a.get<std::string>())));
      }
    } else if (step.contains("click")) {
      playback.LeftDown(step["click"][0], step["click"][1]);
      playback.LeftUp();
      note();
    } else if (step.contains("key")) {
      const auto key = KeyNamed(step["key"]);
      playback.KeyDown(key);
      for (int i = 0; i < step.value("ticks", 1); ++i) tick();
      playback.KeyUp(key);
    } else if (step.contains("wheel")) {
      for (int i = 0; i < step.value("count", 1); ++i) {
        playback.Wheel(step["wheel"]);
        note();
        tick();
      }
    } else if (step.contains("drag")) {
      const auto& d = step["drag"];
      const int steps = step.value("steps", 1);
      const int x0 = d[0], y0 = d[1], x1 = d[2], y1 = d[3];
      playback.RightDown(x0, y0);
      for (int i = 1; i <= steps; ++i) {
        playback.MouseMove(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        tick();
      }
      playback.RightUp();
    } else if (step.contains("ticks")) {
      for (int i = 0; i < step["ticks"].get<int>(); ++i) tick();
    }
  }

  nlohmann::ordered_json out;
  out["frames"] = frames;
  out["answers"] = nlohmann::json::array();
  for (const auto& a : playback.Answers()) out["answers"].push_back(platform::ToUtf8(a));
  out["addresses"] = opener.addresses;
  out["packages"] = opener.packages;
  const auto& c = scene.m_viewCamera;
  out["camera"] = {c.m_pivot.x,    c.m_pivot.y,    c.m_pivot.z,    c.m_position.x, c.m_position.y,
                   c.m_position.z, c.m_rotation.x, c.m_rotation.y, c.m_rotation.z, c.m_scale.x,
                   c.m_scale.y,    c.m_scale.z};
  const auto& v = scene.m_viewport;
  out["drawn"] = {v.left, v.top, v.width, v.height};
  const engine::ScreenFit fit = engine::FitScreen(width, height);
  out["back"] = {fit.backRight, fit.backTop};
  std::cout << out.dump() << '\n';
  renderer.ReleaseDeviceResources();
  rows.clear();
  return 0;
}
