/*
 * Draws one frame of the editor or the player from a scene object and its row list, and owns the
 * graphics objects that drawing needs. CreateDeviceResources makes the device when the scene has
 * none, then the targets, fixed states, the first text texture and the programs from the shader
 * file; ReleaseDeviceResources releases them all together with the scene's models. RenderFrame
 * runs the editor's or the player's passes, each starting with BeginFrame, setting the scene's
 * view and projection and sending models through DrawModel. DrawModel fills the constant buffer
 * for each draw group and picks programs by material. Balloon words are drawn by the balloon-text
 * surface into up to kTextSlots cached text textures, which are reused when the same words,
 * resolution and colours come again.
 */
#include "engine/render/CRenderer.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/math/Matrix.h"
#include "engine/math/RowMatrices.h"
#include "engine/math/ScreenFit.h"
#include "engine/render/PictureKey.h"
#include "scene/RowRoles.h"
#include "engine/text/BalloonText.h"
#include "gpu/opengl/GlDevice.h"
#include "import/BonePose.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

namespace engine {

namespace {

using scene::Float4;
using scene::Float4x4;

// The constant buffer holds 160 registers of four floats; DrawModel writes registers 0 to 159 by
// index.
constexpr std::size_t kRegisters = 160;
// 160 registers of 16 bytes each make a buffer of 2560 bytes.
constexpr std::size_t kConstantBytes = kRegisters * 16;
// Matches kLayout below: 12 + 12 + 8 + 16 + 16 = 64 bytes a vertex.
constexpr std::uint32_t kVertexStride = 64;
// Width and height of every text texture and of the pixel copies kept in the text slots.
constexpr std::uint32_t kTextSize = 1024;

// Player draws with either of these material names step the fade in DrawModel.
constexpr std::u16string_view kFadeInMaterial = u"VururFadeInMaterial";
constexpr std::u16string_view kFadeOutMaterial = u"VururFadeOutMaterial";

// The vertex format of the draw lists: 64 bytes, five inputs.
constexpr gpu::VertexElement kLayout[] = {
    {"POSITION", 3, 0}, {"NORMAL", 3, 12}, {"TEXCOORD", 2, 24}, {"BONE", 4, 32}, {"WEIGHT", 4, 48},
};

// `first` is a register index, so the matrix's 16 floats fill registers first to first + 3.
void PutMatrix(float* registers, std::size_t first, const Float4x4& m) {
  std::memcpy(registers + first * 4, m.m.data(), sizeof(float) * 16);
}

// Fills the four floats of one register, starting at float index * 4.
void PutVector(float* registers, std::size_t index, const Float4& v) {
  float* r = registers + index * 4;
  r[0] = v.x;
  r[1] = v.y;
  r[2] = v.z;
  r[3] = v.w;
}

// Red is in the low byte and blue in the third byte. For example, 0x00FF8000 gives red 0, green
// 128 / 255 ≈ 0.502 and blue 1, with alpha always 1.
Float4 ColourOf(scene::COLORREF c) {
  return {static_cast<float>((c & 0xFF) / 255.0), static_cast<float>(((c >> 8) & 0xFF) / 255.0),
          static_cast<float>(((c >> 16) & 0xFF) / 255.0), 1.0f};
}

// O: the overlay square, 100 x 100 units whatever the window's aspect.
Float4x4 OverlayProjection() { return MatrixOrthoOffCenterRH(-50, 50, -50, 50, -1, 1); }

// Uses the area FitScreen chose to draw into, with a depth range of 0 to 1.
gpu::Viewport ViewportOf(const ScreenFit& fit) {
  const ScreenRect& d = fit.drawn;
  return {static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.width),
          static_cast<float>(d.height), 0, 1};
}

// Reads the whole file in binary mode. A read error other than reaching the end returns false, and
// then text is left unchanged.
bool ReadTextFile(const std::filesystem::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (!in.good() && !in.eof()) return false;
  text = buffer.str();
  return true;
}

}  // namespace

// By default the shader file sits at DoNotTouch/CoreShader.glsl under the program's folder;
// SetShaderPath replaces it before LoadShaders reads it.
CRenderer::CRenderer(scene::DOrezErodoz3O& scene, scene::RowList& rows, ProgramKind kind)
    : scene_(scene), rows_(rows), kind_(kind) {
  shaderPath_ = platform::ProgramFolder() / "DoNotTouch" / "CoreShader.glsl";
}

CRenderer::~CRenderer() = default;

