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

namespace editor::shell {

CSettingDialog::CSettingDialog(QWidget* parent, const std::filesystem::path& documentFolder,
                               const editor::SettingValues& values)
    : QDialog(parent), m_values(values) {
  setWindowTitle(QStringLiteral("設定"));
  setObjectName(QStringLiteral("SettingDialog"));
  setModal(true);
  const auto texts = panes::ToSettingTexts(values);
  const struct {
    const char* label;
    const std::u16string& text;
    const char* unit;
    bool digitsOnly;
  } fields[] = {
      {"カメラ移動時間", texts.cameraMoveTime, "ミリ秒 (1000～)", true},
      {"フェード時間", texts.fadeTime, "ミリ秒 (1000～)", true},
      {"視野角", texts.fieldOfView, "度 (0～180)", true},
      {"サウンドフォルダ", texts.soundFolder, "現在のドキュメントから見た相対パス", false},
      {"フォントサイズ", texts.fontSize, "px(10～)", false},
      {"ニアクリッピング", texts.nearClip, "", false},
      {"ファークリッピング", texts.farClip, "", false},
  };
  auto* grid = new QGridLayout;
  auto* digits =
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
  for (int i = 0; i < 7; ++i) {
    const auto& field = fields[i];
    auto* edit = new QLineEdit(ToQString(field.text), this);
    edit->setObjectName(QStringLiteral("setting%1").arg(1004 + i));
    if (field.digitsOnly) edit->setValidator(digits);
    grid->addWidget(new QLabel(QString::fromUtf8(field.label), this), i, 0);
    grid->addWidget(edit, i, 1);
    grid->addWidget(new QLabel(QString::fromUtf8(field.unit), this), i, 2);
    m_edits[static_cast<std::size_t>(i)] = edit;
  }
  if (!documentFolder.empty()) {
    m_edits[3]->setToolTip(QString::fromStdString(documentFolder.string()));
  }

  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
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
  std::u16string* targets[] = {&texts.cameraMoveTime, &texts.fadeTime, &texts.fieldOfView,
                               &texts.soundFolder,    &texts.fontSize, &texts.nearClip,
                               &texts.farClip};
  for (std::size_t i = 0; i < m_edits.size(); ++i) *targets[i] = FromQString(m_edits[i]->text());
  auto result = panes::AcceptSettings(texts);
  if (auto* error = std::get_if<panes::FieldError>(&result)) {
    ShowFieldMessage(this, ToQString(error->message));
    QLineEdit* edit = m_edits[static_cast<std::size_t>(error->field - 1004)];
    edit->setFocus();
    edit->selectAll();
    return;
  }
  m_values = std::get<editor::SettingValues>(result);
  QDialog::accept();
}

}  // namespace editor::shell
