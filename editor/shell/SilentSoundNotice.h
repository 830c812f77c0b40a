#pragma once
// Tells the author once per run that the editor found no sound output, in a message that does
// not wait for an answer: the sound bank is rebuilt on every open, save and sound import, and
// none of those may be held up by it. Stories are still edited and saved whole; they only play
// silently here.
class QWidget;

namespace editor::shell {

// Installs the notice for the window's program; RemoveSilentSoundNotice before the window goes.
void InstallSilentSoundNotice(QWidget& window);
void RemoveSilentSoundNotice();

}  // namespace editor::shell
