/*
 * Builds the small scenes and the shared OpenGL fixture used by the engine suites. The helper
 * functions append materials, quads and timeline rows to a scene and its row list. GlTest makes
 * one EGL context per process, skips each test when that context could not be made, and gives each
 * test a renderer, a frame draw and a pixel reader. A test calls MakeRenderer, then Draw, then
 * Pixel, because Pixel indexes the bytes that Draw reads back. ExpectedWindowPoint works out by
 * hand where the AddCameraRow camera puts a point, so tests can check the engine against it.
 */
#include "tests/engine/EngineFixtures.h"

#include <cmath>
#include <cstdlib>

#include "import/DrawLists.h"
#include "import/Normals.h"

namespace enginetest {

// Static, so it is shared by every GlTest suite; TearDownTestSuite does nothing, so the context
// lives until the program ends.
std::unique_ptr<gpu::EglContext> GlTest::context_;
std::string GlTest::noContextReason_;

// Joins the source directory, given at build time, to the shader's relative path by string-literal
// concatenation.
std::string ShaderPath() { return VARIRER_SOURCE_DIR "/DoNotTouch/CoreShader.glsl"; }

std::int32_t AddFlatMaterial(scene::DOrezErodoz3O& scene, Rgb colour, const std::u16string& name) {
  scene::CMaterial material;
  material.m_name = name;
  // Maps each 0–255 channel to 0–1; e.g. 255 gives 1.0 and 128 gives about 0.502.
  material.m_color = {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f};
  material.m_diffuse = 0;
  material.m_ambient = 0;
  material.m_emissive = 1;
  material.m_specular = 0;
  material.m_power = 5;
  scene.m_materials.push_back(material);
  // The new material is the last one, so its index is size - 1; on an empty list that is 0.
  return static_cast<std::int32_t>(scene.m_materials.size() - 1);
}

scene::CModel QuadModel(float cx, float cy, float z, float half, std::int32_t material) {
  scene::CModel model;
  model.m_facet = 0;
  // Corners go top-left, top-right, bottom-right, bottom-left; e.g. cx = cy = 0 and half = 50 give
  // (-50, 50), (50, 50), (50, -50), (-50, -50).
  model.m_vertices = {{cx - half, cy + half, z},
                      {cx + half, cy + half, z},
                      {cx + half, cy - half, z},
                      {cx - half, cy - half, z}};
  scene::CFace face;
  face.m_material = material;
  face.m_indices = {0, 1, 2, 3};
  // The top-left corner maps to UV (0, 0) and the bottom-right corner to (1, 1).
  face.m_uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  model.m_faces.push_back(face);
  return model;
}

void AddModelRow(scene::DOrezErodoz3O& scene, scene::RowList& rows, scene::CModel model,
                 const std::u16string& name, scene::Float3 position) {
  // Scenes without a device, such as the picking suite's, get only the model data; normals and
  // draw lists are built only when a device exists.
  if (scene.m_device) {
    importer::ComputeNormals(model);
    importer::BuildDrawLists(model, scene.m_device.get());
  }
  // Models and rows are appended together, so the model at index i goes with row i.
  scene.m_models.push_back(std::move(model));
  scene::CTimeLine row;
  row.m_name = name;
  auto cell = scene::CTimeLineData::Key();
  cell.m_motion.m_position = position;
  row.m_cells.push_back(cell);
  rows.push_back(std::move(row));
}

void AddCameraRow(scene::DOrezErodoz3O& scene, scene::RowList& rows) {
  scene.m_models.emplace_back();
  scene::CTimeLine row;
  row.m_name = u"Camera";
  auto cell = scene::CTimeLineData::Key();
  // Row 0 pairs with the empty model appended above.
  cell.m_motion.m_position = {0, 0, -1000};
  row.m_cells.push_back(cell);
  rows.push_back(std::move(row));
}

void ExpectedWindowPoint(float x, float y, int w, int h, float& wx, float& wy) {
  // Half of the 30 degree field is 15 degrees, so yScale = 1 / tan(15°) ≈ 3.732.
  const double yScale = 1.0 / std::tan(30.0 * 3.14159265358979 / 360.0);
  // Divides by the aspect; for 200 x 150 the aspect is 1.333, so xScale ≈ 2.799.
  const double xScale = yScale / (static_cast<double>(w) / h);
  // Divides by 1000, the camera's distance to z = 0, then maps -1..1 to pixels with y flipped
  // downward; e.g. (120, -40) in 200 x 150 gives about (133.6, 86.2).
  wx = static_cast<float>((x * xScale / 1000.0 + 1.0) / 2.0 * w);
  wy = static_cast<float>((1.0 - y * yScale / 1000.0) / 2.0 * h);
}

void GlTest::SetUpTestSuite() {
  // Tried only while no context exists. On failure context_ stays null and noContextReason_ holds
  // the reason that SetUp reports.
  if (!context_) context_ = gpu::EglContext::Create(&noContextReason_);
}

void GlTest::TearDownTestSuite() {}

void GlTest::SetUp() {
  // GTEST_SKIP here skips the test body; MakeCurrent binds the shared context before any GL call
  // of the test.
  if (!context_) GTEST_SKIP() << "no OpenGL context can be made: " << noContextReason_;
  context_->MakeCurrent();
}

void GlTest::TearDown() {
  // renderer_ is null when a test was skipped or never made one.
  if (renderer_) renderer_->ReleaseDeviceResources();
  renderer_.reset();
}

void GlTest::MakeRenderer(engine::ProgramKind kind, int w, int h) {
  scene_.m_bufferWidth = w;
  scene_.m_bufferHeight = h;
  renderer_ = std::make_unique<engine::CRenderer>(scene_, rows_, kind);
  renderer_->SetShaderPath(ShaderPath());
  // An ASSERT inside a void helper returns only from the helper, so the calling test keeps running
  // after a failed creation.
  ASSERT_EQ(renderer_->CreateDeviceResources(), gpu::kOk);
}

void GlTest::Draw() {
  ASSERT_FALSE(gpu::Failed(renderer_->RenderFrame()));
  ASSERT_EQ(renderer_->ReadFrame(pixels_, width_, height_), gpu::kOk);
}

Rgb GlTest::Pixel(int x, int y) const {
  // Four bytes per pixel in rows of width_; e.g. (2, 1) in a 200-wide frame starts at (200 + 2) *
  // 4 = 808.
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
  // Bytes are stored blue, green, red, so they are read in reverse into Rgb.
  return {pixels_[i + 2], pixels_[i + 1], pixels_[i]};
}

::testing::AssertionResult Near(Rgb a, Rgb e, int tolerance) {
  // Every channel's absolute difference must be within the tolerance.
  if (std::abs(a.r - e.r) <= tolerance && std::abs(a.g - e.g) <= tolerance &&
      std::abs(a.b - e.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b
                                       << ") is not near (" << e.r << ", " << e.g << ", " << e.b
                                       << ")";
}

}  // namespace enginetest
