/*
 * Builds the words dialog and checks its input on OK. The constructor fills the words box, a group
 * of four skip-mode radio buttons with a target-frame box beside the second, and a group of three
 * camera-action buttons, checking the buttons whose ids match the values given. The ids of both
 * button groups are the values passed on, so a button's id is its mode or action number.
 * OnSkipMode keeps the frame box read-only or writable as the skip mode changes, and accept hands
 * words, modes and frame text to panes::AcceptWords, then either reports the error or stores the
 * result and closes.
 */
#include "editor/shell/panes/CWordsDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <variant>

#include "editor/panes/DialogFields.h"
#include "editor/shell/panes/PaneLook.h"
#include "editor/shell/panes/PaneText.h"

namespace editor::shell {

CWordsDialog::CWordsDialog(QWidget* parent, const timeline::WordsValues& values)
    : QDialog(parent), m_values(values) {
  setWindowTitle(QStringLiteral("台詞入力ダイアログ"));
  setObjectName(QStringLiteral("WordsDialog"));
  setModal(true);

  m_words = new QPlainTextEdit(this);
  m_words->setObjectName(QStringLiteral("words"));
  m_words->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab moves on to the next control, as in every dialog box.
  m_words->setTabChangesFocus(true);
  m_words->setPlainText(ToEditLines(values.words));
  m_words->setMinimumSize(DialogUnits(*this, 328, 58));

  auto* skipBox = new QGroupBox(QStringLiteral("フキダシをクリックした際にスキップ"), this);
  auto* skipLayout = new QGridLayout(skipBox);
  m_skipModes = new QButtonGroup(this);
  const QString skipTexts[] = {QStringLiteral("次のフレーム"), QStringLiteral("指定したフレーム"),
                               QStringLiteral("チェックボックス"), QStringLiteral("何もしない")};
  // The loop index is the button id, so modes 0 to 3 follow the order of skipTexts.
  for (int mode = 0; mode < 4; ++mode) {
    auto* radio = new QRadioButton(skipTexts[mode], skipBox);
    radio->setObjectName(QStringLiteral("skip%1").arg(mode));
    m_skipModes->addButton(radio, mode);
    skipLayout->addWidget(radio, mode, 0);
  }
  m_targetFrame = new QLineEdit(skipBox);
  m_targetFrame->setObjectName(QStringLiteral("targetFrame"));
  m_targetFrame->setText(QString::number(values.targetFrame));
  m_targetFrame->setFixedWidth(DialogUnits(*this, 52, 0).width());
  auto* frameRow = new QHBoxLayout;
  frameRow->addWidget(m_targetFrame);
  frameRow->addWidget(new QLabel(QStringLiteral("フレーム"), skipBox));
  frameRow->addStretch();
  // Row 1, column 1 puts the frame box beside the second radio button.
  skipLayout->addLayout(frameRow, 1, 1);

  auto* cameraBox = new QGroupBox(QStringLiteral("カメラ動作"), this);
  auto* cameraLayout = new QVBoxLayout(cameraBox);
  m_cameraActions = new QButtonGroup(this);
  const QString cameraTexts[] = {QStringLiteral("デフォルト"), QStringLiteral("０（最初から動作）"),
                                 QStringLiteral("１（カメラ動作し終わり）")};
  for (int action = 0; action < 3; ++action) {
    auto* radio = new QRadioButton(cameraTexts[action], cameraBox);
    radio->setObjectName(QStringLiteral("camera%1").arg(action));
    m_cameraActions->addButton(radio, action);
    cameraLayout->addWidget(radio);
  }
  cameraLayout->addStretch();

  // button() returns null for an id outside 0 to 3, and then no button is checked; accept keeps
  // the original value for that case.
  if (auto* skip = m_skipModes->button(values.skipMode)) skip->setChecked(true);
  if (auto* camera = m_cameraActions->button(values.cameraAction)) camera->setChecked(true);
  // Set here for the starting mode; afterwards only a clicked skip button changes it.
  m_targetFrame->setReadOnly(!panes::TargetFrameWritable(values.skipMode));
  connect(m_skipModes, &QButtonGroup::idClicked, this, &CWordsDialog::OnSkipMode);

  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &CWordsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CWordsDialog::reject);

  auto* groups = new QHBoxLayout;
  // The stretch factors share the row's width between the two groups in the ratio 185 to 130.
  groups->addWidget(skipBox, 185);
  groups->addWidget(cameraBox, 130);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_words);
  layout->addLayout(groups);
  layout->addWidget(buttons);
  resize(DialogUnits(*this, 365, 213));
}

void CWordsDialog::OnSkipMode(int mode) {
  m_targetFrame->setReadOnly(!panes::TargetFrameWritable(mode));
}

void CWordsDialog::accept() {
  // An emptied frame box is read as "0", and the box shows that text if the dialog stays open.
  if (m_targetFrame->text().isEmpty()) m_targetFrame->setText(QStringLiteral("0"));
  // checkedId gives -1 while no button of the group is checked.
  const int skipMode = m_skipModes->checkedId();
  const int cameraAction = m_cameraActions->checkedId();
  // A value no radio button stands for (none is checked) is kept as it was.
  auto result = panes::AcceptWords(
      FromEditLines(m_words->toPlainText()), skipMode < 0 ? m_values.skipMode : skipMode,
      FromQString(m_targetFrame->text()), cameraAction < 0 ? m_values.cameraAction : cameraAction);
  // Whichever field the error names, the frame box is the one focused and selected.
  if (auto* error = std::get_if<panes::FieldError>(&result)) {
    ShowFieldMessage(this, ToQString(error->message));
    m_targetFrame->setFocus();
    m_targetFrame->selectAll();
    return;
  }
  // The only place m_values changes; a cancel leaves the values the dialog was built with.
  m_values = std::get<timeline::WordsValues>(result);
  QDialog::accept();
}

}  // namespace editor::shell