gpu::Result CRenderer::CreateDeviceResources() {
  const bool player = kind_ == ProgramKind::Player;
  // Once the editor's device objects exist, every later call returns at once. RenderEditorFrame
  // calls this on every frame, and only the first call does the work.
  if (!player && deviceReady_) return gpu::kOk;

  // The text format (the font of the balloon-text surface): 48 units in the editor, 50 in the
  // player, which remakes it on every call.
  textFormatSize_ = player ? 50.0f : 48.0f;

  // A device already in the scene, such as a headless one, is used as it is.
  if (!scene_.m_device) {
    scene_.m_device = gpu::GlDevice::CreateOnCurrentContext();
    if (!scene_.m_device) return gpu::kFail;
  }
  gpu::Device& device = *scene_.m_device;
  deviceReady_ = true;

  // In the editor a failure here does not stop the steps below and does not enter the returned
  // result.
  gpu::Result targets = CreateTargets();
  if (player && gpu::Failed(targets)) return gpu::kFail;

  gpu::Result result = gpu::kOk;
  // Keeps the first failing code in result. The bool it returns says whether the next step may
  // run.
  auto step = [&result, player](gpu::Result r) {
    if (gpu::Failed(r) && !gpu::Failed(result)) result = r;
    // The player stops at its first failing step; the editor goes on.
    return !(player && gpu::Failed(r));
  };
  const gpu::RasterizerDesc rasterizer{gpu::CullMode::Back, true};
  bool go = step(device.CreateRasterizerState(rasterizer, rasterizerState_));
  // The rasterizer state is bound only when it was made.
  if (go && rasterizerState_) device.SetRasterizerState(rasterizerState_);
  if (go) go = step(device.CreateSamplerState(gpu::SamplerDesc{true, true}, samplerState_));
  if (go) {
    // The slot list is cleared so that the new texture becomes slot 0 and the only slot.
    textTextureView_.reset();
    textSlots_.clear();
    go = step(device.CreateTexture2D({kTextSize, kTextSize, gpu::Format::B8G8R8A8Unorm},
                                     textTexture_));
    if (go) go = step(device.CreateShaderResourceView(textTexture_, textTextureView_));
    if (go) {
      textSlots_.push_back({textTexture_, textTextureView_, {}, {}, 0});
      textSlot_ = 0;
    }
  }
  // CreateTextTarget needs textTexture_, so it runs only after the texture steps succeeded.
  if (go) step(CreateTextTarget());
  // The programs are loaded even when an earlier step failed.
  const gpu::Result shaders = LoadShaders();
  // The player fails on a shader failure and otherwise returns the first step failure. The editor
  // returns the first step failure, or else the shader result.
  if (player) return gpu::Failed(shaders) ? gpu::kFail : result;
  return gpu::Failed(result) ? result : shaders;
}

gpu::Result CRenderer::CreateTargets() {
  // Any earlier blend state and targets are released before new ones of the current size are made.
  if (!scene_.m_device) return gpu::kFail;
  gpu::Device& device = *scene_.m_device;
  blendState_.reset();
  depthBuffer_.reset();
  renderTarget_.reset();
  // A zero or negative buffer size becomes 1, so the targets are never empty.
  const auto width = static_cast<std::uint32_t>(std::max(scene_.m_bufferWidth, 1));
  const auto height = static_cast<std::uint32_t>(std::max(scene_.m_bufferHeight, 1));
  gpu::Result result = device.CreateRenderTarget(width, height, renderTarget_);
  if (!gpu::Failed(result)) result = device.CreateDepthBuffer(width, height, depthBuffer_);
  if (gpu::Failed(result)) return result;
  device.SetRenderTargets(renderTarget_, depthBuffer_);
  scene_.m_viewport = {0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1};
  // The player draws the story where it fits the window; presses are picked in that area.
  if (kind_ == ProgramKind::Player) scene_.m_viewport = ViewportOf(FitScreen(width, height));
  device.SetViewport(scene_.m_viewport);
  // The blend state is made after the targets and viewport; its code is what this returns.
  result = device.CreateBlendState(gpu::BlendDesc{true}, blendState_);
  if (!gpu::Failed(result)) device.SetBlendState(blendState_);
  return result;
}

gpu::Result CRenderer::CreateTextTarget() {
  textTarget_.reset();
  // Cached text images were drawn with the old surface, so each slot must be drawn again.
  ForgetTextImages();
  if (!textTexture_) return gpu::kFail;
  // Before CreateDeviceResources has set the size (0), the editor's 48 is used.
  textTarget_ = BalloonText::Create(textFormatSize_ > 0 ? textFormatSize_ : 48.0f);
  if (!textTarget_) return gpu::kFail;
  // The surface starts with the scene's font colour. RenderD2DContentIntoSurface sets the brush
  // again before each drawing.
  textTarget_->SetBrush(scene_.m_fontColor);
  return gpu::kOk;
}

