#pragma once
// User-facing failure messages and developer debug output.
//
// ShowMessage is the one place a modal message box is raised from code below the GUI shells.
// The shells install a handler that opens a real dialog with one OK button; without a handler
// the text goes to stderr, which is what the command-line tool wants (its stdout is JSON).
#include <functional>
#include <string_view>

namespace platform {

using MessageHandler = std::function<void(std::u16string_view text)>;

void ShowMessage(std::u16string_view text);

// Replaces the message handler; returns the previous one. An empty handler restores stderr.
MessageHandler SetMessageHandler(MessageHandler handler);

// Debugger output: written to stderr as UTF-8, never shown to the user.
void DebugOutput(std::u16string_view text);

}  // namespace platform
