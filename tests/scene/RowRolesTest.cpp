// A row's role by its name, as drawing, playing and the exports read it (the words as written)
// and as the editor's words dialog reads it (any letter case).
#include <gtest/gtest.h>

#include <string>

#include "platform/Encoding.h"
#include "scene/RowRoles.h"

namespace {

using scene::NameCase;

// The roles a name gives, one flag each.
struct Roles {
  // Fields are filled by position from the braced list in RolesOf, so their order must match the
  // order of the predicate calls there; reordering either side silently swaps roles.
  bool balloon = false;
  bool background = false;
  bool overlay = false;
  bool effect = false;
  bool fadeIn = false;
  bool fadeOut = false;
  bool backButton = false;
  // A defaulted comparison lets one EXPECT_EQ check all seven flags at once.
  bool operator==(const Roles&) const = default;
};

// Asks every role predicate with the same reading, so one table entry checks all seven answers for
// a name.
Roles RolesOf(std::u16string_view name, NameCase how) {
  return {scene::IsBalloonRow(name, how),    scene::IsBackgroundRow(name, how),
          scene::IsOverlayRow(name, how),    scene::IsEffectRow(name, how),
          scene::IsFadeInRow(name, how),     scene::IsFadeOutRow(name, how),
          scene::IsBackButtonRow(name, how)};
}

// GoogleTest finds PrintTo by argument-dependent lookup, so a failed comparison prints each flag
// by name rather than the struct's raw bytes.
void PrintTo(const Roles& r, std::ostream* os) {
  *os << "{balloon " << r.balloon << ", background " << r.background << ", overlay " << r.overlay
      << ", effect " << r.effect << ", fadeIn " << r.fadeIn << ", fadeOut " << r.fadeOut << ", backButton " << r.backButton
      << "}";
}

constexpr Roles kModel{};
constexpr Roles kBalloon{.balloon = true};
constexpr Roles kBackground{.background = true};
// The expected sets say that every effect row is an overlay too, that a back-button row is both,
// and that fade rows are overlays without the effect flag.
constexpr Roles kEffect{.overlay = true, .effect = true};
constexpr Roles kBackButton{.overlay = true, .effect = true, .backButton = true};
constexpr Roles kFadeIn{.overlay = true, .fadeIn = true};
constexpr Roles kFadeOut{.overlay = true, .fadeOut = true};

struct NameCaseRow {
  std::u16string name;
  Roles exact;    // read as written
  Roles anyCase;  // read in any letter case
};

// Roles come from words anywhere in the name, as in BigFukidashi. A space splits a word, and Fade
// alone names nothing. Effectback shows a case-sensitive tail: read as written it is only an
// effect, but read in any case it is also a back button.
const NameCaseRow kNames[] = {
    {u"", kModel, kModel},
    {u"Hero", kModel, kModel},
    {u"Fukidashi", kBalloon, kBalloon},
    {u"Fukidashi02", kBalloon, kBalloon},
    {u"BigFukidashi", kBalloon, kBalloon},
    {u"fukidashi", kModel, kBalloon},
    {u"FUKIDASHI", kModel, kBalloon},
    {u"Fuki dashi", kModel, kModel},
    {u"Background", kBackground, kBackground},
    {u"SkyBackground", kBackground, kBackground},
    {u"background", kModel, kBackground},
    {u"Effect", kEffect, kEffect},
    {u"EffectRain", kEffect, kEffect},
    {u"effect", kModel, kEffect},
    {u"EffectBack", kBackButton, kBackButton},
    {u"Effectback", kEffect, kBackButton},
    {u"FadeIn", kFadeIn, kFadeIn},
    {u"FadeOut", kFadeOut, kFadeOut},
    {u"fadeout", kModel, kFadeOut},
    {u"Fade", kModel, kModel},
    // Words together give every role they name.
    {u"FukidashiEffect", {.balloon = true, .overlay = true, .effect = true},
     {.balloon = true, .overlay = true, .effect = true}},
    {u"BackgroundFadeIn", {.background = true, .overlay = true, .fadeIn = true},
     {.background = true, .overlay = true, .fadeIn = true}},
    // Letters outside ASCII keep their case.
    {u"Ｆｕｋｉｄａｓｈｉ", kModel, kModel},
};

TEST(RowRolesTest, NamesGiveRolesInBothReadings) {
  for (const auto& row : kNames) {
    // Tags each failure with the name in UTF-8, so the failing entry can be found.
    SCOPED_TRACE(platform::ToUtf8(row.name));
    EXPECT_EQ(RolesOf(row.name, NameCase::Exact), row.exact);
    EXPECT_EQ(RolesOf(row.name, NameCase::AnyCase), row.anyCase);
  }
}

// Ties the two derived predicates to the table: in both readings, a row is flat exactly when it is
// a background or an overlay, and ordinary exactly when it is not flat.
TEST(RowRolesTest, FlatRowsAreBackgroundsAndOverlaysAndNothingElseIsOrdinary) {
  for (const auto& row : kNames) {
    SCOPED_TRACE(platform::ToUtf8(row.name));
    for (const auto how : {NameCase::Exact, NameCase::AnyCase}) {
      const Roles roles = RolesOf(row.name, how);
      const bool flat = roles.background || roles.overlay;
      EXPECT_EQ(scene::IsFlatRow(row.name, how), flat);
      EXPECT_EQ(scene::IsOrdinaryRow(row.name, how), !flat);
    }
  }
}

TEST(RowRolesTest, WordsAreReadAsWrittenUnlessAskedOtherwise) {
  // Called without a NameCase, so this checks that the default reading is the exact one.
  EXPECT_TRUE(scene::IsBalloonRow(u"Fukidashi"));
  EXPECT_FALSE(scene::IsBalloonRow(u"fukidashi"));
}

}  // namespace
