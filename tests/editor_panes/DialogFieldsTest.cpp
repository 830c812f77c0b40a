// The dialogs' fields: integer and real-number checks with their messages, the words dialog's
// frame box, and the settings transfer with the command's corrections.
#include <gtest/gtest.h>

#include <variant>

#include "editor/CellCommands.h"
#include "editor/panes/DialogFields.h"

using namespace editor::panes;

namespace {

// ParseInteger allows surrounding spaces and a leading sign. It refuses fractions, stray letters,
// full-width digits and 2147483648, which is one past the 32-bit maximum.
TEST(DialogFields, IntegerAndRealTexts) {
  EXPECT_EQ(ParseInteger(u"12"), 12);
  EXPECT_EQ(ParseInteger(u" -7 "), -7);
  EXPECT_EQ(ParseInteger(u"+3"), 3);
  EXPECT_EQ(ParseInteger(u"2147483647"), 2147483647);
  for (const char16_t* bad : {u"", u"  ", u"1.5", u"12a", u"a12", u"2147483648", u"-", u"１２"}) {
    // A char16_t string cannot be streamed into the failure message, so its length is used to tell
    // the cases apart.
    EXPECT_FALSE(ParseInteger(bad)) << std::u16string(bad).size();
  }
  EXPECT_EQ(ParseReal(u"30"), 30.0f);
  EXPECT_EQ(ParseReal(u" 0.001 "), 0.001f);
  EXPECT_EQ(ParseReal(u"-1e4"), -10000.0f);
  EXPECT_EQ(ParseReal(u".5"), 0.5f);
  // ParseReal refuses texts that are only a dot, an exponent with no digits, inf or nan, and
  // 1e999, which overflows a float.
  for (const char16_t* bad : {u"", u"abc", u"1.5x", u"inf", u"nan", u"1e", u"1e999", u"."}) {
    EXPECT_FALSE(ParseReal(bad));
  }
  // RealText drops trailing zeros and writes 100000 without an exponent.
  EXPECT_EQ(RealText(30.0f), u"30");
  EXPECT_EQ(RealText(100000.0f), u"100000");
  EXPECT_EQ(RealText(0.001f), u"0.001");
  // 1234567 needs seven significant digits, so RealText must print all of them for ParseReal to
  // return the same float.
  EXPECT_EQ(ParseReal(RealText(1234567.0f)), 1234567.0f);  // no digits lost on the way back
}

TEST(DialogFields, WordsDialogFrameBox) {
  // Only mode 1 makes the target-frame box writable.
  EXPECT_TRUE(TargetFrameWritable(1));
  for (int mode : {0, 2, 3}) EXPECT_FALSE(TargetFrameWritable(mode));

  // An empty box stores frame 0; a box that is not an integer is refused.
  auto ok = AcceptWords(u"台詞", 1, u"", 2);
  // AcceptWords returns either the values or a FieldError. Here the empty box became frame 0 and
  // the other arguments were kept as given.
  ASSERT_TRUE(std::holds_alternative<editor::timeline::WordsValues>(ok));
  EXPECT_EQ(std::get<editor::timeline::WordsValues>(ok),
            (editor::timeline::WordsValues{u"台詞", 1, 0, 2}));
  EXPECT_EQ(std::get<editor::timeline::WordsValues>(AcceptWords(u"", 1, u"25", 0)).targetFrame, 25);
  auto refused = AcceptWords(u"", 1, u"2.5", 0);
  ASSERT_TRUE(std::holds_alternative<FieldError>(refused));
  EXPECT_EQ(std::get<FieldError>(refused).message, u"整数を入力してください。");
}

TEST(DialogFields, SettingsTransferRefusesBadTextsAndTheCommandCorrectsRanges) {
  editor::SettingValues start;
  SettingTexts texts = ToSettingTexts(start);
  EXPECT_EQ(texts.cameraMoveTime, u"1500");
  EXPECT_EQ(texts.fieldOfView, u"30");
  EXPECT_EQ(texts.soundFolder, u"WAV");
  EXPECT_EQ(texts.farClip, u"100000");

  // Out of range values are taken as typed and corrected by the settings command.
  texts = {u"500", u"2000", u"200", u"Sounds/SE", u"5", u"0", u"-1"};
  auto accepted = AcceptSettings(texts);
  ASSERT_TRUE(std::holds_alternative<editor::SettingValues>(accepted));
  // The traced corrections: 500 is raised to 1000, font size 5 becomes 10, near clip 0 becomes
  // 0.001, and far clip -1 becomes near + 10000.
  const auto stored = editor::ClampSettings(std::get<editor::SettingValues>(accepted));
  EXPECT_EQ(stored.cameraMoveTime, 1000);
  EXPECT_EQ(stored.fadeTime, 2000);
  EXPECT_EQ(stored.fieldOfView, 200.0f);
  EXPECT_EQ(stored.soundFolder, u"Sounds/SE");
  EXPECT_EQ(stored.fontSize, 10.0f);
  EXPECT_EQ(stored.nearClip, 0.001f);
  // 0.001 + 10000 is not exact in float, so a float comparison with tolerance is used.
  EXPECT_FLOAT_EQ(stored.farClip, 10000.001f);
  // Near clip 1 with far clip 0.5 gives a far clip of 1 + 10000 = 10001, and font size 8 is still
  // raised to 10.
  texts = {u"1000", u"1000", u"30", u"WAV", u"8", u"1", u"0.5"};
  const auto second = editor::ClampSettings(std::get<editor::SettingValues>(AcceptSettings(texts)));
  EXPECT_EQ(second.farClip, 10001.0f);
  EXPECT_EQ(second.fontSize, 10.0f);

  // The first text that does not parse is named with its message.
  const struct {
    SettingTexts texts;
    DialogField field;
    std::u16string message;
  } refused[] = {
      {{u"1.5", u"1000", u"30", u"WAV", u"48", u"1", u"100"},
       DialogField::CameraMoveTime,
       u"整数を入力してください。"},
      {{u"1000", u"", u"30", u"WAV", u"48", u"1", u"100"},
       DialogField::FadeTime,
       u"整数を入力してください。"},
      {{u"1000", u"1000", u"wide", u"WAV", u"48", u"1", u"100"},
       DialogField::FieldOfView,
       u"数字を入力してください。"},
      {{u"1000", u"1000", u"30", u"", u"x", u"1", u"100"},
       DialogField::FontSize,
       u"数字を入力してください。"},
      {{u"1000", u"1000", u"30", u"WAV", u"48", u"", u"100"},
       DialogField::NearClip,
       u"数字を入力してください。"},
      {{u"1000", u"1000", u"30", u"WAV", u"48", u"1", u"far"},
       DialogField::FarClip,
       u"数字を入力してください。"},
  };
  for (const auto& r : refused) {
    auto result = AcceptSettings(r.texts);
    // The enum is cast to int so the failing case shows up in the message.
    ASSERT_TRUE(std::holds_alternative<FieldError>(result)) << static_cast<int>(r.field);
    EXPECT_EQ(std::get<FieldError>(result).field, r.field);
    EXPECT_EQ(std::get<FieldError>(result).message, r.message);
  }
}

}  // namespace