gpu::Result CRenderer::LoadShaders() {
  if (!scene_.m_device) return gpu::kFail;
  gpu::Device& device = *scene_.m_device;
  const bool player = kind_ == ProgramKind::Player;
  // The editor's shader failures are silent; the player tells the user and stops.
  auto fail = [player](std::u16string_view message) {
    if (player) platform::ShowMessage(message);
    return gpu::kFail;
  };
  constexpr std::u16string_view kReadFailed = u"hlsl読み込み失敗";
  constexpr std::u16string_view kVertexFailed = u"バーテックスシェーダー作成失敗";
  constexpr std::u16string_view kPixelFailed = u"ピクセルシェーダー作成失敗";

  std::string source;
  // The order matters: the vertex code is needed for the input layout, and both pixel entry points
  // compile from the same source text.
  if (!ReadTextFile(shaderPath_, source)) return fail(kReadFailed);

  gpu::ShaderHandle code;
  // A compile failure shows the same message as a read failure.
  if (gpu::Failed(device.CompileShader(gpu::ShaderStage::Vertex, source, "VS", code, nullptr))) {
    return fail(kReadFailed);
  }
  // The editor returns the device's own failure code; the player shows a message and returns
  // kFail.
  gpu::Result result = device.CreateVertexShader(code, vertexShader_);
  if (gpu::Failed(result)) {
    if (player) return fail(kVertexFailed);
    return result;
  }
  // The layout is checked against the vertex program's code, so it needs the code compiled above.
  result = device.CreateInputLayout(kLayout, std::size(kLayout), kVertexStride, code,
                                    inputLayout_);
  if (gpu::Failed(result)) {
    if (player) return fail(kVertexFailed);
    return result;
  }
  // Its failures are ignored, so a shader file without VS_RIGID still loads.
  LoadRigidVertexShader(source);
  // PS draws untextured materials and PS_TEX draws textured and balloon materials. Each pair holds
  // an entry name and the member that receives the program.
  for (auto [entry, shader] : {std::pair{"PS", &pixelShader_}, {"PS_TEX", &pixelShaderTex_}}) {
    gpu::ShaderHandle pixelCode;
    if (gpu::Failed(
            device.CompileShader(gpu::ShaderStage::Pixel, source, entry, pixelCode, nullptr))) {
      return fail(kReadFailed);
    }
    result = device.CreatePixelShader(pixelCode, *shader);
    if (gpu::Failed(result)) {
      if (player) return fail(kPixelFailed);
      return result;
    }
  }
  // Made last, so with any earlier failure the buffer is left as it was.
  return device.CreateConstantBuffer(kConstantBytes, constantBuffer_);
}

void CRenderer::LoadRigidVertexShader(const std::string& source) {
  // Optional: a shader file without the entry point draws every group with the full program.
  rigidVertexShader_.reset();
  // This is a plain text search, so the name anywhere in the file leads to a compile attempt.
  if (source.find("VS_RIGID") == std::string::npos) return;
  gpu::Device& device = *scene_.m_device;
  gpu::ShaderHandle code;
  if (gpu::Failed(
          device.CompileShader(gpu::ShaderStage::Vertex, source, "VS_RIGID", code, nullptr))) {
    return;
  }
  gpu::ShaderHandle shader;
  // The program is made into a local handle first, so a failed creation leaves rigidVertexShader_
  // empty.
  if (!gpu::Failed(device.CreateVertexShader(code, shader))) rigidVertexShader_ = shader;
}

void CRenderer::ReleaseDeviceResources() {
  // The scene's models hold buffers on this device, so they go first. The device itself is
  // released last, after every object made on it.
  scene_.ResetScene();
  samplerState_.reset();
  textTexture_.reset();
  textTextureView_.reset();
  textTarget_.reset();
  textSlots_.clear();
  rasterizerState_.reset();
  constantBuffer_.reset();
  vertexShader_.reset();
  rigidVertexShader_.reset();
  pixelShader_.reset();
  pixelShaderTex_.reset();
  inputLayout_.reset();
  blendState_.reset();
  depthBuffer_.reset();
  renderTarget_.reset();
  scene_.m_device.reset();
  // The next CreateDeviceResources then builds everything again, the device included.
  deviceReady_ = false;
}

bool CRenderer::Resize(std::int32_t width, std::int32_t height) {
  if (width < 100 || height < 100) return false;
  // Needs the device and existing targets. A call before CreateDeviceResources changes nothing and
  // returns false.
  if (!deviceReady_ || !renderTarget_ || !depthBuffer_) return false;
  scene_.m_bufferWidth = width;
  scene_.m_bufferHeight = height;
  // The old targets are unbound before CreateTargets releases them and makes new ones.
  scene_.m_device->SetRenderTargets({}, {});
  // This returns true once the size is stored, whatever CreateTargets returns.
  CreateTargets();
  return true;
}

void CRenderer::SetPresentFramebuffer(std::int64_t framebuffer) {
  if (scene_.m_device) scene_.m_device->SetPresentFramebuffer(framebuffer);
}

gpu::Result CRenderer::ReadFrame(std::vector<std::uint8_t>& bgra, std::uint32_t& width,
                                 std::uint32_t& height) {
  if (!scene_.m_device || !renderTarget_) return gpu::kFail;
  return scene_.m_device->ReadPixels(renderTarget_, bgra, width, height);
}

const std::uint8_t* CRenderer::TextPixels() const {
  if (!textTarget_) return nullptr;
  // When the current slot holds finished content, its packed copy is returned. Otherwise (no slot
  // yet, or the last drawing failed and cleared the content) the surface's own pixels are
  // returned.
  if (textSlot_ < textSlots_.size() && textSlots_[textSlot_].content) {
    return textSlots_[textSlot_].pixels.data();
  }
  return textTarget_->Pixels();
}

