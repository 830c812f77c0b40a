// The six interaction modes as sequences of events and the state they leave.
#include <gtest/gtest.h>

#include "PlaybackFakes.h"

using namespace playtest;

TEST(Mode1, ClicksAdvanceOnlyWhileTheCameraRests) {
  Story s(1);
  const int a = s.Balloon(0, u"こんにちは");
  const int b = s.Balloon(1, u"つぎ");
  s.Balloon(2, u"おわり");
  s.Open();

  // Frame 0: the camera rests on row 0's first key and a click is taken at once.
  s.Ticks(1);
  EXPECT_EQ(s.scene.m_viewCamera.m_position, (Float3{0, 0, -1000}));
  s.Click(a);
  EXPECT_EQ(s.scene.m_frame, 1);
  EXPECT_EQ(s.playback.PreviousFrame(), 0);
  EXPECT_EQ(s.playback.CameraProgress(), 0.0f);
  EXPECT_EQ(s.playback.FrameHistory(), (std::vector<std::int32_t>{0}));
  EXPECT_EQ(s.playback.EarlierHistory(), (std::vector<std::int32_t>{0}));
  EXPECT_TRUE(s.scene.m_models[b].m_visible);
  EXPECT_FALSE(s.scene.m_models[a].m_visible);

  // Moving: a second click does nothing; the camera glides between the two keys.
  s.Ticks(10);
  const float t = s.playback.CameraProgress();
  EXPECT_NEAR(t, 10.0f / 45.0f, 1e-4);
  s.Click(b);
  EXPECT_EQ(s.scene.m_frame, 1);
  s.Ticks(1);
  EXPECT_GT(s.scene.m_viewCamera.m_position.x, 0.0f);
  EXPECT_LT(s.scene.m_viewCamera.m_position.x, 100.0f);

  s.Ticks(40);
  EXPECT_EQ(s.playback.CameraProgress(), 1.0f);
  s.Ticks(1);
  EXPECT_NEAR(s.scene.m_viewCamera.m_position.x, 100.0f, 1e-3);
  s.Click(b);
  EXPECT_EQ(s.scene.m_frame, 2);
  EXPECT_EQ(s.playback.FrameBeforePrevious(), 0);
  EXPECT_EQ(s.playback.PreviousFrame(), 1);
}

TEST(Mode1, SkipModesOfTheClickedBalloon) {
  struct Case {
    int skipMode;
    int expectedFrame;
    bool enters;
  } cases[] = {{0, 1, true}, {1, 4, true}, {2, 0, false}, {3, 0, false}, {7, 0, true}};
  for (const auto& c : cases) {
    Story s(1);
    const int a = s.Balloon(0, u"lang=ja", c.skipMode, 4);
    s.Open();
    s.Click(a);
    EXPECT_EQ(s.scene.m_frame, c.expectedFrame) << c.skipMode;
    EXPECT_EQ(s.playback.FrameHistory().size(), c.enters ? 1u : 0u) << c.skipMode;
  }
}

TEST(Mode1, FadesBlockClicksAndAFinishedFadeJumpsOn) {
  Story s(1);
  const int a = s.Balloon(0, u"a", 1, 3);
  const int fade = s.AddRow(u"FadeOut");
  s.Key(fade, 0);
  s.Open();
  EXPECT_EQ(s.scene.m_fadeLevel, 0.0f);
  s.scene.m_fadeLevel = 0.5f;  // the renderer is part-way through the fade
  s.Click(a);
  EXPECT_EQ(s.scene.m_frame, 0);

  // The renderer reports the fade done: the story moves on with the camera already there,
  // following the selected balloon's given frame.
  s.scene.m_fadeLevel = 0.0f;
  s.scene.m_selectedRow = a;
  s.scene.m_fadeFinished = true;
  s.Ticks(1);
  EXPECT_FALSE(s.scene.m_fadeFinished);
  EXPECT_EQ(s.scene.m_frame, 3);
  EXPECT_EQ(s.playback.CameraProgress(), 1.0f);
}

