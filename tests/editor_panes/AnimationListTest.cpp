// The animation list: what it lists for animation and sound rows, and how assigning, toggling
// the loop and clearing change the selected cell.
#include <gtest/gtest.h>

#include "PaneScene.h"
#include "editor/panes/AnimationList.h"
#include "engine/audio/CAudio.h"

using editor::panes::AnimationList;
using editor::panes::ListColumn;
using editor::panes::ListItem;
using engine::audio::CAudio;

namespace {

// A sound bank without an output (nothing is heard) holding two sounds and the stop entry.
std::unique_ptr<CAudio> SilentBank() {
  auto bank = std::make_unique<CAudio>([] {
    return engine::audio::OutputStart{nullptr, engine::audio::StartStage::Engine,
                                      engine::audio::kFail};
  });
  for (const char16_t* name : {u"Door.WAV", u"bell.wav"}) {
    scene::CWavData sound;
    sound.m_name = name;
    bank->m_sounds.push_back(sound);
  }
  bank->m_sounds.push_back(engine::audio::MakeStopEntry());
  return bank;
}

class AnimationListTest : public ::testing::Test {
 protected:
  panetest::PaneScene s;
  std::unique_ptr<CAudio> bank = SilentBank();
  AnimationList list{s.scene, s.rows, bank};
};

TEST_F(AnimationListTest, AnimationRowListsItsAnimationsAndSelectsTheCellsOne) {
  s.scene.m_selectedRow = 1;
  s.rows[1].SetAnimation(0, u"wave");
  s.rows[1].SetLoop(0, true);
  s.rows[2].SetLoop(0, true);
  list.Rebuild();
  EXPECT_FALSE(list.IsSoundList());
  EXPECT_EQ(list.Columns(), (std::vector<ListColumn>{{u"アニメーション名", 130}, {u"ループ", 50}}));
  EXPECT_EQ(list.Items(), (std::vector<ListItem>{{u"walk", u"Loop"}, {u"wave", u"Loop"}}));
  EXPECT_EQ(list.Selected(), 1);
  EXPECT_EQ(s.scene.m_models[1].m_currentAnimation, 1);
  // Every model's loop flag follows its own cell.
  EXPECT_TRUE(s.scene.m_models[1].m_loop);
  EXPECT_TRUE(s.scene.m_models[2].m_loop);
  EXPECT_FALSE(s.scene.m_models[0].m_loop);
}

TEST_F(AnimationListTest, SoundRowListsTheBankWithLoopOnlyOnTheCellsSound) {
  s.scene.m_selectedRow = 2;
  s.rows[2].SetSound(0, u"BELL.wav");
  s.rows[2].SetLoop(0, true);
  list.Rebuild();
  EXPECT_TRUE(list.IsSoundList());
  EXPECT_EQ(list.Columns(), (std::vector<ListColumn>{{u"サウンド名", 130}, {u"ループ", 50}}));
  ASSERT_EQ(list.Items().size(), 3u);
  EXPECT_EQ(list.Items()[1].loop, u"Loop");
  EXPECT_EQ(list.Items()[0].loop, u"");
  EXPECT_EQ(list.Items()[2].name, u"停止");
  EXPECT_EQ(list.Selected(), 1);
  // No row selected: the sound list, nothing selected.
  s.scene.m_selectedRow = -1;
  list.Rebuild();
  EXPECT_TRUE(list.IsSoundList());
  EXPECT_EQ(list.Items().size(), 3u);
  EXPECT_EQ(list.Selected(), -1);
}

TEST_F(AnimationListTest, AssignNamesTheItemInTheCellMakingItAKey) {
  s.scene.m_selectedRow = 2;
  s.scene.m_frame = 4;
  list.Rebuild();
  list.Assign(0);
  ASSERT_TRUE(s.rows[2].IsKey(4));
  EXPECT_EQ(s.rows[2].m_cells[4].m_sound, u"Door.WAV");
  list.Assign(-1);  // no item: nothing
  EXPECT_EQ(s.rows[2].m_cells[4].m_sound, u"Door.WAV");

  s.scene.m_selectedRow = 1;
  list.Rebuild();
  list.Assign(1);
  EXPECT_EQ(s.rows[1].m_cells[4].m_animation, u"wave");
  EXPECT_EQ(s.scene.m_models[1].m_currentAnimation, 1);
}

TEST_F(AnimationListTest, DoubleClickTogglesTheLoopAndRightPressClears) {
  s.scene.m_selectedRow = 2;
  list.Rebuild();
  list.ToggleLoop(1);  // loop column empty: loop on, the cell names the sound
  EXPECT_TRUE(s.rows[2].m_cells[0].m_loop);
  EXPECT_EQ(s.rows[2].m_cells[0].m_sound, u"bell.wav");
  EXPECT_EQ(list.Items()[1].loop, u"Loop");
  EXPECT_EQ(list.Selected(), 1);
  list.ToggleLoop(1);  // "Loop" shown: loop off
  EXPECT_FALSE(s.rows[2].m_cells[0].m_loop);
  EXPECT_EQ(list.Items()[1].loop, u"");
  list.Clear();
  EXPECT_EQ(s.rows[2].m_cells[0].m_sound, u"");

  s.scene.m_selectedRow = 1;
  s.rows[1].SetAnimation(0, u"walk");
  list.Rebuild();
  list.ToggleLoop(0);
  EXPECT_EQ(list.Items(), (std::vector<ListItem>{{u"walk", u"Loop"}, {u"wave", u"Loop"}}));
  list.Clear();
  EXPECT_EQ(s.rows[1].m_cells[0].m_animation, u"");
  EXPECT_EQ(s.scene.m_models[1].m_currentAnimation, -1);
  EXPECT_TRUE(s.rows[1].m_cells[0].m_loop);  // clearing leaves the loop flag
}

TEST_F(AnimationListTest, AClickOnAListLeftBehindByTheStoryChangesNothingAndShowsTheNewOne) {
  // The list shows the sounds of the balloon row; then an undo selects the animated row (or a
  // removed model puts another model at the selected row). A click on the old list must not
  // write a sound's index into the new row's cell as an animation.
  s.scene.m_selectedRow = 2;
  list.Rebuild();
  ASSERT_TRUE(list.IsCurrent());
  s.scene.m_selectedRow = 1;
  EXPECT_FALSE(list.IsCurrent());
  EXPECT_FALSE(list.Assign(1));
  EXPECT_EQ(s.rows[1].CellOrDefault(0).m_animation, u"");
  EXPECT_EQ(list.Items(), (std::vector<ListItem>{{u"walk", u""}, {u"wave", u""}}));
  EXPECT_TRUE(list.IsCurrent());
  EXPECT_TRUE(list.Assign(1));
  EXPECT_EQ(s.rows[1].CellOrDefault(0).m_animation, u"wave");

  // Another model at the same row, and a rebuilt sound bank: both leave the list out of date.
  s.scene.m_models[1].m_animationNames = {u"run", u"jump"};
  EXPECT_FALSE(list.ToggleLoop(0));
  EXPECT_FALSE(s.rows[1].CellOrDefault(0).m_loop);
  s.scene.m_selectedRow = 2;
  list.Rebuild();
  bank->m_sounds.erase(bank->m_sounds.begin());
  EXPECT_FALSE(list.Clear());
  EXPECT_EQ(list.Items().size(), 2u);
}

}  // namespace
