#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gpu/Device.h"
#include "scene/CMaterial.h"
#include "scene/CModel.h"
#include "scene/CMotion.h"
#include "scene/CTimeLineData.h"
#include "scene/Types.h"

namespace scene {

class CArchive;

// Story settings at construction.
inline constexpr COLORREF kDefaultBackColor = 0x5A411E;
inline constexpr std::int32_t kDefaultFrameCount = 300;

// The scene object: models, scene-wide materials, story settings and editor state. The graphics
// objects of the engine are attached by the engine layer.
class DOrezErodoz3O {
 public:
  DOrezErodoz3O();
  virtual ~DOrezErodoz3O() = default;
  DOrezErodoz3O(const DOrezErodoz3O&) = delete;
  DOrezErodoz3O& operator=(const DOrezErodoz3O&) = delete;

  std::int32_t m_frame = 0;
  std::int32_t m_selectedRow = -1;
  std::int32_t m_transformMode = 1;
  std::int32_t m_dragAxis = -1;
  COLORREF m_backColor = kDefaultBackColor;
  COLORREF m_fontColor = 0;
  bool m_cameraGaze = true;
  CTimeLineData m_clipCell = CTimeLineData::Key();
  std::int32_t m_playerMode = 1;
  std::u16string m_fileKind;
  std::int32_t m_gazedRow = 0;
  std::int32_t m_cameraMoveTime = 1500;
  std::int32_t m_fadeTime = 1500;
  float m_fieldOfView = 30.0f;
  std::u16string m_soundFolder = u"WAV";
  float m_fontSize = 48.0f;
  float m_nearClip = 1.0f;
  float m_farClip = 100000.0f;
  std::vector<std::pair<std::int32_t, std::int32_t>> m_undoPositions;
  std::vector<std::pair<std::int32_t, std::int32_t>> m_redoPositions;
  std::int32_t m_bufferWidth = 640;
  std::int32_t m_bufferHeight = 480;
  // The viewport of the frame drawn last (set by the engine's targets); picking reads it.
  gpu::Viewport m_viewport{0, 0, 640, 480, 0, 1};
  // The graphics device that textures and vertex buffers are created on; empty until the view
  // (or a headless tool) attaches one. The scene reset leaves it in place.
  std::shared_ptr<gpu::Device> m_device;
  Float4x4 m_world = Float4x4::Identity();
  Float4x4 m_view = Float4x4::Identity();
  Float4x4 m_projection = Float4x4::Identity();
  Float4 m_lightDirection{};
  std::vector<CModel> m_models;
  std::vector<CMaterial> m_materials;
  CMotion m_viewCamera;
  std::int32_t m_frameCount = kDefaultFrameCount;
  std::vector<std::u16string> m_modelFiles;
  CModel m_translateModel;
  CModel m_rotateModel;
  CModel m_scaleModel;
  CModel m_axisModel;
  std::array<bool, 3> m_axisEnabled{false, false, false};
  // Player: the current fade level and whether a fade finished during the last draw.
  float m_fadeLevel = 0;
  bool m_fadeFinished = false;

  // Empties models, materials, manipulators and model files, resets the view camera and the
  // per-story state; keeps the settings, the file kind and the clipboard.
  void ResetScene();
  void ResetViewCamera();
  // Index of the first animation of model row named name, or -1.
  std::int32_t FindAnimation(std::int32_t row, const std::u16string& name) const;

  void Serialize(CArchive& ar);

  bool IsPackage() const { return m_fileKind == u"mrpak"; }
};

}  // namespace scene
