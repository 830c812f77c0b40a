#pragma once
// The player's one way of loading a story: every package load (command line, dropped file,
// recent files, the Open command, a new document and package links in balloons) goes through
// OpenPackage.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace engine {
class CRenderer;
namespace audio {
class CAudio;
}
}  // namespace engine

namespace player {

// Why a package could not be read; each has its own message.
enum class OpenFailure {
  None,
  NotFound,   // missing file or bad path
  InUse,      // the file cannot be read now (access refused, busy)
  BadFormat,  // the bytes are not a package
  Other,
};

struct OpenOutcome {
  bool loaded = false;  // a package was read and prepared
  OpenFailure failure = OpenFailure::None;
};

// True when the path's extension (after its last '.') is "mrpak" in any case.
bool HasPackageExtension(const std::u16string& path);

// Told the name of each phase of a successful open as it ends: "archive", "textures" (made
// while normals are computed on other cores), "normals and draw lists", "voices", "first frame
// set-up".
using OpenPhaseHook = std::function<void(std::string_view phase)>;

// Loads a package: a path without the package extension loads nothing and succeeds; otherwise
// the scene, rows and sounds are emptied, the file is read, models get their normals and draw
// lists while textures are made from the stored pixels (a failure of either, out of memory
// included, is a failure of the open and leaves them empty; no exception leaves), voices are
// built, the first frame is set up and the renderer's targets are made again. renderer may be null
// (no window yet); audio may be null (no sound bank).
OpenOutcome OpenPackage(const std::u16string& path, scene::DOrezErodoz3O& scene,
                        scene::RowList& rows, engine::audio::CAudio* audio,
                        engine::CRenderer* renderer, const OpenPhaseHook& onPhase = {});

// The message shown for a failure, with the path filled in.
std::u16string OpenFailureText(OpenFailure failure, const std::u16string& path);
// The reason for a failure in a line of the command-line tools: "not a package", ...
std::string OpenFailureReason(OpenFailure failure);

}  // namespace player
