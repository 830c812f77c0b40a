// varirer-cli render FILE -o OUT.png [--frame N] [--size WxH] [--as editor|player] [--mode 1..6]
//
// Opens a document through the editor's open (model files read again relative to the document) or
// a package through the player's open (models and textures finished), evaluates the frame as the
// program would (visibility and animations of every row) and draws it headless through EGL into a
// PNG.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <stb_image_write.h>
#include <nlohmann/json.hpp>

#include "editor/DocumentOpen.h"
#include "engine/audio/CAudio.h"
#include "engine/camera/Picking.h"
#include "engine/render/CRenderer.h"
#include "scene/RowRoles.h"
#include "gpu/egl/EglContext.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"
#include "player/PackageOpen.h"
#include "scene/Document.h"
#include "scene/Globals.h"
#include "tools/cli/Commands.h"

namespace cli {

namespace {

// Returned by ParseOptions when the input or -o is missing, so Fail shows the whole usage.
constexpr const char* kUsage =
    "usage: varirer-cli render FILE -o OUT.png [--frame N] [--size WxH] [--as editor|player] "
    "[--mode 1..6]";

// Defaults give a 640x480 picture of frame 0 drawn as the editor draws it.
struct RenderOptions {
  std::filesystem::path input;
  std::filesystem::path output;
  std::int32_t frame = 0;
  std::int32_t width = 640;
  std::int32_t height = 480;
  bool player = false;
  // ParseOptions only stores 1 to 6 here, so 0 means no --mode was given.
  std::int32_t mode = 0;  // 0: the package's own
};

// Succeeds only when the whole string is one decimal number within int32. "12a", "", "+5" and
// "99999999999" all fail, and the caller treats any failure as bad input.
bool ParseInt(const std::string& text, std::int32_t& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc{} && ptr == end;
}

// "640x480" gives 640 and 480. "x480", "0x480" and "9000x10" fail: each side must parse fully and
// lie in 1 to 8192.
bool ParseSize(const std::string& text, std::int32_t& width, std::int32_t& height) {
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  return ParseInt(text.substr(0, x), width) && ParseInt(text.substr(x + 1), height) &&
         width >= 1 && height >= 1 && width <= 8192 && height <= 8192;
}

// Returns an empty string, or the reason the arguments are wrong.
std::string ParseOptions(const Args& args, RenderOptions& o) {
  bool haveOutput = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    // An option given last with no value falls through to "unknown option". When an option
    // repeats, the last value wins.
    if (a == "-o" && hasValue) {
      o.output = args[++i];
      haveOutput = true;
    } else if (a == "--frame" && hasValue) {
      if (!ParseInt(args[++i], o.frame) || o.frame < 0) return "--frame needs a frame number";
    } else if (a == "--size" && hasValue) {
      if (!ParseSize(args[++i], o.width, o.height)) return "--size needs WxH (1 to 8192 each)";
    } else if (a == "--as" && hasValue) {
      const std::string& as = args[++i];
      if (as != "editor" && as != "player") return "--as needs editor or player";
      o.player = as == "player";
    } else if (a == "--mode" && hasValue) {
      if (!ParseInt(args[++i], o.mode) || o.mode < 1 || o.mode > 6) return "--mode needs 1 to 6";
    } else if (!a.empty() && a[0] == '-') {
      return "unknown option " + a;
    } else if (o.input.empty()) {
      o.input = a;
    } else {
      return "more than one input file";
    }
  }
  if (o.input.empty() || !haveOutput) return kUsage;
  return {};
}

// The player's playback camera at the frame: the frame's camera key; in mode 5 orbiting the
// centre of the frame's balloons from 1000 units away.
void PlacePlayerCamera(scene::DOrezErodoz3O& scene, const scene::RowList& rows) {
  // A default-constructed motion is used when the camera row has no key at this frame.
  scene::CMotion camera;
  if (!rows.empty() && rows[0].IsKey(scene.m_frame)) camera = rows[0].GetMotion(scene.m_frame);
  // Mode 5 drops the camera key. With balloons keyed at (10,0,0) and (30,0,0), the sum is
  // (40,0,0), count is 2 and the pivot becomes (-20,0,0), seen from z -1000.
  if (scene.m_playerMode == 5) {
    scene::Float3 sum{};
    int count = 0;
    for (const auto& row : rows) {
      if (!scene::IsBalloonRow(row.m_name) || !row.IsKey(scene.m_frame)) continue;
      const auto& p = row.GetMotion(scene.m_frame).m_position;
      sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z};
      ++count;
    }
    camera = scene::CMotion{};
    // With no balloon keyed at the frame, the pivot stays CMotion's default.
    if (count > 0) camera.m_pivot = {-sum.x / count, -sum.y / count, -sum.z / count};
    camera.m_position = {0, 0, -1000};
  }
  scene.m_viewCamera = camera;
}