std::size_t CRenderer::TextRowPitch() const {
  if (!textTarget_) return 0;
  // A slot copy is packed at 1024 * 4 = 4096 bytes a row, whatever the surface's pitch is.
  if (textSlot_ < textSlots_.size() && textSlots_[textSlot_].content) return kTextSize * 4;
  return textTarget_->RowPitch();
}

gpu::Result CRenderer::RenderFrame() {
  // Cleared before drawing, so PictureChanged sees only whether this frame stepped a fade.
  fadeStepped_ = false;
  const gpu::Result result =
      kind_ == ProgramKind::Editor ? RenderEditorFrame() : RenderPlayerFrame();
  // Taken after drawing: the frame may set what it reads from (the editor hides the camera's
  // model while the camera row is selected), and the next frame starts from that. A frame that
  // failed is no picture on screen: the next one draws again.
  if (gpu::Failed(result)) {
    lastDrawnKey_.reset();
  } else {
    lastDrawnKey_ = KeyOfPicture(scene_, rows_, kind_).value;
  }
  // Failed frames are counted too.
  ++framesDrawn_;
  return result;
}

bool CRenderer::PictureChanged() const {
  // Checked from the cheapest test to the most costly; the picture key is computed only when the
  // flags leave the answer open.
  return drawEveryFrame_ || fadeStepped_ || !lastDrawnKey_ ||
         *lastDrawnKey_ != KeyOfPicture(scene_, rows_, kind_).value;
}

void CRenderer::BeginFrame() {
  // A context shared with a GUI may have changed the output and fixed states since the last
  // frame; they are bound again before drawing.
  gpu::Device& device = *scene_.m_device;
  device.SetRenderTargets(renderTarget_, depthBuffer_);
  device.SetViewport(scene_.m_viewport);
  device.SetRasterizerState(rasterizerState_);
  device.SetBlendState(blendState_);

  const Float4 backColour = ColourOf(scene_.m_backColor);
  const float back[4] = {backColour.x, backColour.y, backColour.z, 1.0f};
  // The clear is always opaque.
  device.ClearRenderTarget(renderTarget_, back);
  device.ClearDepth(depthBuffer_, 1.0f);
  device.SetVertexShader(vertexShader_);
  device.SetTopology(gpu::Topology::TriangleList);
  // Passes that do not set m_world themselves draw with identity.
  scene_.m_world = Float4x4::Identity();
}

void CRenderer::ComputeLightAndProjection(float aspect) {
  const Float4x4& v = scene_.m_view;
  // The light direction is the negated third column of the view's upper 3 x 3, with w 0, so it
  // depends only on the camera and turns with it.
  scene_.m_lightDirection = Vec4Normalize({-v(0, 2), -v(1, 2), -v(2, 2), 0.0f});
  scene_.m_projection = MatrixPerspectiveFovRH(ToRadians(scene_.m_fieldOfView), aspect,
                                               scene_.m_nearClip, scene_.m_farClip);
}

