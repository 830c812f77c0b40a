// The player's tick after each kind of change, run as the views run it: the playback's work, then
// a frame drawn only when the plan says the picture changed, and the timer kept only while
// something draws or moves. A still page must cost nothing; anything that moves must still be
// drawn on every tick, and must come to rest where it would have without the plan.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/render/TickPlan.h"
#include "player/EnginePorts.h"
#include "tests/engine/EngineFixtures.h"
#include "tests/player/PlaybackFakes.h"

namespace {

using namespace enginetest;

constexpr int kWidth = 200, kHeight = 150;
constexpr Rgb kBalloonColour{200, 40, 40};

struct Case {
  const char* state;
  int mode;
  // What happens once the story has come to rest after opening.
  std::function<void(class TickPlanTest&)> change;
  bool draws;       // the next tick draws
  bool ticks;       // and the timer goes on after it
  int restsWithin;  // ticks until the timer stops again; 0: it must keep running for 200
  bool shows = true;  // the drawn frame differs from the still one (a pose of identities does not)
};

class TickPlanTest : public GlTest, public ::testing::WithParamInterface<Case> {
 public:
  using GlTest::rows_;
  using GlTest::scene_;

  // Camera keys at frames 0 and 1 (the second 60 to the right) and on to frame 30 in mode 6,
  // whose idle countdown starts there; a balloon row showing a quad in the middle of the window
  // at frame 0, drawn with the material after the model's first, the check-box square, so that
  // ticking the box changes the picture.
  void MakeStory(int mode) {
    MakeRenderer(engine::ProgramKind::Player, kWidth, kHeight);
    scene_.m_playerMode = mode;
    AddCameraRow(scene_, rows_);
    auto next = scene::CTimeLineData::Key();
    next.m_motion.m_position = {60, 0, -1000};
    rows_[0].m_cells.push_back(next);
    if (mode == 6) rows_[0].m_cells.resize(31, next);
    const std::int32_t first = AddFlatMaterial(scene_, {0, 0, 0});
    const std::int32_t square = AddFlatMaterial(scene_, kBalloonColour);
    scene::CModel balloon = QuadModel(0, 0, 0, 40, square);
    balloon.m_firstMaterial = first;
    AddModelRow(scene_, rows_, std::move(balloon), u"Fukidashi1");
    rows_[kBalloon].m_cells[0].m_words = u"はじめ";

    port_ = std::make_unique<player::EngineRenderer>(scene_, rows_, *renderer_, [] {});
    playback_ = std::make_unique<player::CPlayback>(
        scene_, rows_, player::PlaybackPorts{*port_, sounds_, prompt_, timer_, opener_}, u"/");
    renderer_->SetBalloonFocus([this](std::int32_t row) { return playback_->IsBalloonFocused(row); });
    playback_->Reset(1);
    Draw();  // the first paint
    painted_ = renderer_->FramesDrawn();
  }

  engine::TickPlan Tick() {
    playback_->Tick();
    const engine::TickPlan plan = engine::PlanAfterTick(*renderer_, painted_, playback_->InMotion());
    if (plan.draw) {
      Draw();
      painted_ = renderer_->FramesDrawn();
    }
    return plan;
  }

  // Ticks until the timer would stop; how many it took, or -1 when it still ran after limit.
  int TicksUntilStill(int limit) {
    for (int i = 1; i <= limit; ++i) {
      if (!Tick().keepTicking) return i;
    }
    return -1;
  }

  void ClickBalloon() {
    playback_->LeftDown(kWidth / 2, kHeight / 2);
    playback_->LeftUp();
  }

  // The balloon's model plays a three-frame animation from frame.
  void Animate(bool loop, std::int32_t frame) {
    auto& model = scene_.m_models[kBalloon];
    const auto identity = scene::Float4x4::Identity();
    model.m_animations = {{{identity, identity, identity}}};
    model.m_currentAnimation = 0;
    model.m_animationFrame = frame;
    model.m_loop = loop;
  }

