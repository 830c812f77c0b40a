/*
 * Builds the video export dialog from three combo boxes whose items follow the size and rate
 * tables in order, and Settings reads the chosen indexes back into a VideoSettings.
 */
#include "editor/shell/CVideoDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

#include <algorithm>

namespace editor {

namespace {

struct SizeChoice {
  int width, height;
};
// Four 16:9 sizes; the dialog starts on index 1, 1280 × 720.
constexpr SizeChoice kSizes[] = {{1920, 1080}, {1280, 720}, {854, 480}, {640, 360}};
// The dialog starts on index 2, 30 fps.
constexpr int kRates[] = {24, 25, 30, 60};

}  // namespace

CVideoDialog::CVideoDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("動画書き出し"));
  m_size = new QComboBox(this);
  for (const SizeChoice& s : kSizes) {
    m_size->addItem(QStringLiteral("%1 × %2").arg(s.width).arg(s.height));
  }
  m_size->setCurrentIndex(1);
  m_rate = new QComboBox(this);
  for (int rate : kRates) m_rate->addItem(QStringLiteral("%1 fps").arg(rate));
  m_rate->setCurrentIndex(2);
  m_format = new QComboBox(this);
  m_format->addItem(QStringLiteral("MP4 (H.264 + AAC)"));
  m_format->addItem(QStringLiteral("WebM (VP9 + Opus)"));

  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("サイズ(&S):"), m_size);
  form->addRow(QStringLiteral("フレームレート(&R):"), m_rate);
  form->addRow(QStringLiteral("形式(&F):"), m_format);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

video::VideoSettings CVideoDialog::Settings() const {
  video::VideoSettings settings;
  // The combo index picks the table entry directly, so the items must stay in table order. An
  // empty box gives -1, which max turns into the first entry.
  const SizeChoice& size = kSizes[std::max(0, m_size->currentIndex())];
  settings.width = size.width;
  settings.height = size.height;
  settings.fps = kRates[std::max(0, m_rate->currentIndex())];
  // Only the second item gives WebM; any other index, -1 included, gives MP4.
  settings.container = m_format->currentIndex() == 1 ? video::Container::WebM : video::Container::Mp4;
  return settings;
}

}  // namespace editor