// Whether a balloon's origin lies in the middle of the view (player mode 4).
bool BalloonInFocus(const scene::DOrezErodoz3O& scene, const scene::RowList& rows,
                    std::int32_t row) {
  // Rejects rows outside both the row list and the model list, and rows whose model is hidden.
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size() ||
      static_cast<std::size_t>(row) >= scene.m_models.size() ||
      !scene.m_models[static_cast<std::size_t>(row)].m_visible) {
    return false;
  }
  const auto& p = rows[static_cast<std::size_t>(row)].GetMotion(scene.m_frame).m_position;
  float x = 0, y = 0;
  // A point that does not project into the window is never in focus.
  if (!engine::ProjectToWindow(scene, p, x, y)) return false;
  const float w = scene.m_viewport.width, h = scene.m_viewport.height;
  // Makes the point relative to the viewport corner, since ProjectToWindow gives window
  // coordinates.
  x -= scene.m_viewport.left;
  y -= scene.m_viewport.top;
  // For a 640x480 viewport, x must lie between about 213.3 and 426.7 and y between 96 and 560.
  return w / 3 < x && x < 2 * w / 3 && h / 5 < y && y < 7 * h / 6;
}

// The frame comes back as BGRA; PNG wants RGBA, so red and blue swap and alpha is forced to 255.
bool WritePng(const std::filesystem::path& path, const std::vector<std::uint8_t>& bgra,
              std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> rgba(bgra.size());
  // Steps one pixel (4 bytes) at a time; a short tail of fewer than 4 bytes stays zero.
  for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) {
    rgba[i] = bgra[i + 2];
    rgba[i + 1] = bgra[i + 1];
    rgba[i + 2] = bgra[i];
    rgba[i + 3] = 255;
  }
  // Rows are packed tightly, so the stride is width * 4 bytes.
  return stbi_write_png(path.string().c_str(), static_cast<int>(width), static_cast<int>(height),
                        4, rgba.data(), static_cast<int>(width * 4)) != 0;
}

}  // namespace

