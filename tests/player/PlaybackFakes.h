#pragma once
// Fakes of the playback ports and a small story to play.
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "player/CPlayback.h"
#include "scene/RowList.h"

namespace playtest {

using namespace scene;

struct Rect {
  int x0, y0, x1, y1;
  float distance;
};

class FakeRenderer : public player::Renderer {
 public:
  void RenderFrame() override { ++frames; }
  void RequestRedraw() override { ++redraws; }
  std::optional<float> PickModel(int index, int x, int y) override {
    auto it = targets.find(index);
    if (it == targets.end()) return std::nullopt;
    const Rect& r = it->second;
    if (x < r.x0 || x >= r.x1 || y < r.y0 || y >= r.y1) return std::nullopt;
    return r.distance;
  }
  std::optional<float> CastRay(int index, const Float3&, const Float3&) override {
    auto it = ground.find(index);
    if (it == ground.end()) return std::nullopt;
    return it->second;
  }
  bool HasPickableMaterial(int index) override { return pickable.count(index) > 0; }
  Float4 ProjectOrigin(int index) override { return clip[index]; }
  int ViewportWidth() override { return 600; }
  int ViewportHeight() override { return 500; }

  std::map<int, Rect> targets;      // where each model shows on screen
  std::map<int, float> ground;      // rays down hit these models at these distances
  std::set<int> pickable;
  std::map<int, Float4> clip;
  int frames = 0, redraws = 0;
};

class FakeSounds : public player::Sounds {
 public:
  void Play(const std::u16string& name, bool loop) override {
    played.push_back(name + (loop ? u"(loop)" : u""));
    if (!name.empty()) playing = true;
  }
  bool IsPlaying() override { return playing; }
  void Stop(const std::u16string& name) override { stopped.push_back(name); }
  std::vector<std::u16string> played, stopped;
  bool playing = false;
};

class FakePrompt : public player::Prompt {
 public:
  Answer Ask(const std::u16string& prefilled) override {
    prefills.push_back(prefilled);
    if (answers.empty()) return {false, prefilled};
    Answer a = answers.front();
    answers.erase(answers.begin());
    if (!a.confirmed) a.text = prefilled;
    return a;
  }
  std::vector<Answer> answers;
  std::vector<std::u16string> prefills;
};

class FakeTimer : public player::Timer {
 public:
  void Stop() override { running = false, ++stops; }
  void Start() override { running = true, ++starts; }
  bool running = true;
  int stops = 0, starts = 0;
};

class FakeOpener : public player::Opener {
 public:
  void OpenAddress(const std::u16string& a) override { addresses.push_back(a); }
  void OpenPackage(const std::u16string& p) override {
    packages.push_back(p);
    if (whileOpening) whileOpening();
  }
  std::vector<std::u16string> addresses, packages;
  // Runs inside OpenPackage, as a shell's event loop runs under a message box about the package.
  std::function<void()> whileOpening;
};

// A story: row 0 the camera, then rows named as given, each with a model of two materials (the
// second is a balloon's check-box square) and one keyed cell per frame listed.
struct Story {
  DOrezErodoz3O scene;
  RowList rows;
  FakeRenderer renderer;
  FakeSounds sounds;
  FakePrompt prompt;
  FakeTimer timer;
  FakeOpener opener;
  player::CPlayback playback{scene, rows, {renderer, sounds, prompt, timer, opener}, u"/prog/"};

  explicit Story(int mode, int cameraKeys = 6) {
    scene.m_playerMode = mode;
    scene.m_frame = 0;
    AddRow(u"カメラ初期位置");
    for (int f = 0; f < cameraKeys; ++f) {
      CMotion m;
      m.m_position = {static_cast<float>(f * 100), 0, -1000};
      rows[0].SetMotion(f, m);
    }
  }

  // Adds a row and its model; returns the row index.
  int AddRow(const std::u16string& name, bool animated = false) {
    CModel model;
    model.m_firstMaterial = static_cast<std::int32_t>(scene.m_materials.size());
    scene.m_materials.resize(scene.m_materials.size() + 2);
    if (animated) {
      model.m_animationNames = {u"wave"};
      model.m_animations = {{{Float4x4::Identity(), Float4x4::Identity()}}};
    }
    scene.m_models.push_back(model);
    rows.emplace_back();
    rows.back().m_name = name;
    return static_cast<int>(rows.size()) - 1;
  }

  CTimeLineData& Key(int row, int frame) {
    rows[row].MakeKey(frame);
    return rows[row].m_cells[frame];
  }

  // A balloon at frame whose picture covers the given screen square.
  int Balloon(int frame, const std::u16string& words, int skipMode = 0, int target = 0) {
    const int row = AddRow(u"Fukidashi" + std::u16string(1, char16_t(u'0' + rows.size())));
    auto& cell = Key(row, frame);
    cell.m_words = words;
    cell.m_skipMode = skipMode;
    cell.m_targetFrame = target;
    cell.m_sound = u"voice" + std::u16string(1, char16_t(u'0' + row)) + u".wav";
    renderer.targets[row] = {row * 10, 0, row * 10 + 10, 10, 100.0f};
    return row;
  }

  void Click(int row) {
    const auto& r = renderer.targets.at(row);
    playback.LeftDown(r.x0, r.y0);
    playback.LeftUp();
  }

  void Ticks(int n) {
    for (int i = 0; i < n; ++i) playback.Tick();
  }

  // Evaluates the first frame as an open does.
  void Open() {
    playback.Reset(1);
  }

  Float4 SquareColour(int row) const {
    return scene.m_materials[scene.m_models[row].m_firstMaterial + 1].m_color;
  }
};

}  // namespace playtest
