#include "editor/SoundImport.h"

#include <unistd.h>

#include <array>
#include <set>
#include <string>
#include <system_error>

#include "engine/audio/SoundName.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "platform/Process.h"

namespace editor {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 11> kSoundExtensions = {
    "wav", "mp3", "ogg", "oga", "opus", "flac", "m4a", "aac", "aif", "aiff", "wma"};

// The first name of title[-n].wav that is not taken in folder. The sound bank finds a sound by its
// name in lower case, so a name that differs from one there only in case is taken too: the new
// sound could never be chosen.
fs::path FreeName(const fs::path& folder, const std::string& title) {
  std::set<std::u16string> taken;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    taken.insert(engine::audio::LowerSoundName(
        platform::FromUtf8(it->path().filename().string())));
  }
  const auto isTaken = [&](const fs::path& candidate) {
    return fs::exists(candidate, ec) ||
           taken.count(engine::audio::LowerSoundName(
               platform::FromUtf8(candidate.filename().string()))) != 0;
  };
  fs::path candidate = folder / (title + ".wav");
  for (int n = 2; isTaken(candidate); ++n) {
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