int RunRender(const Args& args) {
  RenderOptions o;
  if (std::string error = ParseOptions(args, o); !error.empty()) return Fail(error);

  std::string why;
  // The EGL context must exist before the renderer creates GL objects; why receives the reason on
  // failure.
  auto context = gpu::EglContext::Create(&why);
  if (!context) return Fail("no OpenGL context can be made (" + why + ")");

  auto& scene = scene::TheScene();
  auto& rows = scene::TheRows();
  // The scene and rows are shared globals, so any earlier state is cleared before opening.
  scene.ResetScene();
  rows.clear();
  // The requested size is stored before the renderer is made and its device resources created.
  scene.m_bufferWidth = o.width;
  scene.m_bufferHeight = o.height;
  engine::CRenderer renderer(scene, rows,
                             o.player ? engine::ProgramKind::Player : engine::ProgramKind::Editor);
  if (gpu::Failed(renderer.CreateDeviceResources())) {
    // Whatever was made before the failure is released before returning.
    renderer.ReleaseDeviceResources();
    return Fail("the graphics objects cannot be made (is DoNotTouch/CoreShader.glsl beside the "
                "program?)");
  }

  int status = 0;
  std::string error;
  // A document opens as the editor opens it, a package as the player does: the same code.
  if (scene::FileKindForPath(o.input) == u"mrpak") {
    // No sound bank is given for a package, and the renderer is passed so the open can finish
    // models and textures.
    const player::OpenOutcome opened = player::OpenPackage(platform::FromUtf8(o.input.string()),
                                                           scene, rows, nullptr, &renderer);
    if (opened.failure != player::OpenFailure::None) {
      error = o.input.string() + ": " + player::OpenFailureReason(opened.failure);
    }
  } else {
    // The sounds are read as the editor reads them, into a bank that mixes into memory.
    std::unique_ptr<engine::audio::CAudio> audio;
    const auto openOutput = [] { return engine::audio::AudioOutput::OpenLoopback(44100); };
    const editor::OpenOutcome opened = editor::OpenDocument(o.input, scene, rows, audio, openOutput);
    switch (opened.status) {
      case editor::OpenStatus::Opened:
        break;
      case editor::OpenStatus::NotADocument:
        error = o.input.string() + ": not a document";
        break;
      case editor::OpenStatus::Unreadable:
        error = o.input.string() + ": " + opened.message;
        break;
      case editor::OpenStatus::ModelFailed:
        error = opened.failedModel.string() + ": the model file cannot be read (" +
                opened.message + ")";
        break;
    }
  }

  // A frame past the grid shows nothing of the story: an empty picture would only puzzle.
  if (error.empty() && !rows.empty() &&
      static_cast<std::size_t>(o.frame) >= rows[0].m_cells.size()) {
    error = "frame " + std::to_string(o.frame) + " is past the story's last frame (" +
            std::to_string(rows[0].m_cells.size() - 1) + ")";
  }
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0, height = 0;
  if (error.empty()) {
    // Animations are applied before visibility is updated, as the frame is evaluated for playback.
    scene.m_frame = o.frame;
    scene::ApplyFrameAnimations(scene, rows);
    scene::UpdateVisibility(scene, rows);
    // Copies each row's loop flag at this frame to its model, pairing rows and models by index up
    // to the shorter list.
    for (std::size_t i = 0; i < rows.size() && i < scene.m_models.size(); ++i) {
      scene.m_models[i].m_loop = rows[i].CellOrDefault(scene.m_frame).m_loop;
    }
    if (o.player) {
      // A package's own player mode stays unless --mode was given.
      if (o.mode != 0) scene.m_playerMode = o.mode;
      PlacePlayerCamera(scene, rows);
      // The callback holds scene and rows by reference; both outlive the renderer's use here.
      renderer.SetBalloonFocus(
          [&scene, &rows](std::int32_t row) { return BalloonInFocus(scene, rows, row); });
    } else {
      // The editor view is drawn with row 0 selected.
      scene.m_selectedRow = 0;
    }
    // Drawing, reading back and writing stop at the first step that fails, and that failure is
    // reported.
    if (gpu::Failed(renderer.RenderFrame())) {
      error = "the frame could not be drawn";
    } else if (gpu::Failed(renderer.ReadFrame(pixels, width, height))) {
      error = "the frame could not be read back";
    } else if (!WritePng(o.output, pixels, width, height)) {
      error = o.output.string() + ": cannot write the image";
    }
  }
  if (!error.empty()) {
    status = Fail(error);
  } else {
    nlohmann::ordered_json out;
    out["output"] = o.output.string();
    // Width and height are those ReadFrame returned, not the --size request.
    out["width"] = width;
    out["height"] = height;
    out["frame"] = o.frame;
    out["as"] = o.player ? "player" : "editor";
    out["renderer"] = context->Renderer();
    std::cout << out.dump() << '\n';
  }
  // Device resources are released and rows cleared on both the success and the failure paths.
  renderer.ReleaseDeviceResources();
  rows.clear();
  return status;
}

}  // namespace cli