  static constexpr int kBalloon = 1;
  std::uint64_t painted_ = 0;
  playtest::FakeSounds sounds_;
  playtest::FakePrompt prompt_;
  playtest::FakeTimer timer_;
  playtest::FakeOpener opener_;
  std::unique_ptr<player::EngineRenderer> port_;
  std::unique_ptr<player::CPlayback> playback_;
};

TEST_P(TickPlanTest, DrawsAndTicksOnlyWhileSomethingChanges) {
  const Case& c = GetParam();
  MakeStory(c.mode);
  ASSERT_GT(TicksUntilStill(200), 0) << "the story comes to rest after opening";
  const auto still = pixels_;
  c.change(*this);
  const engine::TickPlan plan = Tick();
  EXPECT_EQ(plan.draw, c.draws);
  EXPECT_EQ(plan.keepTicking, c.ticks);
  if (c.draws && c.shows) {
    EXPECT_NE(pixels_, still) << "the change shows";
  }
  if (!c.ticks) return;
  if (c.restsWithin > 0) {
    const int ticks = TicksUntilStill(c.restsWithin);
    EXPECT_GT(ticks, 0) << "still ticking after " << c.restsWithin;
    // Resting, the frame on screen is the one a draw of the state now gives.
    const auto shown = pixels_;
    Draw();
    EXPECT_EQ(pixels_, shown) << "came to rest showing an older picture";
  } else {
    EXPECT_EQ(TicksUntilStill(200), -1) << "stopped while it moves";
  }
}

const Case kCases[] = {
    {"StillPage", 1, [](TickPlanTest&) {}, false, false, 0},
    {"CameraGlidingToTheNextFrame", 1, [](TickPlanTest& t) { t.ClickBalloon(); }, true, true,
     100},
    {"LoopingAnimation", 1, [](TickPlanTest& t) { t.Animate(true, 0); }, true, true, 0, false},
    // Put at its end, the animation is drawn once in its last pose and then rests.
    {"NonLoopingAnimationAtItsEnd", 1, [](TickPlanTest& t) { t.Animate(false, 2); }, true, true,
     3, false},
    // With nothing keyed under it, the camera walks level (through an empty sky).
    {"WalkingKeyHeld", 2,
     [](TickPlanTest& t) {
       t.rows_[TickPlanTest::kBalloon].m_cells.clear();
       t.playback_->KeyDown(player::MoveKey::Forward);
     },
     true, true, 0, false},
    {"WalkingKeyInAModeWithoutWalking", 1,
     [](TickPlanTest& t) { t.playback_->KeyDown(player::MoveKey::Forward); }, false, false, 0},
    {"CheckBoxTicked", 1,
     [](TickPlanTest& t) {
       auto& cell = t.rows_[TickPlanTest::kBalloon].m_cells[0];
       cell.m_words = u"ねこ=1";
       cell.m_skipMode = scene::kSkipCheckBox;
       t.ClickBalloon();
     },
     true, true, 2},
    // Every draw steps a fade on: it is drawn on every tick until it has finished and turned
    // the page, where the story rests.
    {"FadeOnScreen", 1,
     [](TickPlanTest& t) {
       t.scene_.m_fadeTime = 300;
       t.scene_.m_fadeLevel = 0;
       AddModelRow(t.scene_, t.rows_,
                   QuadModel(0, 0, 0, 50, AddFlatMaterial(t.scene_, {0, 0, 0}, u"VururFadeOutMaterial")),
                   u"FadeOut");
     },
     true, true, 200},
    // A fling of the orbit decays to nothing; the ticks go on until it has.
    {"OrbitSpinningDown", 5,
     [](TickPlanTest& t) {
       t.playback_->LeftDown(10, 10);
       t.playback_->MouseMove(30, 10);
       t.playback_->LeftUp();
     },
     true, true, 20000},
    // Silence on a late frame counts down to the jump back to frame 10, then rests there.
    {"IdleCountdownOnALateFrame", 6, [](TickPlanTest& t) { t.scene_.m_frame = 30; }, true, true,
     400, false},
};

INSTANTIATE_TEST_SUITE_P(States, TickPlanTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.state); });

}  // namespace
