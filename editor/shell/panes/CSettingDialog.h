#pragma once
// The settings dialog "設定": camera move and fade times, field of view, sound folder, font size
// and the clip distances, as typed (the settings command corrects their ranges).
#include <QDialog>
#include <array>
#include <filesystem>
#include <utility>

#include "editor/SettingValues.h"
#include "editor/panes/DialogFields.h"

class QLineEdit;

namespace editor::shell {

class CSettingDialog : public QDialog {
  Q_OBJECT

 public:
  // documentFolder is the folder the sound folder is relative to (empty for a new document).
  CSettingDialog(QWidget* parent, const std::filesystem::path& documentFolder,
                 const editor::SettingValues& values);
  // The values taken by OK.
  editor::SettingValues Values() const { return m_values; }

  void accept() override;

 private:
  editor::SettingValues m_values;
  // Edit boxes 1004 to 1010, each with the field it holds.
  std::array<std::pair<panes::DialogField, QLineEdit*>, 7> m_edits{};
};

}  // namespace editor::shell
