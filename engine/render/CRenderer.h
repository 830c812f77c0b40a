#pragma once
// The frame renderer: the graphics objects of one program and the drawing of one frame.
//
// One CRenderer belongs to the process's scene object and row list (one per program) and owns
// every graphics object the scene object holds in the original design: fixed states, programs,
// constant buffer, back buffer and depth buffer, text texture and balloon-text surface. The scene
// keeps the device itself (m_device, which model import creates buffers and textures on), the
// matrices m_world / m_view / m_projection / m_lightDirection, m_viewport and the sizes.
//
// Use from a GUI view or a headless tool:
//   1. Make an OpenGL 3.3 core context current (the widget's, or gpu::EglContext) and set
//      scene.m_bufferWidth / m_bufferHeight to the client size.
//   2. CreateDeviceResources(): makes a gpu::GlDevice on that context when the scene has no
//      device yet (a device already in scene.m_device, such as the headless one, is used as it is),
//      then the targets, states, text surface and programs from DoNotTouch/CoreShader.glsl beside
//      the program (SetShaderPath overrides the file).
//   3. Each tick: RenderFrame() draws the frame at scene.m_frame into the back buffer and presents
//      it; a GUI sets SetPresentFramebuffer to its framebuffer first. ReadFrame() reads
//      the back buffer (rows top first) for images and tests.
//   4. On resize: Resize(width, height) (sizes under 100 x 100 are ignored).
//   5. ReleaseDeviceResources() when the view goes away, with the context still current.
//
// Every call that makes, fills, draws or releases device resources must run with the context
// current: in a GUI that includes model import, texture creation and the scene reset (their
// buffers and textures live on the same device), so a widget makes its context current around
// them, not only inside its paint handler.
//
// Picking, projecting a point to the window and the manipulator drags are free functions of
// engine/camera/Picking.h over the same scene fields; they use the matrices of the last frame.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gpu/Device.h"
#include "scene/DOrezErodoz3O.h"
#include "scene/RowList.h"

namespace engine {

class BalloonText;

// Which program's behaviour the renderer follows.
enum class ProgramKind { Editor, Player };

class CRenderer {
 public:
  CRenderer(scene::DOrezErodoz3O& scene, scene::RowList& rows, ProgramKind kind);
  ~CRenderer();
  CRenderer(const CRenderer&) = delete;
  CRenderer& operator=(const CRenderer&) = delete;

  // --- Device objects --------------------------------------------------------------------------
  // Result codes: gpu::kOk, or a negative failure code.
  gpu::Result CreateDeviceResources();
  gpu::Result CreateTargets();
  gpu::Result CreateTextTarget();
  gpu::Result LoadShaders();
  // Resets the scene (its models hold device buffers) and releases every graphics object,
  // the scene's device included.
  void ReleaseDeviceResources();
  // The view's size handler: with device and targets present and both sides at least 100, the
  // new size is stored in the scene and the targets are recreated. Returns whether it resized.
  bool Resize(std::int32_t width, std::int32_t height);

  // --- Drawing --------------------------------------------------------------------------------
  // Draws and presents one frame of this program (editor or player).
  gpu::Result RenderFrame();
  // Whether a frame drawn now would differ from the frame drawn last: the state it is drawn from
  // changed since (see PictureKey.h), the last frame stepped a fade (every draw steps it on, so
  // a fade on screen draws on every tick), or nothing was drawn yet. Always true once
  // SetDrawEveryFrame(true) was called.
  bool PictureChanged() const;
  // Makes PictureChanged always true, so a view draws on every tick (for comparisons).
  void SetDrawEveryFrame(bool every) { drawEveryFrame_ = every; }
  // Frames drawn since the renderer was made.
  std::uint64_t FramesDrawn() const { return framesDrawn_; }
  // Draws every draw group of a model with scene.m_world and the given matrices; row is the
  // model's row for balloon words, or -1. The player's result is 2 when a fade finished.
  gpu::Result DrawModel(scene::CModel& model, const scene::Float4x4& view,
                        const scene::Float4x4& projection, std::int32_t row);
  // Writes the words of row's cell at the current frame into the text texture, over `colour`.
  gpu::Result RenderD2DContentIntoSurface(std::int32_t row, const scene::Float4& colour);