gpu::Result CRenderer::RenderEditorFrame() {
  gpu::Result result = CreateDeviceResources();
  if (gpu::Failed(result)) {
    platform::DebugOutput(u"レンダリング時のエラー\n");
    return result;
  }
  // Without a text surface or back buffer the frame is skipped, yet it still counts as success.
  if (!textTarget_ || !renderTarget_) return gpu::kOk;
  gpu::Device& device = *scene_.m_device;
  auto& models = scene_.m_models;
  const std::int32_t frame = scene_.m_frame;
  const std::size_t rowCount = rows_.size();
  // A model beyond the row list has no row to place it, so it is skipped in every pass.
  auto rowExists = [&](std::size_t i) { return i < rowCount; };

  BeginFrame();
  const Float4x4 overlay = OverlayProjection();
  const Float4x4 identity = Float4x4::Identity();

  // Background pass: flat pictures in the overlay square, by their own coordinates.
  for (std::size_t i = 0; i < models.size() && !gpu::Failed(result); ++i) {
    // Only rows with a key at this frame are drawn in the editor's passes.
    if (!rowExists(i) || !models[i].m_visible || !rows_[i].IsKey(frame) ||
        !scene::IsBackgroundRow(rows_[i].m_name)) {
      continue;
    }
    // Identity view with the overlay square: background pictures ignore the camera.
    result = DrawModel(models[i], identity, overlay, -1);
  }
  // Clearing depth here keeps the background from hiding anything drawn after it.
  device.ClearDepth(depthBuffer_, 1.0f);

  // The view: the story camera with the camera row selected, else the free camera.
  const std::int32_t selected = scene_.m_selectedRow;
  // With the camera row selected, the view is the story camera's. The camera's model and the move
  // manipulator are hidden, and that visibility stays in the models until another row is selected.
  if (rowCount > 0 && selected == 0) {
    scene_.m_view = GetCameraViewMatrix(rows_[0], frame);
    if (!models.empty()) models[0].m_visible = false;
    scene_.m_translateModel.m_visible = false;
  } else if (rowCount > 0) {
    if (!models.empty()) models[0].m_visible = true;
    scene_.m_translateModel.m_visible = true;
  }
  if (selected != 0) {
    const scene::CMotion& c = scene_.m_viewCamera;
    scene::Float3 target{};
    // With gaze on and a row other than the camera's selected, the orbit centres on that row's
    // position at this frame. Otherwise, and when the row has no cell, it centres on the origin.
    if (scene_.m_cameraGaze && selected > 0 && static_cast<std::size_t>(selected) < rowCount) {
      if (const auto* cell = rows_[selected].Cell(frame)) target = cell->m_motion.m_position;
    }
    // The free camera orbits the target: T(-target) S(c.s) Rz Ry Rx T(c.p).
    scene_.m_view = MatrixTranslation(-target.x, -target.y, -target.z) * WorldMatrixOf(c);
  }
  // The aspect comes from the whole buffer, because the editor draws into the whole buffer.
  ComputeLightAndProjection(static_cast<float>(scene_.m_bufferWidth) /
                            static_cast<float>(scene_.m_bufferHeight));

  // The world axis in lines; its result replaces what the background pass left.
  scene_.m_world = identity;
  device.SetTopology(gpu::Topology::LineList);
  result = DrawModel(scene_.m_axisModel, scene_.m_view, scene_.m_projection, -1);
  device.SetTopology(gpu::Topology::TriangleList);

  if (!gpu::Failed(result)) {
    // Main pass: models with the camera's perspective (model 0, the camera, is drawn last).
    for (std::size_t i = 1; i < models.size() && !gpu::Failed(result); ++i) {
      if (!rowExists(i) || !models[i].m_visible || !rows_[i].IsKey(frame) ||
          !scene::IsOrdinaryRow(rows_[i].m_name)) {
        continue;
      }
      // Each model's world matrix comes from its row at this frame. The row index is passed so
      // balloons can find their words.
      scene_.m_world = GetWorldMatrix(rows_[i], frame);
      result = DrawModel(models[i], scene_.m_view, scene_.m_projection,
                         static_cast<std::int32_t>(i));
    }
  }

  if (!gpu::Failed(result)) {
    // The manipulator of the selected model, over the scene.
    device.ClearDepth(depthBuffer_, 1.0f);
    // With the camera row selected the move model is hidden, so no manipulator is drawn. Locked
    // rows and rows without a key at this frame get none either.
    if (scene_.m_translateModel.m_visible && selected >= 0 &&
        static_cast<std::size_t>(selected) < rowCount && rows_[selected].IsKey(frame) &&
        !rows_[selected].m_lock) {
      scene_.m_world = GetHandleScale(scene_.m_viewCamera) * GetTranslationMatrix(rows_[selected], frame);
      scene::CModel* manipulator = nullptr;
      // For example, mode 1 draws the rotate model. Any mode other than 0, 1 or 2 draws no
      // manipulator.
      switch (scene_.m_transformMode) {
        case 0: manipulator = &scene_.m_translateModel; break;
        case 1: manipulator = &scene_.m_rotateModel; break;
        case 2: manipulator = &scene_.m_scaleModel; break;
        default: break;
      }
      if (manipulator) result = DrawModel(*manipulator, scene_.m_view, scene_.m_projection, -1);
    }

    // Overlay pass: effects and fades over everything.
    scene_.m_world = identity;
    for (std::size_t i = 0; i < models.size() && !gpu::Failed(result); ++i) {
      if (!rowExists(i) || !models[i].m_visible || !rows_[i].IsKey(frame) ||
          !scene::IsOverlayRow(rows_[i].m_name)) {
        continue;
      }
      result = DrawModel(models[i], identity, overlay, -1);
    }

    // The story camera's model where the camera stands; its result replaces the frame's.
    if (rowCount > 0) {
      // The world matrix is set even when the model stays hidden.
      scene_.m_world = GetCameraModelMatrix(rows_[0], frame);
      if (!models.empty() && models[0].m_visible) {
        result = DrawModel(models[0], scene_.m_view, scene_.m_projection, 0);
      }
    }
  }

  // Only a frame without failures is presented.
  if (!gpu::Failed(result)) result = device.Present(renderTarget_);
  if (gpu::Failed(result)) platform::DebugOutput(u"レンダリング時のエラー\n");
  return result;
}

