// Questions, check boxes, the answer list and links.
#include <gtest/gtest.h>

#include "PlaybackFakes.h"

using namespace playtest;

TEST(BalloonForms, FirstLine) {
  struct Case {
    std::u16string words, line;
  } cases[] = {
      {u"age=\r\nHow old?", u"age="},
      {u"x\nrest", u""},  // a line feed right after one character
      {u"\nrest", u"\nrest"},
      {u"single", u"single"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(player::FirstLine(c.words), c.line);
}

TEST(BalloonForms, QuestionsAskAndRememberTheFullWidthAnswer) {
  // The first line ends in "=", so the balloon asks a question when clicked; the row at frame 1
  // gives the click a frame to move on to.
  Story s(1);
  const int q = s.Balloon(0, u"age=\r\nおいくつ？");
  s.Balloon(1, u"next");
  // One confirmed answer is queued, so the click's prompt returns "20" as typed.
  s.prompt.answers = {{true, u"20"}};
  s.Open();
  s.Click(q);
  // The recorded answer is the question's first line followed by the typed text as given, while
  // the row keeps the full-width form.
  EXPECT_EQ(s.playback.Answers(), (std::vector<std::u16string>{u"age=20"}));
  EXPECT_EQ(s.rows[q].m_cells[0].m_typedAnswer, u"２０");
  // The prompt is asked with the timer paused exactly once and restarted exactly once, and it is
  // left running afterwards.
  EXPECT_EQ(s.timer.stops, 1);
  EXPECT_EQ(s.timer.starts, 1);
  EXPECT_TRUE(s.timer.running);

  // Asked again (after coming back to frame 0) the prompt opens pre-filled; a cancel records the
  // question with the pre-filled text.
  s.playback.RecordAdvanceAnswer(q, 0);
  // The queue is now empty, so the fake prompt cancels and hands back its pre-fill, and that
  // pre-fill is what gets recorded.
  EXPECT_EQ(s.prompt.prefills.back(), u"２０");
  EXPECT_EQ(s.playback.Answers().back(), u"age=２０");
}

// Only a "name=value" line with a name before the "=" records anything; addresses, a bare "=" and
// plain words record nothing.
TEST(BalloonForms, WhatAnAdvancingClickRecords) {
  struct Case {
    std::u16string words;
    std::vector<std::u16string> answers;
  } cases[] = {
      {u"lang=ja", {u"lang=ja"}},
      {u"http://example.com/?a=1", {}},
      {u"=nothing", {}},
      {u"plain words", {}},
  };
  for (const auto& c : cases) {
    Story s(1);
    const int b = s.Balloon(0, c.words);
    s.Open();
    s.Click(b);
    // The words are narrowed character by character for the message, which reads correctly only
    // for ASCII cases.
    EXPECT_EQ(s.playback.Answers(), c.answers) << std::string(c.words.begin(), c.words.end());
  }
}

TEST(BalloonForms, CheckBoxesToggleAndTheirSquareFollows) {
  Story s(1);
  // A skip mode of 2 makes the balloon a check box: a click toggles its tick value between its
  // words and empty.
  const int box = s.Balloon(0, u"lang=ja", 2);
  s.Open();
  // The square is the model's second material: black when ticked, light grey when not.
  const Float4 ticked{0, 0, 0, 1}, unticked{0.9f, 0.9f, 0.9f, 1};
  s.Click(box);
  EXPECT_EQ(s.rows[box].m_cells[0].m_tickValue, u"lang=ja");
  EXPECT_EQ(s.SquareColour(box), ticked);
  EXPECT_EQ(s.scene.m_frame, 0) << "a check box does not advance";
  s.Click(box);
  EXPECT_TRUE(s.rows[box].m_cells[0].m_tickValue.empty());
  EXPECT_EQ(s.SquareColour(box), unticked);
}

TEST(BalloonForms, QuestionCheckBoxes) {
  Story s(1);
  const int box = s.Balloon(0, u"memo=", 2);
  s.Open();
  // An unconfirmed answer keeps the pre-fill in place of its text, so this click counts as a
  // cancel.
  s.prompt.answers = {{false, u""}};
  EXPECT_EQ(s.SquareColour(box), (Float4{0.9f, 0.9f, 0.9f, 1})) << "shown unticked on opening";
  s.Click(box);  // cancelled: the tick value stays, the square keeps its colour
  EXPECT_EQ(s.rows[box].m_cells[0].m_tickValue, u"memo=");
  EXPECT_EQ(s.SquareColour(box), (Float4{0.9f, 0.9f, 0.9f, 1}));
  s.prompt.answers = {{true, u""}};
  s.Click(box);  // confirmed empty: unticked
  EXPECT_TRUE(s.rows[box].m_cells[0].m_tickValue.empty());
  EXPECT_EQ(s.SquareColour(box), (Float4{0.9f, 0.9f, 0.9f, 1}));
  s.prompt.answers = {{true, u"abc"}};
  s.Click(box);
  EXPECT_EQ(s.rows[box].m_cells[0].m_tickValue, u"memo=");
  EXPECT_EQ(s.rows[box].m_cells[0].m_typedAnswer, u"ａｂｃ");
  EXPECT_EQ(s.SquareColour(box), (Float4{0, 0, 0, 1}));
}

TEST(BalloonForms, CheckBoxFramesSubmitTheirTicks) {
  Story s(1);
  const int a = s.Balloon(0, u"a=1", 2);
  const int b = s.Balloon(0, u"b=2", 2);
  // Only the second line's "CheckBox=true" marks this balloon as the submit; it joins the ticked
  // values with "&".
  const int go = s.Balloon(0, u"送信\nCheckBox=true");
  s.Balloon(1, u"next");
  s.Open();
  s.Click(a);
  s.Click(b);
  s.Click(go);
  EXPECT_EQ(s.playback.Answers(), (std::vector<std::u16string>{u"a=1&b=2"}));

  // Nothing ticked records the empty string, which the query skips.
  Story t(1);
  const int go2 = t.Balloon(0, u"CheckBox=true");
  t.Balloon(1, u"next");
  t.Open();
  t.Click(go2);
  EXPECT_EQ(t.playback.Answers(), (std::vector<std::u16string>{u""}));
  EXPECT_EQ(t.playback.BuildAnswerQuery(), u"");
}

TEST(BalloonForms, LinksOpenAddressesWithAnswersAndPackages) {
  Story s(1);
  const int a = s.Balloon(0, u"a=1");
  const int b = s.Balloon(1, u"b=2");
  s.Balloon(2, u"http://example.com/form?");
  s.Open();
  s.Click(a);
  // Fifty ticks let the camera reach frame 1, since a click is taken only while the camera rests.
  s.Ticks(50);
  s.Click(b);
  // Entering frame 2 opens its "?"-ended address with the recorded answers appended.
  EXPECT_EQ(s.opener.addresses, (std::vector<std::u16string>{u"http://example.com/form?a=1&b=2"}));

  struct Case {
    std::u16string words;
    bool full;
    std::vector<std::u16string> addresses, packages;
  } cases[] = {
      {u"http://x.jp/?q=1&r", true, {u"http://x.jp/?q=1&r"}, {}},
      {u"http://x.jp/next.mrpak", true, {u"http://x.jp/next.mrpak"}, {u"/prog/http://x.jp/next.mrpak"}},
      {u"Chapter2.mrpak", true, {}, {u"/prog/Chapter2.mrpak"}},
      // Links written on Windows: either separator; an absolute link stays where it points.
      {u"sub\\next.mrpak", true, {}, {u"/prog/sub/next.mrpak"}},
      {u"/stories/next.mrpak", true, {}, {u"/stories/next.mrpak"}},
      {u"http://x.jp/?\r\nmore", false, {u"http://x.jp/?"}, {}},
      {u"Chapter2.mrpak", false, {}, {}},
      {u" http://x.jp/", true, {}, {}},
  };
  // Each case uses a fresh story so the opener's lists start empty; packages resolve against the
  // story's "/prog/" folder, and a non-full open reads only the first line and opens no package.
  for (const auto& c : cases) {
    Story t(1);
    CTimeLineData cell = CTimeLineData::Key();
    cell.m_words = c.words;
    t.playback.OpenBalloonLinks(cell, c.full);
    EXPECT_EQ(t.opener.addresses, c.addresses);
    EXPECT_EQ(t.opener.packages, c.packages);
  }
}