  // The back buffer's pixels: BGRA rows, top first.
  gpu::Result ReadFrame(std::vector<std::uint8_t>& bgra, std::uint32_t& width,
                        std::uint32_t& height);
  // The image in the text texture the last balloon was drawn with (BGRA rows top first,
  // 1024 x 1024): the words last written, or the same words found already in a text texture.
  // Null without a text surface.
  const std::uint8_t* TextPixels() const;
  std::size_t TextRowPitch() const;

  // Where Present shows the frame on an OpenGL device: a framebuffer of the current context (a
  // widget's, which may change on every paint); negative keeps frames in the back buffer only
  // (headless). Call after CreateDeviceResources.
  void SetPresentFramebuffer(std::int64_t framebuffer);

  // The shader file; by default DoNotTouch/CoreShader.glsl in the program's folder.
  void SetShaderPath(std::filesystem::path path) { shaderPath_ = std::move(path); }
  // Player mode 4 shows a balloon's words only while this says the balloon is in focus. Unset,
  // every balloon is in focus.
  void SetBalloonFocus(std::function<bool(std::int32_t row)> focused) {
    balloonFocused_ = std::move(focused);
  }

  ProgramKind Kind() const { return kind_; }
  bool HasDevice() const { return deviceReady_; }
  gpu::Device* Device() const { return scene_.m_device.get(); }

 private:
  gpu::Result RenderEditorFrame();
  gpu::Result RenderPlayerFrame();
  // Binds the output and fixed states, clears to the back colour and depth 1, and sets the
  // vertex program, triangle lists and an identity world matrix.
  void BeginFrame();
  // The light of the view and the perspective of the given aspect.
  void ComputeLightAndProjection(float aspect);
  gpu::Result UploadText();
  // The vertex program without skinning (entry point VS_RIGID), when the shader file has one.
  void LoadRigidVertexShader(const std::string& source);

  scene::DOrezErodoz3O& scene_;
  scene::RowList& rows_;
  ProgramKind kind_;
  bool deviceReady_ = false;
  // The key of the state the last frame was drawn from, and whether that frame stepped a fade.
  std::optional<std::uint64_t> lastDrawnKey_;
  bool fadeStepped_ = false;
  bool drawEveryFrame_ = false;
  std::uint64_t framesDrawn_ = 0;
  std::filesystem::path shaderPath_;
  std::function<bool(std::int32_t)> balloonFocused_;

  gpu::RenderTargetHandle renderTarget_;
  gpu::DepthBufferHandle depthBuffer_;
  gpu::StateHandle blendState_;
  gpu::StateHandle rasterizerState_;
  gpu::StateHandle samplerState_;
  gpu::ShaderHandle vertexShader_;
  gpu::ShaderHandle rigidVertexShader_;
  gpu::InputLayoutHandle inputLayout_;
  gpu::ShaderHandle pixelShader_;
  gpu::ShaderHandle pixelShaderTex_;
  gpu::BufferHandle constantBuffer_;
  // The text texture balloons are drawn with now (one of the text slots) and its view.
  gpu::Texture2DHandle textTexture_;
  gpu::TextureHandle textTextureView_;
  std::unique_ptr<BalloonText> textTarget_;
  float textFormatSize_ = 0;
  // What a text texture holds. Drawing the same words at the same resolution and colours again
  // would give the same image, so it is neither redrawn nor uploaded.
  struct TextContent {
    std::u16string words;
    float dpi = 0;
    scene::Float4 background{};
    scene::COLORREF brush = 0;
    bool operator==(const TextContent&) const = default;
  };
  // Text textures with the words they hold, so that several balloons on screen, each with its
  // own words, are not drawn and uploaded again on every frame. The first is made with the
  // device objects, the others when more words are on screen at once; when all are taken, the
  // one used longest ago is drawn over.
  struct TextSlot {
    gpu::Texture2DHandle texture;
    gpu::TextureHandle view;
    std::optional<TextContent> content;
    std::vector<std::uint8_t> pixels;  // the image uploaded, kTextSize * 4 bytes a row
    std::uint64_t lastUse = 0;
  };
  static constexpr std::size_t kTextSlots = 4;
  // Makes the slot current: balloons are drawn with its texture.
  void UseTextSlot(std::size_t slot);
  // The slot new words are drawn into: a fresh one while fewer than kTextSlots exist and the
  // device can make one, else the one used longest ago.
  std::size_t FreeTextSlot();
  // Forgets what every text texture holds (after the text surface was made again).
  void ForgetTextImages();
  std::vector<TextSlot> textSlots_;
  std::size_t textSlot_ = 0;
  std::uint64_t textUses_ = 0;
};

}  // namespace engine
