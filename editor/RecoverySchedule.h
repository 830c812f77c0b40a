#pragma once
// When the recovery copy is taken: one interval after the first change that no copy and no save
// holds yet, so that a change is in a copy at most one interval after it was made, and nothing is
// written while the story stays as it was. An interval of 0 takes no copies.
#include <chrono>
#include <optional>

namespace editor {

// The interval when the profile names none.
inline constexpr std::chrono::seconds kDefaultRecoveryInterval{30};

class RecoverySchedule {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RecoverySchedule(std::chrono::seconds interval) : interval_(interval) {}

  bool Enabled() const { return interval_.count() > 0; }

  // A change was made at now.
  void Changed(Clock::time_point now) {
    if (Enabled() && !due_) due_ = now + interval_;
  }
  // The story is as its file (saved, opened, new or closed): no copy is due.
  void Clean() { due_.reset(); }
  // When the next copy is due; nothing when none is.
  std::optional<Clock::time_point> Due() const { return due_; }
  // True when a copy is due at now; it then counts as taken, and the next change starts a new
  // interval.
  bool TakeDue(Clock::time_point now) {
    if (!due_ || now < *due_) return false;
    due_.reset();
    return true;
  }

 private:
  std::chrono::seconds interval_;
  std::optional<Clock::time_point> due_;
};

}  // namespace editor
