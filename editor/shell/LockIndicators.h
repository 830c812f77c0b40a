#pragma once
// The status bar's lock-key indicators: "CAP", "NUM" and "SCRL" show while Caps Lock, Num Lock
// and Scroll Lock are on, and are blank otherwise.
class QStatusBar;
class QLabel;

namespace editor::shell {

class LockIndicators {
 public:
  explicit LockIndicators(QStatusBar* bar);
  // Reads the keyboard's lock state again (the frame calls this on its idle update).
  void Update();

 private:
  QLabel* caps_;
  QLabel* num_;
  QLabel* scroll_;
};

}  // namespace editor::shell