TEST(Mode1, TheBackButtonReturnsOverFades) {
  Story s(1);
  s.scene.m_bufferWidth = 800;
  s.scene.m_bufferHeight = 600;
  const int a = s.Balloon(0, u"start");
  const int fade = s.AddRow(u"FadeIn");
  s.Key(fade, 1);
  const int b1 = s.Balloon(1, u"fade frame");
  const int b2 = s.Balloon(2, u"after");
  const int back = s.AddRow(u"EffectBack");
  s.Key(back, 2);
  s.Open();

  s.Click(a);
  EXPECT_EQ(s.scene.m_fadeLevel, 1.0f);
  s.scene.m_fadeLevel = 0;
  s.Ticks(50);
  s.Click(b1);
  ASSERT_EQ(s.scene.m_frame, 2);
  s.Ticks(50);

  // A press outside the corner region does not go back; inside it does.
  s.playback.LeftDown(100, 590);
  EXPECT_FALSE(s.playback.GoingBack());
  s.playback.LeftDown(10, 540);
  EXPECT_TRUE(s.playback.GoingBack());
  s.Click(b2);  // ignored while going back
  EXPECT_EQ(s.scene.m_frame, 2);

  s.Ticks(60);
  EXPECT_FALSE(s.playback.GoingBack());
  EXPECT_EQ(s.scene.m_frame, 0) << "frame 1 holds a fade and is passed over";
  EXPECT_EQ(s.playback.CameraProgress(), 1.0f);
  EXPECT_TRUE(s.scene.m_models[a].m_visible);
  EXPECT_FALSE(s.scene.m_models[b2].m_visible);
  EXPECT_TRUE(s.playback.FrameHistory().empty());
}

TEST(Mode1, SteppingBackOntoAnAnsweredQuestionTakesTheAnswerBack) {
  Story s(1);
  const int q = s.Balloon(0, u"名前=");
  s.Balloon(1, u"next");
  const int back = s.AddRow(u"EffectBack");
  s.Key(back, 1);
  s.prompt.answers = {{true, u"ken"}};
  s.Open();
  s.Click(q);
  EXPECT_EQ(s.playback.Answers(), (std::vector<std::u16string>{u"名前=ken"}));
  s.Ticks(50);
  s.playback.LeftDown(0, 479);
  ASSERT_TRUE(s.playback.GoingBack());
  s.Ticks(50);
  EXPECT_EQ(s.scene.m_frame, 0);
  EXPECT_TRUE(s.playback.Answers().empty());
  s.Click(q);  // asked again, pre-filled with the full-width answer
  EXPECT_EQ(s.prompt.prefills.back(), u"ｋｅｎ");
}

TEST(Mode3, TheWheelDrivesTimeAndWrapsToFrameZero) {
  Story s(3, 3);
  s.Balloon(0, u"a");
  s.Open();
  s.playback.Wheel(-120);  // at frame 0 the first notch enters frame 1
  EXPECT_EQ(s.scene.m_frame, 1);
  EXPECT_EQ(s.playback.CameraProgress(), 0.0f);
  s.playback.Wheel(120);  // away from the user at t = 0: stays
  EXPECT_EQ(s.playback.CameraProgress(), 0.0f);
  EXPECT_EQ(s.scene.m_frame, 1);
  for (int i = 0; i < 9; ++i) s.playback.Wheel(-120);
  EXPECT_EQ(s.scene.m_frame, 1);
  s.Ticks(1);  // the camera sits at t = 0.9 between keys 0 and 1
  EXPECT_NEAR(s.scene.m_viewCamera.m_position.x, 90.0f, 1e-3);
  s.playback.Wheel(-120);
  EXPECT_EQ(s.scene.m_frame, 2);
  for (int i = 0; i < 10; ++i) s.playback.Wheel(-120);
  EXPECT_EQ(s.scene.m_frame, 0) << "past row 0's last key play starts over";
}

TEST(Mode3, WheelTurnsWithoutVerticalPartAreNoStepAndSmallDeltasAddUpToANotch) {
  Story s(3, 3);
  s.Balloon(0, u"a");
  s.Open();
  for (int i = 0; i < 5; ++i) s.playback.Wheel(0);  // sideways swipes, tilt wheels
  EXPECT_EQ(s.scene.m_frame, 0);
  // A touchpad: four quarters of a notch make one step.
  for (int i = 0; i < 3; ++i) s.playback.Wheel(-30);
  EXPECT_EQ(s.scene.m_frame, 0);
  s.playback.Wheel(-30);
  EXPECT_EQ(s.scene.m_frame, 1);
  EXPECT_EQ(s.playback.CameraProgress(), 0.0f);
  for (int i = 0; i < 11; ++i) s.playback.Wheel(-11);  // 121: one step of 0.1, 1 left over
  EXPECT_NEAR(s.playback.CameraProgress(), 0.1f, 1e-6);
  // Turning back starts afresh: the leftover does not count against it.
  for (int i = 0; i < 3; ++i) s.playback.Wheel(40);
  EXPECT_NEAR(s.playback.CameraProgress(), 0.0f, 1e-6);
  // A mouse notch of 240 at once is two steps.
  s.playback.Wheel(-240);
  EXPECT_NEAR(s.playback.CameraProgress(), 0.2f, 1e-6);
}

