#pragma once
// A small package written by the tests: the camera, and one balloon (a white double-sided card
// with the balloon material) keyed at frames 0 and 1, further right at frame 1.
#include <filesystem>

#include "scene/Document.h"
#include "scene/RowRoles.h"

namespace playtest {

inline scene::CModel Card(const std::u16string& name, std::int32_t material, float w, float h) {
  scene::CModel model;
  model.m_name = name;
  model.m_firstMaterial = material;
  model.m_vertices = {{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}};
  scene::CFace front, back;
  front.m_material = back.m_material = material;
  front.m_indices = {0, 1, 2, 3};
  back.m_indices = {3, 2, 1, 0};
  front.m_uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  back.m_uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  model.m_faces = {front, back};
  return model;
}

inline void WriteBalloonPackage(const std::filesystem::path& path) {
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  scene.m_fileKind = u"mrpak";
  scene.m_backColor = 0x202020;
  scene::CMaterial balloon;
  balloon.m_name = scene::kBalloonMaterial;
  balloon.m_color = {1, 1, 1, 1};
  balloon.m_diffuse = 1;
  balloon.m_ambient = 1;
  balloon.m_emissive = 1;
  scene::CMaterial square = balloon;
  square.m_name = u"square";
  scene.m_materials = {balloon, square};

  scene::CModel camera;  // model 0 never shows in the player
  camera.m_name = u"Camera";
  scene.m_models = {camera, Card(u"Fukidashi", 0, 150, 80)};
  scene.m_modelFiles = {u"DoNotTouch/Camera.mrmqo", u"Fukidashi.mqo"};

  scene::AppendRow(scene, rows, u"カメラ初期位置");
  scene::AppendRow(scene, rows, u"Fukidashi");
  for (int f = 0; f < 3; ++f) {
    scene::CMotion eye;
    eye.m_position = {0, 0, -1000};
    rows[0].SetMotion(f, eye);
  }
  rows[1].SetWords(0, u"クリックしてね");
  scene::CMotion right;
  right.m_position = {250, 0, 0};
  rows[1].SetMotion(1, right);
  rows[1].SetWords(1, u"つぎ");
  scene.m_cameraMoveTime = 300;
  scene::SaveDocumentFile(path, scene, rows, nullptr);
}

}  // namespace playtest
