#pragma once
// The settings of "動画書き出し": picture size, frame rate and format of the video.
#include <QComboBox>
#include <QDialog>

#include "video/VideoSettings.h"

namespace editor {

class CVideoDialog : public QDialog {
 public:
  explicit CVideoDialog(QWidget* parent);
  // The chosen size, frame rate and container (mode and length keep their defaults).
  video::VideoSettings Settings() const;

 private:
  QComboBox* m_size;
  QComboBox* m_rate;
  QComboBox* m_format;
};

}  // namespace editor