TEST(Playback, EventsFromAnEventLoopInsideAnEventAreDropped) {
  Story s(1);
  const int a = s.Balloon(0, u"こんにちは");
  const int b = s.Balloon(1, u"Chapter2.mrpak");
  s.Open();
  s.Ticks(1);
  float progress = -1;
  std::int32_t frame = -1;
  // The package cannot be opened; while its message is shown the timer and the mouse go on.
  s.opener.whileOpening = [&] {
    s.Ticks(30);
    s.Click(b);
    s.playback.Wheel(-120);
    progress = s.playback.CameraProgress();
    frame = s.scene.m_frame;
  };
  s.Click(a);
  ASSERT_EQ(s.opener.packages.size(), 1u);
  EXPECT_EQ(frame, 1);
  EXPECT_EQ(progress, 0.0f) << "no tick ran inside the click";
  // Afterwards the ticks run again.
  s.opener.whileOpening = nullptr;
  s.Ticks(10);
  EXPECT_NEAR(s.playback.CameraProgress(), 10.0f / 45.0f, 1e-4);
}

TEST(Mode4, BalloonsSpeakOnlyWhenLookedAt) {
  Story s(4);
  const int near = s.Balloon(0, u"center");
  const int side = s.Balloon(0, u"side");
  s.renderer.clip[near] = {0, 0, 0, 1};    // the middle of the view
  s.renderer.clip[side] = {0.9f, 0, 0, 1};  // right edge
  const int flat = s.Balloon(0, u"on the camera plane");
  s.renderer.clip[flat] = {0.5f, 0, 0, 0};
  s.Open();
  s.Ticks(1);
  EXPECT_EQ(s.sounds.played, (std::vector<std::u16string>{u"voice1.wav"}));
  EXPECT_TRUE(s.rows[near].m_soundStarted);
  EXPECT_FALSE(s.rows[side].m_soundStarted);
  EXPECT_FALSE(s.rows[flat].m_soundStarted);
  EXPECT_GE(s.renderer.frames, 1);
  s.Click(side);
  EXPECT_EQ(s.scene.m_frame, 0);
  s.Click(near);
  EXPECT_EQ(s.scene.m_frame, 1);
}

TEST(Mode4, WalkingFollowsTheGroundAndStopsOffIt) {
  Story s(4);
  const int floor = s.AddRow(u"floor");
  s.Key(floor, 0);
  s.renderer.pickable.insert(floor);
  s.renderer.ground[floor] = 10000.0f + 50.0f;  // the floor is 50 below the camera's eye line
  s.Open();
  s.scene.m_viewCamera.m_position = {0, 0, 0};
  s.scene.m_viewCamera.m_rotation = {0, 0, 0};
  s.playback.KeyDown(player::MoveKey::Forward);
  s.Ticks(1);
  EXPECT_NEAR(s.scene.m_viewCamera.m_position.x, -20.0f, 1e-4);
  EXPECT_NEAR(s.scene.m_viewCamera.m_position.y, 50.0f - 200.0f, 1e-3);

  s.renderer.ground.clear();  // off the floor: the camera stays
  const Float3 before = s.scene.m_viewCamera.m_position;
  s.Ticks(3);
  EXPECT_EQ(s.scene.m_viewCamera.m_position, before);
}

TEST(Mode2, WithoutKeyedModelsTheCameraWalksLevel) {
  Story s(2);
  s.AddRow(u"prop");  // never keyed
  s.Open();
  s.scene.m_viewCamera.m_position = {0, 30, 0};
  s.scene.m_viewCamera.m_rotation = {0, 90, 0};
  s.playback.KeyDown(player::MoveKey::Right);
  s.Ticks(1);
  EXPECT_NEAR(s.scene.m_viewCamera.m_position.y, 30.0f, 1e-3);
  EXPECT_NEAR(s.scene.m_viewCamera.m_position.x, 15.0f, 1e-3);  // cos(180°) = -1
}

