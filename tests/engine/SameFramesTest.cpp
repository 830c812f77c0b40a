// What the device and the renderer leave out to draw faster must not change a pixel: groups
// without bone weights are drawn by the vertex program without skinning, and a depth clear with
// nothing drawn since the last one is skipped. Frames drawn so are compared byte for byte with
// frames of the full vertex program, and clears after draws are checked on the device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gpu/Device.h"
#include "platform/Encoding.h"
#include "player/PackageOpen.h"
#include "tests/engine/EngineFixtures.h"

namespace {

namespace fs = std::filesystem;

const std::string kDemo = VARIRER_BIN_DIR "/Main.mrpak";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Pixels that differ from the top-left one: a frame that shows nothing cannot tell two ways of
// drawing apart.
std::size_t Covered(const std::vector<std::uint8_t>& bgra) {
  std::size_t covered = 0;
  for (std::size_t i = 0; i + 4 <= bgra.size(); i += 4) {
    covered += std::memcmp(&bgra[i], &bgra[0], 4) != 0;
  }
  return covered;
}

class SameFramesTest : public enginetest::GlTest {
 protected:
  void TearDown() override {
    if (!plainShader_.empty()) fs::remove(plainShader_);
    GlTest::TearDown();
  }

  // Opens the demo story as the player does.
  void OpenDemo(engine::ProgramKind kind) {
    MakeRenderer(kind, 480, 270);
    const player::OpenOutcome opened = player::OpenPackage(platform::FromUtf8(kDemo), scene_,
                                                           rows_, nullptr, renderer_.get());
    ASSERT_TRUE(opened.loaded) << kDemo;
    ASSERT_FALSE(rows_.empty());
  }

  // Every frame of the story, drawn with the player's per-frame set-up.
  std::vector<std::vector<std::uint8_t>> DrawStory() {
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::int32_t frame = 0; frame < static_cast<std::int32_t>(rows_[0].m_cells.size());
         ++frame) {
      scene_.m_frame = frame;
      scene::ApplyFrameAnimations(scene_, rows_);
      scene::UpdateVisibility(scene_, rows_);
      if (rows_[0].IsKey(frame)) scene_.m_viewCamera = rows_[0].m_cells[frame].m_motion;
      Draw();
      frames.push_back(pixels_);
    }
    return frames;
  }

  // Loads a shader file without the vertex program that leaves out the skinning: every group is
  // then drawn with the full program.
  void UseTheFullProgramOnly() {
    plainShader_ = fs::temp_directory_path() /
                   ("plain_shader_" + std::to_string(::getpid()) + ".glsl");
    std::string source = ReadAll(enginetest::ShaderPath());
    for (std::size_t at; (at = source.find("VS_RIGID")) != std::string::npos;) {
      source.replace(at, 8, "VS_NONE_");
    }
    std::ofstream(plainShader_, std::ios::binary) << source;
    renderer_->SetShaderPath(plainShader_);
    ASSERT_EQ(renderer_->LoadShaders(), gpu::kOk);
  }

  fs::path plainShader_;
};

TEST_F(SameFramesTest, DemoStoryIsDrawnByteForByteAsWithTheFullVertexProgram) {
  for (const auto kind : {engine::ProgramKind::Player, engine::ProgramKind::Editor}) {
    SCOPED_TRACE(kind == engine::ProgramKind::Player ? "player" : "editor");
    OpenDemo(kind);
    // The editor looks through the story camera with the camera row selected.
    scene_.m_selectedRow = 0;
    // The story has groups of both kinds, so both vertex programs are compared.
    bool weighted = false, unweighted = false;
    for (const auto& model : scene_.m_models) {
      for (const auto& group : model.m_drawGroups) (group.weighted ? weighted : unweighted) = true;
    }
    EXPECT_TRUE(weighted);
    EXPECT_TRUE(unweighted);

    const auto fast = DrawStory();
    UseTheFullProgramOnly();
    const auto plain = DrawStory();
    ASSERT_EQ(fast.size(), plain.size());
    ASSERT_FALSE(fast.empty());
    // Fades fill a frame with one colour; the other frames show the story's models.
    std::size_t showing = 0;
    for (std::size_t f = 0; f < fast.size(); ++f) {
      showing += Covered(fast[f]) > fast[f].size() / 40;
      EXPECT_TRUE(fast[f] == plain[f]) << "frame " << f << " differs";
    }
    EXPECT_GE(showing * 2, fast.size());
    renderer_->ReleaseDeviceResources();
    rows_.clear();
  }
}

// A pass-through pipeline on the renderer's device: positions (x, y, z) straight to the clip
// space, drawn white into a 64 x 64 target with a depth buffer.
class DevicePipelineTest : public enginetest::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    MakeRenderer(engine::ProgramKind::Editor, 64, 64);
    gpu::Device& device = *scene_.m_device;
    const std::string source = R"(#version 330 core
