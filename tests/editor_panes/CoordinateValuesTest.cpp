// The coordinate pane's values: which three the transform mode shows, how they are shown, and
// how typed text is taken when the focus leaves a box.
#include <gtest/gtest.h>

#include <cfloat>

#include "PaneScene.h"
#include "editor/panes/SelectedValues.h"

using editor::panes::FormatValue;
using editor::panes::ParseLeadingNumber;
using editor::panes::SelectedValues;
using editor::panes::TakeTypedValue;

namespace {

TEST(CoordinateValues, LeadingNumberParse) {
  const struct {
    std::u16string text;
    float value;
  } cases[] = {
      {u"12.5abc", 12.5f}, {u"abc", 0.0f},     {u"", 0.0f},         {u"  -3", -3.0f},
      {u"+4.25", 4.25f},   {u"1e3x", 1000.0f}, {u"2e", 2.0f},       {u".5", 0.5f},
      {u"7.", 7.0f},       {u"-.", 0.0f},      {u"1,5", 1.0f},      {u"inf", 0.0f},
      {u"nan", 0.0f},      {u"0x10", 0.0f},    {u"1e999", FLT_MAX}, {u"-1e999", -FLT_MAX},
      {u"1e-999", 0.0f},   {u"１２", 0.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseLeadingNumber(c.text), c.value) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(CoordinateValues, ValuesShowWithSixDecimals) {
  EXPECT_EQ(FormatValue(1.0f), u"1.000000");
  EXPECT_EQ(FormatValue(-200.0f), u"-200.000000");
  EXPECT_EQ(FormatValue(0.001f), u"0.001000");
}

TEST(CoordinateValues, TransformModeChoosesPositionRotationOrScale) {
  panetest::PaneScene s;
  scene::CMotion motion;
  motion.m_position = {1, 2, 3};
  motion.m_rotation = {4, 5, 6};
  motion.m_scale = {7, 8, 9};
  s.rows[1].SetMotion(2, motion);
  s.scene.m_selectedRow = 1;
  s.scene.m_frame = 2;
  s.scene.m_transformMode = 0;
  EXPECT_EQ(SelectedValues(s.scene, s.rows), motion.m_position);
  s.scene.m_transformMode = 1;
  EXPECT_EQ(SelectedValues(s.scene, s.rows), motion.m_rotation);
  s.scene.m_transformMode = 2;
  EXPECT_EQ(SelectedValues(s.scene, s.rows), motion.m_scale);
  // No cell at the frame, or no row: nothing to show.
  s.scene.m_frame = 3;
  EXPECT_FALSE(SelectedValues(s.scene, s.rows));
  s.scene.m_frame = 2;
  s.scene.m_selectedRow = -1;
  EXPECT_FALSE(SelectedValues(s.scene, s.rows));
}

TEST(CoordinateValues, TypedValueReplacesOneComponentWithoutAnyRangeCheck) {
  panetest::PaneScene s;
  s.scene.m_selectedRow = 1;
  s.scene.m_frame = 0;
  s.scene.m_transformMode = 2;
  TakeTypedValue(s.scene, s.rows, 0, u"0");  // a typed scale of 0 is stored
  EXPECT_EQ(s.rows[1].GetMotion(0).m_scale, (scene::Float3{0, 1, 1}));
  s.scene.m_transformMode = 0;
  TakeTypedValue(s.scene, s.rows, 2, u"12.5abc");
  TakeTypedValue(s.scene, s.rows, 1, u"letters");
  EXPECT_EQ(s.rows[1].GetMotion(0).m_position, (scene::Float3{0, 0, 12.5f}));

  // An emptied cell inside the list takes the value and stays empty; a frame without a cell
  // takes nothing.
  s.rows[1].MakeKey(1);
  s.rows[1].m_cells[1].m_kind = scene::kEmptyCell;
  s.scene.m_frame = 1;
  TakeTypedValue(s.scene, s.rows, 0, u"5");
  EXPECT_EQ(s.rows[1].m_cells[1].m_motion.m_position.x, 5.0f);
  EXPECT_FALSE(s.rows[1].IsKey(1));
  s.scene.m_frame = 9;
  TakeTypedValue(s.scene, s.rows, 0, u"5");
  EXPECT_EQ(s.rows[1].m_cells.size(), 2u);
}

}  // namespace