TEST(Mode5, TheCameraOrbitsTheBalloonsAndSpinsDown) {
  Story s(5);
  const int a = s.Balloon(0, u"a");
  const int b = s.Balloon(0, u"b");
  s.Key(a, 0).m_motion.m_position = {100, 0, 0};
  s.Key(b, 0).m_motion.m_position = {300, 50, 0};
  s.Open();
  EXPECT_EQ(s.scene.m_viewCamera.m_pivot, (Float3{-200, -25, 0}));
  EXPECT_EQ(s.scene.m_viewCamera.m_position, (Float3{0, 0, -1000}));

  s.playback.LeftDown(500, 500);
  s.playback.MouseMove(520, 500);
  s.playback.LeftUp();
  EXPECT_EQ(s.playback.Spin(), 10.0f);
  const float y = s.scene.m_viewCamera.m_rotation.y;
  s.Ticks(1);
  EXPECT_NEAR(s.scene.m_viewCamera.m_rotation.y - y, 9.8f, 1e-4);

  // No balloon keyed at the next frame: the centre stays where it was.
  s.Click(a);
  EXPECT_EQ(s.scene.m_frame, 1);
  EXPECT_EQ(s.playback.OrbitCentres()[2], (Float3{-200, -25, 0}));
}

TEST(Mode6, SilenceOnLateFramesReturnsToFrameTen) {
  Story s(6, 40);
  s.Open();
  s.scene.m_frame = 29;
  s.Ticks(150);
  EXPECT_EQ(s.scene.m_frame, 29);
  s.scene.m_frame = 30;
  s.Ticks(99);
  EXPECT_EQ(s.scene.m_frame, 30);
  s.Ticks(1);
  EXPECT_EQ(s.scene.m_frame, 10);
  EXPECT_EQ(s.playback.IdleTicks(), 0);
  EXPECT_EQ(s.playback.PreviousFrame(), 30);

  s.scene.m_frame = 35;
  s.sounds.playing = true;
  s.Ticks(200);
  EXPECT_EQ(s.scene.m_frame, 35);
}

TEST(Mode6, ClicksWaitForSilence) {
  Story s(6);
  const int a = s.Balloon(0, u"a", 2, 3);
  s.Open();
  s.sounds.playing = true;
  s.Click(a);
  EXPECT_EQ(s.scene.m_frame, 0);
  s.sounds.playing = false;
  s.Click(a);
  EXPECT_EQ(s.scene.m_frame, 3) << "a check-box balloon jumps to its given frame here";
}

TEST(Playback, ResetPlaysTheFirstFrameAndSetsFades) {
  Story s(1);
  const int a = s.Balloon(0, u"a");
  s.Key(a, 0).m_loop = true;
  const int fade = s.AddRow(u"FadeIn");
  s.Key(fade, 0);
  s.Balloon(1, u"later");
  s.Open();
  EXPECT_EQ(s.scene.m_fadeLevel, 1.0f);
  EXPECT_EQ(s.sounds.played, (std::vector<std::u16string>{u"", u"voice1.wav(loop)", u""}))
      << "every row keyed at frame 0 plays its cell's sound";
  EXPECT_TRUE(s.scene.m_models[a].m_visible);
  EXPECT_FALSE(s.scene.m_models[3].m_visible);

  // Clicking advances and stops the sounds that do not loop.
  s.scene.m_fadeLevel = 0;
  s.Click(a);
  EXPECT_EQ(s.sounds.stopped, (std::vector<std::u16string>{u"", u"", u""}))
      << "only the looping balloon plays at frame 0; rows without a cell stop nothing";
}

TEST(Playback, EnteringAFrameStartsNamedAnimations) {
  Story s(2);
  const int dancer = s.AddRow(u"dancer", true);
  s.Key(dancer, 0);
  auto& cell = s.Key(dancer, 1);
  cell.m_animation = u"wave";
  cell.m_loop = true;
  const int b = s.Balloon(0, u"go");
  s.Open();
  EXPECT_EQ(s.scene.m_models[dancer].m_currentAnimation, -1);
  s.Click(b);
  EXPECT_EQ(s.scene.m_models[dancer].m_currentAnimation, 0);
  EXPECT_TRUE(s.scene.m_models[dancer].m_loop);
  s.Ticks(1);
  EXPECT_EQ(s.scene.m_models[dancer].m_animationFrame, 1);
  EXPECT_EQ(s.scene.m_viewCamera.m_position, (Float3{100, 0, -1000})) << "mode 2 jumps to the key";
}
