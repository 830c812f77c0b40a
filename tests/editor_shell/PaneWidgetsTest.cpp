// The panes beside the timeline follow the story on every update: the coordinate pane never
// writes the numbers of a cell it showed before into the current one, and the animation list
// never puts an item of a list it showed before into another row's cell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <memory>

#include "editor/shell/PaneFactory.h"
#include "editor/shell/panes/CAnimationView.h"
#include "editor/shell/panes/CCoordinateView.h"
#include "engine/audio/CAudio.h"

namespace {

using editor::shell::CEditorPane;

// Qt without a display: the widgets work, nothing is shown.
QApplication& App() {
  static int argc = 1;
  static char name[] = "editor_shell_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

struct RecordingDocument : editor::shell::DocumentHost {
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  std::unique_ptr<engine::audio::CAudio> bank;
  int modified = 0;
  scene::DOrezErodoz3O& Scene() override { return scene; }
  scene::RowList& Rows() override { return rows; }
  const std::unique_ptr<engine::audio::CAudio>& SoundBank() override { return bank; }
  void SetModifiedFlag(bool on) override { modified += on ? 1 : 0; }
  void UpdateAllViews(CEditorPane*, int) override {}
  std::filesystem::path DocumentFolder() const override { return {}; }
  void Refresh() override {}
  void AddSoundFiles(const std::vector<std::filesystem::path>&) override {}
};

// The document's story: the camera, a model "A" with two animations and keys at frames 0 and
// 1, and a balloon row; a sound bank of two sounds without an output.
class PaneWidgets : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    auto& scene = document_.scene;
    auto& rows = document_.rows;
    for (const char16_t* name : {u"Camera", u"A", u"Fukidashi"}) {
      scene::AppendRow(scene, rows, name);
      scene.m_models.emplace_back();
      scene.m_models.back().m_name = name;
    }
    scene.m_models[1].m_animations.resize(2);
    scene.m_models[1].m_animationNames = {u"walk", u"wave"};
    scene::CMotion first, second;
    first.m_position = {1, 2, 3};
    second.m_position = {7, 8, 9};
    rows[1].SetMotion(0, first);
    rows[1].SetMotion(1, second);
    scene.m_transformMode = 0;
    scene.m_frame = 0;
    scene.m_selectedRow = 1;

    document_.bank = SilentBank({u"Door.wav", u"Bell.wav"});
  }

  // A sound bank without an output holding the given sounds and the stop entry.
  static std::unique_ptr<engine::audio::CAudio> SilentBank(
      std::initializer_list<const char16_t*> sounds) {
    auto bank = std::make_unique<engine::audio::CAudio>([] {
      return engine::audio::OutputStart{nullptr, engine::audio::StartStage::Engine,
                                        engine::audio::kFail};
    });
    for (const char16_t* sound : sounds) {
      scene::CWavData entry;
      entry.m_name = sound;
      bank->m_sounds.push_back(entry);
    }
    bank->m_sounds.push_back(engine::audio::MakeStopEntry());
    return bank;
  }

  static void FocusOut(QWidget* box, Qt::FocusReason reason) {
    QFocusEvent event(QEvent::FocusOut, reason);
    QCoreApplication::sendEvent(box, &event);
  }
  static void Type(QLineEdit* box, const QString& text) {
    box->setText(text);
    box->setModified(true);  // as keys typed into the box leave it
  }

  RecordingDocument document_;
};

TEST_F(PaneWidgets, TheCoordinatePaneShowsTheCurrentCellAfterEveryUpdate) {
  editor::shell::CCoordinateView pane(nullptr, document_);
  auto* x = pane.findChild<QLineEdit*>(QStringLiteral("coordinateX"));
  ASSERT_NE(x, nullptr);
  pane.OnUpdate(nullptr, editor::shell::kHintSelectionChanged);
  EXPECT_EQ(x->text(), QStringLiteral("1.000000"));

  // An undo, a frame step, an open or a paste moves the current cell; the boxes follow it
  // whatever the hint, and leaving a box without typing writes nothing.
  for (const int hint : {editor::shell::kHintOpened, editor::shell::kHintImported}) {
    document_.scene.m_frame = document_.scene.m_frame == 0 ? 1 : 0;
    pane.OnUpdate(nullptr, hint);
    EXPECT_EQ(x->text(), document_.scene.m_frame == 1 ? QStringLiteral("7.000000")
                                                      : QStringLiteral("1.000000"))
        << hint;
    FocusOut(x, Qt::TabFocusReason);
  }
  EXPECT_EQ(document_.modified, 0);
  EXPECT_EQ(document_.rows[1].GetMotion(1).m_position.x, 7.0f);
}

