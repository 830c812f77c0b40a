// The table the editor's menus, toolbar and accelerators are made from.
#include <gtest/gtest.h>

#include <QKeySequence>
#include <QString>
#include <set>

#include "editor/shell/CommandTable.h"

namespace editor::shell {
namespace {

// Passes the explicit length, so the view need not end in a null character.
QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

TEST(CommandTable, EveryKeyIsAKeyQtUnderstandsAndMatchesTheMenuText) {
  for (const CommandInfo& c : Commands()) {
    for (std::string_view key : {c.key, c.secondKey}) {
      if (key.empty()) continue;
      // A count of one means a single key chord; Key_unknown means Qt could not parse the key's
      // name.
      const QKeySequence sequence(Q(key), QKeySequence::PortableText);
      EXPECT_EQ(sequence.count(), 1) << static_cast<int>(c.id) << " " << key;
      EXPECT_NE(sequence[0].key(), Qt::Key_unknown) << static_cast<int>(c.id) << " " << key;
    }
    // The key shown after the tab is the first key.
    const auto tab = c.menuText.find('\t');
    // The text after the tab must equal the first key. With no tab, the key must be empty; for
    // example, "…\tCtrl+S" must pair with key "Ctrl+S".
    EXPECT_EQ(tab == std::string_view::npos ? std::string_view{} : c.menuText.substr(tab + 1),
              c.key)
        << static_cast<int>(c.id);
  }
  // Commands with two keys.
  const struct {
    Command id;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } seconds[] = {{Command::Undo, Qt::Key_Backspace, Qt::AltModifier},
                 {Command::Cut, Qt::Key_Delete, Qt::ShiftModifier},
                 {Command::Copy, Qt::Key_Insert, Qt::ControlModifier},
                 {Command::Paste, Qt::Key_Insert, Qt::ShiftModifier}};
  // Each second key is parsed and split into key and modifiers, so Undo's must come out as
  // Backspace with Alt.
  for (const auto& s : seconds) {
    const QKeySequence sequence(Q(FindCommand(s.id)->secondKey), QKeySequence::PortableText);
    EXPECT_EQ(sequence[0].key(), s.key) << static_cast<int>(s.id);
    EXPECT_EQ(sequence[0].keyboardModifiers(), s.modifiers) << static_cast<int>(s.id);
  }
}

TEST(CommandTable, MenusHoldEveryCommandOnceInTableOrder) {
  const char* titles[] = {"ファイル(&F)", "編集(&E)",       "操作(&O)", "制御(&C)",
                          "設定(&S)",     "プレイヤー(&P)", "表示(&V)", "ヘルプ(&H)"};
  ASSERT_EQ(MenuPopups().size(), std::size(titles));
  std::vector<Command> inMenus;
  for (std::size_t i = 0; i < MenuPopups().size(); ++i) {
    EXPECT_EQ(MenuPopups()[i].title, titles[i]);
    // Separators are dropped, so the flattened menus must equal the table's order exactly: every
    // command appears once and none is missing.
    for (const Command id : MenuPopups()[i].commands) {
      if (id != Command::Separator) inMenus.push_back(id);
    }
  }
  std::vector<Command> table;
  for (const CommandInfo& c : Commands()) table.push_back(c.id);
  EXPECT_EQ(inMenus, table);
}

TEST(CommandTable, ToolbarHasTwentyLabelledButtonsBetweenItsSeparators) {
  const auto buttons = ToolbarButtons();
  ASSERT_EQ(buttons.size(), 29u);
  // Nine separator positions and 20 labelled buttons make the 29 entries.
  const std::set<std::size_t> separators{3, 5, 7, 10, 15, 19, 21, 25, 27};
  int labelled = 0;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (separators.count(i)) {
      EXPECT_EQ(buttons[i].id, Command::Separator) << i;
    } else {
      EXPECT_NE(FindCommand(buttons[i].id), nullptr) << i;
      EXPECT_FALSE(buttons[i].label.empty()) << i;
      ++labelled;
    }
  }
  EXPECT_EQ(labelled, 20);
  EXPECT_EQ(buttons[8].label, "Undo");
  // The last button is About, after the separator at 27.
  EXPECT_EQ(buttons[28].id, Command::About);
  EXPECT_EQ(buttons[28].label, "ﾍﾙﾌﾟ");
}

TEST(CommandTable, PromptsSplitIntoStatusTextAndTooltip) {
  const CommandInfo* save = FindCommand(Command::Save);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(StatusText(save->prompt), "作業中のファイルを上書きして保存");
  EXPECT_EQ(TooltipText(save->prompt), "保存");
  const CommandInfo* recent = FindCommand(Command::RecentFiles);
  EXPECT_EQ(StatusText(recent->prompt), "指定のファイルを開く");
  // The recent-files prompt yields status text but an empty tooltip, and an empty prompt yields
  // empty status text.
  EXPECT_EQ(TooltipText(recent->prompt), "");
  EXPECT_EQ(StatusText(FindCommand(Command::BrowserExportKestrum)->prompt), "");
}

}  // namespace
}  // namespace editor::shell
