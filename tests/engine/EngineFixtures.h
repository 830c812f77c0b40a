#pragma once
// Small scenes for the engine suites: flat quads of one exact colour (emissive 1, no diffuse, so
// the shader's lighting leaves the colour as it is), a headless GL context shared by a suite,
// and pixel reads with a tolerance.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/CRenderer.h"
#include "gpu/egl/EglContext.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace enginetest {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// Appends a material of exactly this colour (and name) and returns its index.
std::int32_t AddFlatMaterial(scene::DOrezErodoz3O& scene, Rgb colour,
                             const std::u16string& name = u"flat");

// A square of half-size `half` centred on (cx, cy) at depth z, facing +z (towards a camera on the
// +z side), wound as model files wind front faces. Returns the model (not yet in the scene).
scene::CModel QuadModel(float cx, float cy, float z, float half, std::int32_t material);

// Appends the model and a row named `name` keyed at frame 0 with the given position, then builds
// its normals and draw lists on the scene's device when there is one.
void AddModelRow(scene::DOrezErodoz3O& scene, scene::RowList& rows, scene::CModel model,
                 const std::u16string& name, scene::Float3 position = {});

// Row 0: the camera keyed at frame 0 at (0, 0, -1000) (the camera stands at z = +1000 looking
// down -z), with an empty camera model.
void AddCameraRow(scene::DOrezErodoz3O& scene, scene::RowList& rows);

// Where world point (x, y, 0) lands in a window of w x h seen by that camera (30 degree field).
void ExpectedWindowPoint(float x, float y, int w, int h, float& wx, float& wy);

// A suite that draws through a real OpenGL context; skipped with a message when none exists.
class GlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Makes the renderer for the program on a fresh scene, with a w x h back buffer.
  void MakeRenderer(engine::ProgramKind kind, int w = 200, int h = 150);
  // Draws a frame and reads it back.
  void Draw();
  Rgb Pixel(int x, int y) const;

  scene::DOrezErodoz3O scene_;
  scene::RowList rows_;
  std::unique_ptr<engine::CRenderer> renderer_;
  std::vector<std::uint8_t> pixels_;
  std::uint32_t width_ = 0, height_ = 0;

  static std::unique_ptr<gpu::EglContext> context_;
  static std::string noContextReason_;
};

// Colours within `tolerance` per channel.
::testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance = 3);

std::string ShaderPath();

}  // namespace enginetest