gpu::Result CRenderer::RenderPlayerFrame() {
  // Unlike the editor, the player never makes device objects here; CreateDeviceResources must
  // already have succeeded.
  if (!deviceReady_ || !renderTarget_ || !scene_.m_device) return gpu::kFail;
  gpu::Device& device = *scene_.m_device;
  auto& models = scene_.m_models;
  const std::int32_t frame = scene_.m_frame;
  const std::size_t rowCount = rows_.size();

  // The story where it fits the window; the rest of the window keeps the back colour.
  const ScreenFit fit = FitScreen(scene_.m_bufferWidth, scene_.m_bufferHeight);
  // The viewport follows the window size on every frame, so no Resize is needed for the fit.
  scene_.m_viewport = ViewportOf(fit);
  BeginFrame();
  const Float4x4 cover = OverlayProjectionOnto(fit, fit.cover);
  const Float4x4 effects = OverlayProjectionOnto(fit, fit.story);
  const Float4x4 backButton = OverlayProjectionOnto(fit, fit.backButton);
  const Float4x4 identity = Float4x4::Identity();

  for (std::size_t i = 0; i < models.size(); ++i) {
    if (i >= rowCount || !models[i].m_visible || !rows_[i].IsKey(frame) ||
        !scene::IsBackgroundRow(rows_[i].m_name)) {
      continue;
    }
    // The player ignores each draw's result except the fade signal below.
    DrawModel(models[i], identity, cover, -1);
  }
  device.ClearDepth(depthBuffer_, 1.0f);

  // The playback camera: orbiting its pivot in mode 5, else placed like the story camera.
  const scene::CMotion& c = scene_.m_viewCamera;
  // Mode 5 moves the pivot first and then applies the camera's scale, Z, Y and X rotations and
  // position. Every other mode uses CameraViewMatrixOf.
  if (scene_.m_playerMode == 5) {
    const auto& q = c.m_pivot;
    const auto& s = c.m_scale;
    const auto& r = c.m_rotation;
    const auto& p = c.m_position;
    scene_.m_view = MatrixTranslation(q.x, q.y, q.z) * MatrixScaling(s.x, s.y, s.z) *
                    MatrixRotationZ(ToRadians(r.z)) * MatrixRotationY(ToRadians(r.y)) *
                    MatrixRotationX(ToRadians(r.x)) * MatrixTranslation(p.x, p.y, p.z);
  } else {
    scene_.m_view = CameraViewMatrixOf(c);
  }
  ComputeLightAndProjection(fit.aspect);

  // Model 0, the camera, is never drawn by the player.
  for (std::size_t i = 1; i < models.size(); ++i) {
    if (i >= rowCount || !models[i].m_visible || !scene::IsOrdinaryRow(rows_[i].m_name)) {
      continue;
    }
    scene_.m_world = GetWorldMatrix(rows_[i], frame);
    DrawModel(models[i], scene_.m_view, scene_.m_projection, static_cast<std::int32_t>(i));
  }

  // Overlays stack towards the viewer in row order; "EffectBack" rows in front of them all.
  for (std::size_t i = 0; i < models.size(); ++i) {
    if (i >= rowCount || !rows_[i].IsKey(frame) || !scene::IsOverlayRow(rows_[i].m_name)) {
      continue;
    }
    const std::u16string& name = rows_[i].m_name;
    const bool back = scene::IsBackButtonRow(name);
    // For example, with 10 models the overlay at row 3 gets z 0.003, and every back-button row
    // gets 0.010.
    const float z = back ? 0.001f * static_cast<float>(models.size())
                         : 0.001f * static_cast<float>(i);
    scene_.m_world = MatrixTranslation(0, 0, z);
    const bool fade = scene::IsFadeInRow(name) || scene::IsFadeOutRow(name);
    // Back-button rows go in the back-button area, fades cover the cover area, and other effects
    // fill the story area.
    const Float4x4& onto = back ? backButton : fade ? cover : effects;
    // A fade that reached its end is marked in the scene; nothing here clears the mark.
    if (DrawModel(models[i], identity, onto, -1) == 2) scene_.m_fadeFinished = true;
  }
  return device.Present(renderTarget_);
}