TEST_F(PaneWidgets, ATypedValueIsTakenOnReturnOrWhenTheBoxIsLeftForAnotherControl) {
  editor::shell::CCoordinateView pane(nullptr, document_);
  auto* x = pane.findChild<QLineEdit*>(QStringLiteral("coordinateX"));
  auto* y = pane.findChild<QLineEdit*>(QStringLiteral("coordinateY"));
  ASSERT_TRUE(x && y);
  pane.OnUpdate(nullptr, editor::shell::kHintSelectionChanged);
  auto& rows = document_.rows;

  // A menu or another window taking the keyboard is no leaving of the box.
  Type(x, QStringLiteral("12.5abc"));
  for (const auto reason :
       {Qt::PopupFocusReason, Qt::MenuBarFocusReason, Qt::ActiveWindowFocusReason}) {
    FocusOut(x, reason);
  }
  EXPECT_EQ(rows[1].GetMotion(0).m_position.x, 1.0f);
  EXPECT_EQ(document_.modified, 0);

  FocusOut(x, Qt::TabFocusReason);
  EXPECT_EQ(rows[1].GetMotion(0).m_position.x, 12.5f);
  EXPECT_EQ(x->text(), QStringLiteral("12.500000"));
  EXPECT_EQ(document_.modified, 1);

  Type(y, QStringLiteral("-4"));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(y, &enter);
  EXPECT_EQ(rows[1].GetMotion(0).m_position.y, -4.0f);
  EXPECT_EQ(rows[1].GetMotion(0).m_position.x, 12.5f);
  EXPECT_EQ(document_.modified, 2);
}

TEST_F(PaneWidgets, AClickOnAnAnimationListTheStoryChangedUnderShowsTheNewListInstead) {
  auto& scene = document_.scene;
  auto& rows = document_.rows;
  scene.m_selectedRow = 2;  // the balloon row: the sound list
  editor::shell::CAnimationView list(nullptr, document_);
  list.resize(200, 300);
  list.show();
  list.OnUpdate(nullptr, editor::shell::kHintSelectionChanged);
  ASSERT_EQ(list.topLevelItemCount(), 3);
  const QPoint door = list.visualItemRect(list.topLevelItem(0)).center();

  // An undo selects row A without telling the list; a press on "Door.wav" must not name row A's
  // first animation in its cell.
  scene.m_selectedRow = 1;
  QMouseEvent press(QEvent::MouseButtonPress, door, list.viewport()->mapToGlobal(door),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list.viewport(), &press);
  EXPECT_EQ(rows[1].CellOrDefault(0).m_animation, u"");
  EXPECT_EQ(document_.modified, 0);
  ASSERT_EQ(list.topLevelItemCount(), 2);
  EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("walk"));

  // Now the list is A's: the same press names "walk".
  QMouseEvent again(QEvent::MouseButtonPress, door, list.viewport()->mapToGlobal(door),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list.viewport(), &again);
  EXPECT_EQ(rows[1].CellOrDefault(0).m_animation, u"walk");
  EXPECT_EQ(document_.modified, 1);
}

// The settings command reads the sound bank again from the new sound folder: the sound list
// shows the new bank at once, with the cell's sound selected, instead of staying empty until the
// next click elsewhere.
TEST_F(PaneWidgets, TheSoundListShowsTheBankReadAgainBySettings) {
  auto& scene = document_.scene;
  scene.m_selectedRow = 2;  // the balloon row: the sound list
  QWidget window;
  const editor::shell::PaneSet panes = editor::shell::CreatePanes(&window, &window, document_);
  auto* list = static_cast<editor::shell::CAnimationView*>(panes.animation);
  list->OnUpdate(nullptr, editor::shell::kHintSelectionChanged);
  ASSERT_EQ(list->topLevelItemCount(), 3);

  document_.rows[2].SetSound(0, u"Rain.wav");
  document_.bank = SilentBank({u"Rain.wav"});
  panes.soundsReloaded();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Rain.wav"));
  EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("停止"));
  ASSERT_NE(list->currentItem(), nullptr);
  EXPECT_EQ(list->currentItem()->text(0), QStringLiteral("Rain.wav"));
}

}  // namespace
