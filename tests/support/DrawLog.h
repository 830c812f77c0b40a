#pragma once
// The draw calls a program under test reports with VARIRER_DRAW_LOG set: each paint writes the
// device's draw calls so far as a line "draw calls N" to its output.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/XSession.h"

namespace testsupport {

struct DrawLog {
  std::size_t paints = 0;  // lines written
  long long calls = -1;    // the last count, -1 before the first paint
  bool operator==(const DrawLog&) const = default;
};

inline DrawLog ReadDrawLog(const std::string& output) {
  DrawLog log;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("draw calls ", 0) != 0) continue;
    ++log.paints;
    log.calls = std::atoll(line.c_str() + 11);
  }
  return log;
}

// Waits until the program has painted nothing for `quiet` (its first paints and the window
// system's resizes come first); the log then, or nothing when it kept painting until timeout.
inline std::optional<DrawLog> WaitForNoPaints(XSession& session, std::chrono::milliseconds quiet,
                                              std::chrono::milliseconds timeout) {
  DrawLog seen = ReadDrawLog(session.Output());
  auto quietSince = std::chrono::steady_clock::now();
  const bool settled = WaitUntil(
      [&] {
        const DrawLog now = ReadDrawLog(session.Output());
        if (!(now == seen)) {
          seen = now;
          quietSince = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - quietSince >= quiet;
      },
      timeout, std::chrono::milliseconds(100));
  if (!settled) return std::nullopt;
  return seen;
}

}  // namespace testsupport