gpu::Result CRenderer::DrawModel(scene::CModel& model, const Float4x4& view,
                                 const Float4x4& projection, std::int32_t row) {
  if (!scene_.m_device) return gpu::kFail;
  gpu::Device& device = *scene_.m_device;
  const bool player = kind_ == ProgramKind::Player;
  auto& materials = scene_.m_materials;
  gpu::Result result = gpu::kOk;
  std::int32_t fadeResult = 0;

  for (auto& group : model.m_drawGroups) {
    std::int32_t m = group.material;
    const std::int32_t a = model.m_currentAnimation;
    // When the current animation has a substitute table, a material's offset from m_firstMaterial
    // picks its replacement. For example, first 10, material 12 and table {0, 3, 1}: d = 2, so m =
    // 10 + 1 = 11. An offset outside the table keeps 12.
    if (a >= 0 && static_cast<std::size_t>(a) < model.m_animationMaterials.size()) {
      const auto& substitutes = model.m_animationMaterials[a];
      const std::int64_t d = std::int64_t{m} - model.m_firstMaterial;
      if (d >= 0 && static_cast<std::size_t>(d) < substitutes.size()) {
        m = model.m_firstMaterial + substitutes[static_cast<std::size_t>(d)];
      }
    }
    // A group with no valid material is skipped and the next group is still drawn.
    if (m < 0 || static_cast<std::size_t>(m) >= materials.size()) {
      platform::DebugOutput(u"マテリアルが範囲を超えています！\n");
      continue;
    }
    scene::CMaterial& material = materials[static_cast<std::size_t>(m)];
    // Balloon materials draw the text texture, and their colour becomes the text's background.
    const bool balloon = material.m_name == scene::kBalloonMaterial;

    // The fade steps once per matching group. A model with two fade groups therefore steps twice
    // in one frame.
    if (player && (material.m_name == kFadeInMaterial || material.m_name == kFadeOutMaterial)) {
      // One step of the fade per draw: the fade lasts m_fadeTime at 30 draws a second.
      fadeStepped_ = true;
      // For example, m_fadeTime 1000 gives a step of 1 / 30 ≈ 0.033, or 30 draws from 1 to 0. With
      // m_fadeTime 0 the step is infinite, so the level is clamped at once and the fade finishes
      // in one draw.
      const double step = 1.0 / (static_cast<double>(scene_.m_fadeTime) * 30.0 / 1000.0);
      if (material.m_name == kFadeInMaterial) {
        scene_.m_fadeLevel = static_cast<float>(scene_.m_fadeLevel - step);
        if (scene_.m_fadeLevel < 0.0f) {
          scene_.m_fadeLevel = 0.0f;
          fadeResult = 2;
        }
      } else {
        scene_.m_fadeLevel = static_cast<float>(scene_.m_fadeLevel + step);
        if (scene_.m_fadeLevel > 1.0f) {
          scene_.m_fadeLevel = 1.0f;
          fadeResult = 2;
        }
      }
      // The level becomes the material's alpha, which also reaches register 156's w below.
      material.m_color.w = scene_.m_fadeLevel;
    }

    void* mapped = nullptr;
    const gpu::Result map = device.MapDiscard(constantBuffer_, mapped);
    if (gpu::Failed(map)) {
      // On a failed map the editor stops the model. The player draws the group without writing new
      // constants.
      if (!player) return map;
    } else {
      auto* r = static_cast<float*>(mapped);
      // Registers 0 to 3 hold the world matrix and 4 to 7 hold world * view * projection, both
      // transposed.
      PutMatrix(r, 0, MatrixTranspose(scene_.m_world));
      PutMatrix(r, 4, MatrixTranspose(scene_.m_world * view * projection));
      Float4x4 bones[importer::kBonePoseCount];
      importer::GetBonePose(model, group.palette, bones);
      // The bone matrices of the group's palette follow from register 8.
      std::memcpy(r + 8 * 4, bones, sizeof bones);
      // The light direction is written to both registers 152 and 153.
      PutVector(r, 152, scene_.m_lightDirection);
      PutVector(r, 153, scene_.m_lightDirection);
      const Float4& colour = material.m_color;
      // A balloon's quad colour is white, so the text texture shows unchanged.
      PutVector(r, 154, balloon ? Float4{1, 1, 1, 1} : colour);
      // For example, an ambient of 0.8 is written as 0.2.
      const float ambient = material.m_ambient * 0.25f;
      PutVector(r, 155, {ambient, ambient, ambient, 1.0f});
      PutVector(r, 156, {material.m_specular, material.m_specular, material.m_specular, colour.w});
      PutVector(r, 157, {material.m_diffuse, 0, 0, 0});
      PutVector(r, 158, {material.m_emissive, 0, 0, 0});
      PutVector(r, 159, {material.m_power, 0, 0, 0});
      device.Unmap(constantBuffer_);
    }

    device.SetConstantBuffer(0, constantBuffer_);
    device.SetInputLayout(inputLayout_);
    device.SetVertexBuffer(group.vertexBuffer, kVertexStride, 0);
    // Groups without a vertex weighted to a bone skip the skinning, which would move nothing.
    device.SetVertexShader(group.weighted || !rigidVertexShader_ ? vertexShader_
                                                                 : rigidVertexShader_);

    if (balloon) {
      device.SetPixelShader(pixelShaderTex_);
      device.SetSampler(0, samplerState_);
      // The words go into the current text slot, and UseTextSlot points textTextureView_ at that
      // slot before the texture is bound below.
      const gpu::Result text = RenderD2DContentIntoSurface(row, material.m_color);
      if (gpu::Failed(text)) {
        platform::DebugOutput(u"RenderD2DContentIntoSurface");
        // The surface is made again, which clears every cached text image. The editor stops the
        // model; the player draws on.
        CreateTextTarget();
        if (!player) return text;
        result = text;
      }
      device.SetTexture(0, textTextureView_);
    } else if (!material.m_texture.empty()) {
      device.SetPixelShader(pixelShaderTex_);
      device.SetSampler(0, samplerState_);
      device.SetTexture(0, material.m_textureView);
    } else {
      device.SetPixelShader(pixelShader_);
    }
    // A group without a vertex buffer still sets states but draws nothing.
    if (group.vertexBuffer) {
      device.Draw(static_cast<std::uint32_t>(group.vertices.size()), 0);
    }
  }
  // The player returns only the fade signal, 0 or 2, never a failure code.
  if (player) return fadeResult;
  return result;
}

