/*
 * Builds the settings dialog from a table of seven fields and checks the typed texts on OK. The
 * constructor turns the values into texts with panes::ToSettingTexts and pairs each edit box with
 * its DialogField in m_edits. accept reads the boxes back in the same order into SettingTexts,
 * passes them to panes::AcceptSettings, and either shows the message of the failing field and
 * selects its box or stores the values and closes. The fields table and the targets array in
 * accept are both matched to m_edits by position, so their orders must stay the same.
 */
#include "editor/shell/panes/CSettingDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <variant>

#include "editor/panes/DialogFields.h"
#include "editor/shell/panes/PaneLook.h"
#include "editor/shell/panes/PaneText.h"
#include "shell/QtPaths.h"

namespace editor::shell {

CSettingDialog::CSettingDialog(QWidget* parent, const std::filesystem::path& documentFolder,
                               const editor::SettingValues& values)
    : QDialog(parent), m_values(values) {
  setWindowTitle(QStringLiteral("設定"));
  setObjectName(QStringLiteral("SettingDialog"));
  setModal(true);
  // texts must live as long as fields, which holds references into it.
  const auto texts = panes::ToSettingTexts(values);
  const struct {
    panes::DialogField field;
    const char* label;
    const std::u16string& text;
    const char* unit;
    bool digitsOnly;
  } fields[] = {
      {panes::DialogField::CameraMoveTime, "カメラ移動時間", texts.cameraMoveTime,
       "ミリ秒 (1000～)", true},
      {panes::DialogField::FadeTime, "フェード時間", texts.fadeTime, "ミリ秒 (1000～)", true},
      {panes::DialogField::FieldOfView, "視野角", texts.fieldOfView, "度 (0～180)", true},
      {panes::DialogField::SoundFolder, "サウンドフォルダ", texts.soundFolder,
       "現在のドキュメントから見た相対パス", false},
      {panes::DialogField::FontSize, "フォントサイズ", texts.fontSize, "px(10～)", false},
      {panes::DialogField::NearClip, "ニアクリッピング", texts.nearClip, "", false},
      {panes::DialogField::FarClip, "ファークリッピング", texts.farClip, "", false},
  };
  auto* grid = new QGridLayout;
  // One validator, owned by the dialog, serves every digit-only box; the pattern allows an empty
  // text, so an emptied box still reaches AcceptSettings.
  auto* digits =
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
  for (int i = 0; i < 7; ++i) {
    const auto& field = fields[i];
    auto* edit = new QLineEdit(ToQString(field.text), this);
    // 1004 + i names the boxes setting1004 through setting1010.
    edit->setObjectName(QStringLiteral("setting%1").arg(1004 + i));
    if (field.digitsOnly) edit->setValidator(digits);
    grid->addWidget(new QLabel(QString::fromUtf8(field.label), this), i, 0);
    grid->addWidget(edit, i, 1);
    grid->addWidget(new QLabel(QString::fromUtf8(field.unit), this), i, 2);
    m_edits[static_cast<std::size_t>(i)] = {field.field, edit};
  }
  for (const auto& [field, edit] : m_edits) {
    // The sound folder is relative to the document's folder, shown when the box is pointed at.
    if (field == panes::DialogField::SoundFolder && !documentFolder.empty()) {
      edit->setToolTip(ToQPath(documentFolder));
    }
  }

  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  // As the default button, OK is pressed by Return in any of the boxes.
  ok->setDefault(true);
  // Connected to the overridden accept so OK goes through the checks instead of closing at once.
  connect(buttons, &QDialogButtonBox::accepted, this, &CSettingDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CSettingDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addWidget(buttons);
  resize(DialogUnits(*this, 309, 209));
}

void CSettingDialog::accept() {
  panes::SettingTexts texts;
  // Same order as the fields table: target i receives the text of box i.
  std::u16string* targets[] = {&texts.cameraMoveTime, &texts.fadeTime, &texts.fieldOfView,
                               &texts.soundFolder,    &texts.fontSize, &texts.nearClip,
                               &texts.farClip};
  for (std::size_t i = 0; i < m_edits.size(); ++i) {
    *targets[i] = FromQString(m_edits[i].second->text());
  }
  auto result = panes::AcceptSettings(texts);
  // On an error the dialog stays open and m_values keeps the values it was built with.
  if (auto* error = std::get_if<panes::FieldError>(&result)) {
    ShowFieldMessage(this, ToQString(error->message));
    for (const auto& [field, edit] : m_edits) {
      if (field != error->field) continue;
      edit->setFocus();
      edit->selectAll();
    }
    return;
  }
  // The only place m_values changes, so Values() after a cancel returns the values passed in.
  m_values = std::get<editor::SettingValues>(result);
  QDialog::accept();
}

}  // namespace editor::shell
