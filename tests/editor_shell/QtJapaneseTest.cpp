// Qt's own texts speak the interface's Japanese: the buttons of every question box and the file
// dialogs the editor and the player open.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <QFileDialog>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>

#include "shell/QtJapanese.h"

namespace {

// Makes one offscreen QApplication on the first call and installs the Japanese texts on it before
// any test builds a widget. Later calls return the same object.
QApplication& App() {
  static int argc = 1;
  static char name[] = "qt_japanese_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* made = new QApplication(argc, argv);
    InstallQtJapanese(*made);
    return made;
  }();
  return *app;
}

TEST(QtJapanese, QuestionBoxButtonsAreJapaneseAndKeepTheirKeys) {
  App();
  // The Yes, No, Cancel and Save buttons are all created here, so each one checked below exists.
  QMessageBox box(QMessageBox::Question, QStringLiteral("Vurur Varirer 2.2"), QStringLiteral("?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Save);
  struct Case {
    QMessageBox::StandardButton button;
    const char* english;
  };
  for (const Case& c : {Case{QMessageBox::Yes, "&Yes"}, Case{QMessageBox::No, "&No"},
                        Case{QMessageBox::Cancel, "Cancel"}, Case{QMessageBox::Save, "Save"}}) {
    const QString text = box.button(c.button)->text();
    SCOPED_TRACE(text.toStdString());
    EXPECT_NE(text, QString::fromLatin1(c.english));
    // The text must hold at least one character above U+3000, where kana and ideographs lie, not
    // just differ from the English label.
    EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() > 0x3000; }));
  }
  // Yes and No are still answered by Alt+Y and Alt+N.
  EXPECT_EQ(box.button(QMessageBox::Yes)->shortcut(), QKeySequence(QStringLiteral("Alt+Y")));
  // A button's shortcut follows the & mnemonic in its text, so the Japanese labels must still
  // carry Y and N as mnemonics.
  EXPECT_EQ(box.button(QMessageBox::No)->shortcut(), QKeySequence(QStringLiteral("Alt+N")));
}

TEST(QtJapanese, FileDialogTextsAreJapanese) {
  App();
  for (const char* english : {"Look in:", "File &name:", "Files of type:", "&Open", "&Save"}) {
    SCOPED_TRACE(english);
    // tr returns its source text when no installed translator has an entry in the QFileDialog
    // context, so a differing text means a translation was found.
    EXPECT_NE(QFileDialog::tr(english), QString::fromLatin1(english));
  }
}

}  // namespace
