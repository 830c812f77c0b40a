// Creating the graphics objects: shader file requirements, the programs' differences, sizes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "engine/render/CRenderer.h"
#include "platform/Messages.h"
#include "tests/engine/EngineFixtures.h"

namespace {

// Streams the whole file at enginetest::ShaderPath() into one string through its read buffer.
std::string ShaderText() {
  std::ifstream in(enginetest::ShaderPath());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shader file with every occurrence of `from` replaced, written to a temporary file.
std::filesystem::path ShaderWith(const std::string& from, const std::string& to,
                                 const std::string& fileName) {
  std::string text = ShaderText();
  // After each replacement the search restarts past the inserted text, so a `to` that contains
  // `from` is not replaced again; e.g. from "ab", to "xab" on "ab" gives "xab" and the next find,
  // starting at 3, returns npos.
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  // Each case passes its own file name, and the test removes that file when the case is done.
  const auto path = std::filesystem::temp_directory_path() / fileName;
  // The temporary ofstream is destroyed at the end of this statement, which flushes and closes the
  // file before the path is handed to the renderer.
  std::ofstream(path) << text;
  return path;
}

// Fixture over GlTest that lets a test pick the shader file and captures the renderer's message
// boxes into messages_.
class DeviceTest : public enginetest::GlTest {
 protected:
  // Creates the objects of a program with a given shader file, collecting message boxes.
  gpu::Result CreateWith(engine::ProgramKind kind, const std::filesystem::path& shader) {
    // The 160 x 120 size is set before the renderer is built; ResizeIgnoresSidesUnderOneHundred
    // later checks that the width is still 160 after rejected resizes.
    scene_.m_bufferWidth = 160;
    scene_.m_bufferHeight = 120;
    renderer_ = std::make_unique<engine::CRenderer>(scene_, rows_, kind);
    renderer_->SetShaderPath(shader);
    // The capturing handler is in place only around CreateDeviceResources; the previous handler is
    // put back right after.
    auto previous = platform::SetMessageHandler(
        [this](std::u16string_view text) { messages_.emplace_back(text); });
    const gpu::Result result = renderer_->CreateDeviceResources();
    platform::SetMessageHandler(previous);
    return result;
  }
  // Keeps messages from every CreateWith call until a test clears the vector.
  std::vector<std::u16string> messages_;
};

// A second CreateDeviceResources call on a working editor renderer returns kOk, keeps the same
// device object and shows no message.
TEST_F(DeviceTest, SecondEditorCreationChangesNothing) {
  ASSERT_EQ(CreateWith(engine::ProgramKind::Editor, enginetest::ShaderPath()), gpu::kOk);
  const auto* device = scene_.m_device.get();
  EXPECT_EQ(renderer_->CreateDeviceResources(), gpu::kOk);
  EXPECT_EQ(scene_.m_device.get(), device);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(DeviceTest, ShaderFailuresAreSilentInTheEditorAndToldInThePlayer) {
  struct Case {
    std::string from, to, file;
    std::u16string playerMessage;
  };
  const Case cases[] = {
      // No textured pixel program.
      {"#ifdef PS_TEX", "#ifdef PS_TEXTURED", "NoPsTex.glsl", u"hlsl読み込み失敗"},
      // A vertex program whose inputs lack WEIGHT fails at the input layout.
      {"in vec4 WEIGHT;", "const vec4 WEIGHT = vec4(1.0, 0.0, 0.0, 0.0);", "NoWeight.glsl",
       u"バーテックスシェーダー作成失敗"},
      // A file that does not compile at all.
      {"void main", "void mian", "Broken.glsl", u"hlsl読み込み失敗"},
  };
  // Each broken shader is tried twice. The editor must fail with no message, and the player must
  // fail with exactly the case's one message. Resources are released between the two runs so each
  // creation starts empty.
  for (const Case& c : cases) {
    const auto path = ShaderWith(c.from, c.to, c.file);
    EXPECT_TRUE(gpu::Failed(CreateWith(engine::ProgramKind::Editor, path))) << c.file;
    EXPECT_TRUE(messages_.empty()) << c.file;
    renderer_->ReleaseDeviceResources();

    EXPECT_TRUE(gpu::Failed(CreateWith(engine::ProgramKind::Player, path))) << c.file;
    ASSERT_EQ(messages_.size(), 1u) << c.file;
    EXPECT_EQ(messages_[0], c.playerMessage) << c.file;
    messages_.clear();
    renderer_->ReleaseDeviceResources();
    std::filesystem::remove(path);
  }
  // A shader path that does not exist gives the same player message as a missing pixel program or
  // a file that does not compile.
  EXPECT_TRUE(gpu::Failed(CreateWith(engine::ProgramKind::Player, "/nonexistent/Core.glsl")));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], u"hlsl読み込み失敗");
}

TEST_F(DeviceTest, ResizeIgnoresSidesUnderOneHundred) {
  ASSERT_EQ(CreateWith(engine::ProgramKind::Editor, enginetest::ShaderPath()), gpu::kOk);
  // A side below 100 on either axis makes Resize return false and leaves the buffer size as it
  // was.
  EXPECT_FALSE(renderer_->Resize(99, 300));
  EXPECT_FALSE(renderer_->Resize(300, 99));
  EXPECT_EQ(scene_.m_bufferWidth, 160);
  // Exactly 100 is accepted.
  EXPECT_TRUE(renderer_->Resize(300, 100));
  std::vector<std::uint8_t> pixels;
  std::uint32_t w = 0, h = 0;
  ASSERT_FALSE(gpu::Failed(renderer_->RenderFrame()));
  ASSERT_EQ(renderer_->ReadFrame(pixels, w, h), gpu::kOk);
  EXPECT_EQ(w, 300u);
  EXPECT_EQ(h, 100u);
  // The projection's xScale is yScale divided by the aspect, so the ratio checked next is 300 /
  // 100 = 3.
  EXPECT_EQ(scene_.m_viewport.width, 300.0f);
  // The projection follows the new aspect.
  EXPECT_NEAR(scene_.m_projection(1, 1) / scene_.m_projection(0, 0), 3.0f, 1e-4);
}

TEST_F(DeviceTest, AnErrorLeftByAnEarlierCallDoesNotFailTheNextCreation) {
  ASSERT_EQ(CreateWith(engine::ProgramKind::Editor, enginetest::ShaderPath()), gpu::kOk);
  // The device made by the editor creation; each lambda below uses it by reference.
  gpu::Device& device = *scene_.m_device;
  const float vertex[16] = {};
  // Each creation after a call that leaves an error behind (a texture unit far past the last).
  const std::vector<std::pair<const char*, std::function<gpu::Result()>>> creations = {
      {"vertex buffer",
       [&] {
         gpu::BufferHandle b;
         return device.CreateVertexBuffer(vertex, sizeof vertex, b);
       }},
      {"texture",
       [&] {
         gpu::Texture2DHandle t;
         return device.CreateTexture2D({8, 8, gpu::Format::B8G8R8A8Unorm}, t);
       }},
      {"constant buffer",
       [&] {
         gpu::BufferHandle b;
         // 2560 bytes.
         return device.CreateConstantBuffer(2560, b);
       }},
      {"render target",
       [&] {
         gpu::RenderTargetHandle t;
         return device.CreateRenderTarget(32, 32, t);
       }},
      {"depth buffer",
       [&] {
         gpu::DepthBufferHandle d;
         return device.CreateDepthBuffer(32, 32, d);
       }},
  };
  for (const auto& [what, create] : creations) {
    // Texture unit 1 << 20 = 1048576 is far past any unit, so this call leaves an error behind.
    // The creation that follows must still return kOk.
    device.SetTexture(1u << 20, {});
    EXPECT_EQ(create(), gpu::kOk) << what;
  }
  // Ends with a SetTexture call on unit 0 with an empty texture.
  device.SetTexture(0, {});
}

}  // namespace
