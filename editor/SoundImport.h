#pragma once
// Sounds from any file a person has: an audio file is added to the story's sound folder, a WAV
// file as it is, any other audio (MP3, Ogg, FLAC, ...) converted to WAV by ffmpeg.
#include <filesystem>

#include "editor/DocumentCommands.h"

namespace editor {

// Texts of adding sounds.
inline constexpr std::u16string_view kAddSoundsMenuText = u"サウンドファイルを追加...";
inline constexpr std::u16string_view kAddSoundsTitle = u"サウンドファイルを追加";
inline constexpr std::u16string_view kSoundFilter =
    u"音声ファイル(*.wav *.mp3 *.ogg *.oga *.opus *.flac *.m4a *.aac *.aif *.aiff *.wma)";
// A story never saved has no sound folder yet: asked before the sounds are added.
inline constexpr std::u16string_view kSaveBeforeSoundsQuestion =
    u"サウンドを追加する前に、お話を保存してください。保存しますか?";
// Message box prefix when a sound could not be added (a file and the reason follow per line).
inline constexpr std::u16string_view kAddSoundFailedText = u"サウンドを追加できませんでした";

// True when the file's extension names audio the sound list takes (wav, mp3, ogg, oga, opus,
// flac, m4a, aac, aif, aiff, wma), in any case.
bool IsSoundFileName(const std::filesystem::path& file);

struct SoundAdded {
  FileError error;                // why the file could not be added
  std::filesystem::path written;  // the WAV file now in the sound folder
};

// Adds source to soundFolder (made when missing). The new file is named after the source's title
// with ".wav"; a file of that name already there, or of a name that differs from one there only in
// case (the sound bank finds sounds by their names in lower case), is never replaced
// ("title-2.wav", "title-3.wav" and so on are taken instead), and a source already in the folder
// is left as it is. A WAV file is copied; other audio is converted by ffmpeg (the program given;
// empty when there is none), started with an argument vector, into a hidden file that becomes the
// sound only once ffmpeg succeeded, so a failed conversion leaves nothing behind.
SoundAdded AddSoundFile(const std::filesystem::path& source,
                        const std::filesystem::path& soundFolder,
                        const std::filesystem::path& ffmpeg);

}  // namespace editor