#ifdef VS
in vec3 POSITION;
void main() { gl_Position = vec4(POSITION, 1.0); }
#endif
#ifdef PS
out vec4 colour;
void main() { colour = vec4(1.0); }
#endif
)";
    gpu::ShaderHandle psCode;
    ASSERT_EQ(device.CompileShader(gpu::ShaderStage::Vertex, source, "VS", vsCode_, nullptr),
              gpu::kOk);
    ASSERT_EQ(device.CompileShader(gpu::ShaderStage::Pixel, source, "PS", psCode, nullptr),
              gpu::kOk);
    ASSERT_EQ(device.CreateVertexShader(vsCode_, vs_), gpu::kOk);
    ASSERT_EQ(device.CreatePixelShader(psCode, ps_), gpu::kOk);
    const gpu::VertexElement element{"POSITION", 3, 0};
    ASSERT_EQ(device.CreateInputLayout(&element, 1, 12, vsCode_, layout_), gpu::kOk);
    ASSERT_EQ(device.CreateRenderTarget(64, 64, target_), gpu::kOk);
    ASSERT_EQ(device.CreateDepthBuffer(64, 64, depth_), gpu::kOk);
  }

  void Begin() {
    gpu::Device& device = *scene_.m_device;
    const float black[4] = {0, 0, 0, 1};
    device.SetRenderTargets(target_, depth_);
    device.SetViewport({0, 0, 64, 64, 0, 1});
    device.ClearRenderTarget(target_, black);
    device.ClearDepth(depth_, 1.0f);
    device.SetVertexShader(vs_);
    device.SetPixelShader(ps_);
    device.SetInputLayout(layout_);
    device.SetTopology(gpu::Topology::TriangleList);
  }

  std::vector<std::uint8_t> Read() {
    std::vector<std::uint8_t> frame;
    std::uint32_t w = 0, h = 0;
    EXPECT_EQ(scene_.m_device->ReadPixels(target_, frame, w, h), gpu::kOk);
    return frame;
  }

  gpu::ShaderHandle vsCode_, vs_, ps_;
  gpu::InputLayoutHandle layout_;
  gpu::RenderTargetHandle target_;
  gpu::DepthBufferHandle depth_;
};

// Four triangles of a fan about the centre at depth z, each wound both ways so that one of each
// pair survives whichever side is culled.
std::vector<float> Fan(float z) {
  const float c[3] = {0, 0, z};
  const float corners[4][3] = {
      {-0.9f, -0.9f, z}, {0.9f, -0.9f, z}, {0.9f, 0.9f, z}, {-0.9f, 0.9f, z}};
  std::vector<float> array;
  auto put = [&](const float* p) { array.insert(array.end(), p, p + 3); };
  for (int k = 0; k < 4; ++k) {
    const float* a = corners[k];
    const float* b = corners[(k + 1) % 4];
    put(c), put(a), put(b), put(c), put(b), put(a);
  }
  return array;
}

// A depth clear after a draw is never left out, though one right after another clear is.
TEST_F(DevicePipelineTest, DepthIsClearedAgainAfterADraw) {
  gpu::Device& device = *scene_.m_device;
  const std::vector<float> nearFan = Fan(0.0f), farFan = Fan(0.5f);
  gpu::BufferHandle nearBuffer, farBuffer;
  ASSERT_EQ(device.CreateVertexBuffer(nearFan.data(), nearFan.size() * 4, nearBuffer), gpu::kOk);
  ASSERT_EQ(device.CreateVertexBuffer(farFan.data(), farFan.size() * 4, farBuffer), gpu::kOk);
  const float black[4] = {0, 0, 0, 1};

  Begin();
  device.ClearDepth(depth_, 1.0f);  // a repeat, left out
  device.SetVertexBuffer(nearBuffer, 12, 0);
  device.Draw(24, 0);
  // The near fan hides the far one until the depth is cleared.
  device.ClearRenderTarget(target_, black);
  device.SetVertexBuffer(farBuffer, 12, 0);
  device.Draw(24, 0);
  EXPECT_EQ(Covered(Read()), 0u);
  device.ClearDepth(depth_, 1.0f);
  device.Draw(24, 0);
  EXPECT_GT(Covered(Read()), 0u);
  // Cleared to another value, then back: both clears happen.
  device.ClearRenderTarget(target_, black);
  device.ClearDepth(depth_, 0.0f);
  device.Draw(24, 0);
  EXPECT_EQ(Covered(Read()), 0u);
  device.ClearDepth(depth_, 1.0f);
  device.Draw(24, 0);
  EXPECT_GT(Covered(Read()), 0u);
}

}  // namespace