gpu::Result CRenderer::RenderD2DContentIntoSurface(std::int32_t row, const Float4& colour) {
  if (!textTarget_) return gpu::kFail;
  float dpi = 96.0f;
  std::u16string words;
  // With row -1, or a row outside the list, the words stay empty at 96 dpi.
  if (row >= 0 && static_cast<std::size_t>(row) < rows_.size()) {
    const auto* cell = rows_[row].Cell(scene_.m_frame);
    const float sx = cell ? cell->m_motion.m_scale.x : 1.0f;
    // Larger scale or smaller font size means a lower dpi. For example, scale 1 and m_fontSize 24
    // give a = 2 and dpi 48.
    const float a = sx * 48.0f / scene_.m_fontSize;
    // A scale of 0, or a font size of 0, would leave no finite resolution: 96 dpi stays.
    if (a > 0.0f && std::isfinite(a)) dpi = 96.0f / a;
    if (cell) words = cell->m_words;
    // Player mode 4 with a focus callback set draws empty words for balloons out of focus.
    if (kind_ == ProgramKind::Player && scene_.m_playerMode == 4 && balloonFocused_ &&
        !balloonFocused_(row)) {
      words.clear();
    }
  }
  TextContent content{std::move(words), dpi, colour, scene_.m_fontColor};
  // The same words, dpi and both colours reuse the slot that holds them, with no drawing and no
  // upload.
  for (std::size_t i = 0; i < textSlots_.size(); ++i) {
    if (textSlots_[i].content && *textSlots_[i].content == content) {
      UseTextSlot(i);
      return gpu::kOk;
    }
  }
  // The slots are empty until CreateDeviceResources has made the first text texture.
  if (textSlots_.empty()) return gpu::kFail;
  const std::size_t slot = FreeTextSlot();
  UseTextSlot(slot);
  // The content is cleared before drawing, so a failed drawing never leaves the slot marked with
  // words it does not hold.
  textSlots_[slot].content.reset();
  textTarget_->SetBrush(content.brush);
  gpu::Result result = textTarget_->Render(content.words, dpi, colour);
  // UploadText writes to textTexture_, which UseTextSlot above has just set to this slot's
  // texture.
  if (!gpu::Failed(result)) result = UploadText();
  if (!gpu::Failed(result)) {
    auto& pixels = textSlots_[slot].pixels;
    // The copy is packed at 4096 bytes a row, the pitch TextRowPitch reports for slots.
    pixels.resize(std::size_t{kTextSize} * kTextSize * 4);
    const std::uint8_t* source = textTarget_->Pixels();
    const std::size_t pitch = textTarget_->RowPitch();
    for (std::uint32_t y = 0; y < kTextSize; ++y) {
      std::memcpy(&pixels[y * std::size_t{kTextSize} * 4], source + y * pitch, kTextSize * 4);
    }
    textSlots_[slot].content = std::move(content);
  }
  return result;
}

void CRenderer::UseTextSlot(std::size_t slot) {
  textSlot_ = slot;
  // The counter rises on each use, so the smallest lastUse marks the slot used longest ago.
  textSlots_[slot].lastUse = ++textUses_;
  textTexture_ = textSlots_[slot].texture;
  textTextureView_ = textSlots_[slot].view;
}

std::size_t CRenderer::FreeTextSlot() {
  for (std::size_t i = 0; i < textSlots_.size(); ++i) {
    // Slots cleared by ForgetTextImages or by a failed drawing are taken first.
    if (!textSlots_[i].content) return i;
  }
  // A new slot is added only up to kTextSlots (4). If the device cannot make its texture, the
  // choice falls back to the oldest slot.
  if (textSlots_.size() < kTextSlots && scene_.m_device) {
    gpu::Device& device = *scene_.m_device;
    TextSlot added;
    if (!gpu::Failed(device.CreateTexture2D({kTextSize, kTextSize, gpu::Format::B8G8R8A8Unorm},
                                            added.texture)) &&
        !gpu::Failed(device.CreateShaderResourceView(added.texture, added.view))) {
      textSlots_.push_back(std::move(added));
      return textSlots_.size() - 1;
    }
  }
  // Reached with every slot holding content; that slot's content is drawn over.
  std::size_t oldest = 0;
  for (std::size_t i = 1; i < textSlots_.size(); ++i) {
    if (textSlots_[i].lastUse < textSlots_[oldest].lastUse) oldest = i;
  }
  return oldest;
}

void CRenderer::ForgetTextImages() {
  for (auto& slot : textSlots_) {
    slot.content.reset();
    // The pixel copy's memory is released as well as its content.
    slot.pixels = {};
  }
}

gpu::Result CRenderer::UploadText() {
  gpu::Device& device = *scene_.m_device;
  gpu::MappedTexture mapped;
  // MapDiscard hands over the texture memory for writing without keeping its old contents.
  const gpu::Result result = device.MapDiscard(textTexture_, mapped);
  if (gpu::Failed(result)) return result;
  const std::uint8_t* source = textTarget_->Pixels();
  const std::size_t pitch = textTarget_->RowPitch();
  // Rows are copied one at a time because the texture's row pitch and the surface's pitch may each
  // differ from 4096 bytes; only 1024 * 4 bytes of each row are copied.
  for (std::uint32_t y = 0; y < kTextSize; ++y) {
    std::memcpy(mapped.data + y * mapped.rowPitch, source + y * pitch, kTextSize * 4);
  }
  device.Unmap(textTexture_);
  return gpu::kOk;
}

}  // namespace engine
