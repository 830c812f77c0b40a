#include "editor/SoundImport.h"

#include <unistd.h>

#include <array>
#include <string>
#include <system_error>

#include "platform/Paths.h"
#include "platform/Process.h"

namespace editor {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 11> kSoundExtensions = {
    "wav", "mp3", "ogg", "oga", "opus", "flac", "m4a", "aac", "aif", "aiff", "wma"};

// The first name of title[-n].wav that is not taken in folder.
fs::path FreeName(const fs::path& folder, const std::string& title) {
  std::error_code ec;
  fs::path candidate = folder / (title + ".wav");
  for (int n = 2; fs::exists(candidate, ec); ++n) {
    candidate = folder / (title + "-" + std::to_string(n) + ".wav");
  }
  return candidate;
}

}  // namespace

bool IsSoundFileName(const fs::path& file) {
  const std::string extension = platform::ExtensionLower(file);
  for (std::string_view known : kSoundExtensions) {
    if (extension == known) return true;
  }
  return false;
}

SoundAdded AddSoundFile(const fs::path& source, const fs::path& soundFolder,
                        const fs::path& ffmpeg) {
  SoundAdded added;
  std::error_code ec;
  const fs::path from = fs::absolute(source, ec);
  if (ec || !fs::is_regular_file(from, ec)) {
    added.error = {"no such file", source};
    return added;
  }
  if (!IsSoundFileName(from)) {
    added.error = {"not a sound file the editor takes", source};
    return added;
  }
  fs::create_directories(soundFolder, ec);
  if (ec) {
    added.error = {ec.message(), soundFolder};
    return added;
  }
  const bool wav = platform::ExtensionLower(from) == "wav";
  if (wav && fs::equivalent(from.parent_path(), soundFolder, ec)) {
    added.written = from;  // already one of the story's sounds
    return added;
  }

  const fs::path target = FreeName(soundFolder, from.stem().string());
  if (wav) {
    fs::copy_file(from, target, fs::copy_options::none, ec);
    if (ec) {
      added.error = {ec.message(), target};
      return added;
    }
    added.written = target;
    return added;
  }

  if (ffmpeg.empty()) {
    added.error = {"ffmpeg was not found to convert the sound", source};
    return added;
  }
  // The sound bank lists only names ending in ".wav": the half-written file is not one of them.
  const fs::path partial =
      soundFolder / ("." + target.filename().string() + "." + std::to_string(::getpid()) + ".part");
  // -nostdin: never read the terminal; the input path is absolute, so it cannot read as an
  // option; 16-bit PCM is what every player of the story plays.
  const std::string failure = platform::RunToEnd(
      ffmpeg, {"-nostdin", "-y", "-loglevel", "error", "-i", from.string(), "-vn", "-acodec",
               "pcm_s16le", "-f", "wav", partial.string()});
  if (!failure.empty()) {
    fs::remove(partial, ec);
    added.error = {"ffmpeg " + failure, source};
    return added;
  }
  fs::rename(partial, target, ec);
  if (ec) {
    fs::remove(partial, ec);
    added.error = {ec.message(), target};
    return added;
  }
  added.written = target;
  return added;
}

}  // namespace editor
