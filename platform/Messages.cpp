/*
 * User-facing messages go to one installable handler, kept in a function-local static. While that
 * handler is empty they go to stderr as UTF-8 instead. Debug text always goes straight to stderr,
 * with no line end added.
 */
#include "platform/Messages.h"

#include "platform/Encoding.h"

#include <cstdio>
#include <utility>

namespace platform {

namespace {
MessageHandler& Handler() {
  static MessageHandler handler;
  return handler;
}

void WriteLine(std::u16string_view text) {
  std::string utf8 = ToUtf8(text);
  // A newline is added only when the text lacks one, so each message ends exactly one line.
  if (utf8.empty() || utf8.back() != '\n') utf8 += '\n';
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}
}  // namespace

void ShowMessage(std::u16string_view text) {
  if (Handler()) {
    Handler()(text);
  } else {
    WriteLine(text);
  }
}

MessageHandler SetMessageHandler(MessageHandler handler) {
  return std::exchange(Handler(), std::move(handler));
}

void DebugOutput(std::u16string_view text) {
  std::string utf8 = ToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

}  // namespace platform
