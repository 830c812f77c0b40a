// The light on models wound as the modeller writes them: a cube in the modeller's text form,
// drawn with a material that has only a diffuse term, so every grey level on screen is the light
// itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/camera/Picking.h"
#include "engine/math/Matrix.h"
#include "engine/math/RowMatrices.h"
#include "import/DrawLists.h"
#include "import/ModelRead.h"
#include "import/Normals.h"
#include "platform/Encoding.h"
#include "scene/RowRoles.h"
#include "tests/engine/EngineFixtures.h"

namespace {

using enginetest::AddCameraRow;
using enginetest::Rgb;

// A cube of 200 units about the origin, its faces wound as the modeller writes them: clockwise
// seen from outside (the +z face is V(0 2 3 1)).
constexpr char kCubeText[] = R"(Metasequoia Document
Format Text Ver 1.1

Material 1 {
	"mat1" shader(3) col(1.000 0.282 0.298 1.000) dif(0.863) amb(0.625) emi(0.325) spc(0.325) power(3.75)
}
Object "obj1" {
	facet 59.5
	vertex 8 {
		-100 100 100
		-100 -100 100
		100 100 100
		100 -100 100
		100 100 -100
		100 -100 -100
		-100 100 -100
		-100 -100 -100
	}
	face 6 {
		4 V(0 2 3 1) M(0)
		4 V(2 4 5 3) M(0)
		4 V(4 6 7 5) M(0)
		4 V(6 0 1 7) M(0)
		4 V(6 4 2 0) M(0)
		4 V(1 3 5 7) M(0)
	}
}
Eof
)";

// The cube's file, written once for the whole suite and removed at its end.
const std::string& CubeFile() {
  struct File {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("lighting-cube-" + std::to_string(::getpid()) + ".mqo");
    std::string name = path.string();
    File() { std::ofstream(path, std::ios::binary) << kCubeText; }
    ~File() { std::filesystem::remove(path); }
  };
  static const File file;
  return file.name;
}

class LightingTest : public enginetest::GlTest {
 protected:
  // Reads the corpus cube as model 1 on a row keyed with the given rotation. Its material becomes
  // white with diffuse 1 and no ambient, emissive or specular light.
  void AddCube(scene::Float3 rotation) {
    scene::CModel cube;
    ASSERT_TRUE(importer::ReadModel(scene_, platform::FromUtf8(CubeFile()), cube).ok());
    scene::CMaterial& material = scene_.m_materials.at(static_cast<std::size_t>(cube.m_firstMaterial));
    material.m_color = {1, 1, 1, 1};
    material.m_diffuse = 1;
    material.m_ambient = 0;
    material.m_emissive = 0;
    material.m_specular = 0;
    scene_.m_models.push_back(std::move(cube));
    scene::CTimeLine row;
    row.m_name = u"Cube";
    auto cell = scene::CTimeLineData::Key();
    cell.m_motion.m_rotation = rotation;
    row.m_cells.push_back(cell);
    rows_.push_back(std::move(row));
  }

  // The grey level drawn at the centre of the cube's face with this outward axis (world
  // placement `world`), or -1 when that face is turned away from the camera.
  int FaceLevel(const scene::Float3& axis, const scene::Float4x4& world) {
    const scene::Float3 centre =
        engine::Vec3TransformCoord({axis.x * 100, axis.y * 100, axis.z * 100}, world);
    // Seen from the camera at z = +1000.
    const scene::Float3 toCamera{-centre.x, -centre.y, 1000 - centre.z};
    if (centre.x * toCamera.x + centre.y * toCamera.y + centre.z * toCamera.z <= 0) return -1;
    float x = 0, y = 0;
    EXPECT_TRUE(engine::ProjectToWindow(scene_, centre, x, y));
    const Rgb p = Pixel(static_cast<int>(x), static_cast<int>(y));
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.g, p.b);
    return p.r;
  }

  static constexpr std::array<scene::Float3, 6> kAxes{{
      {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
};

TEST_F(LightingTest, FaceLookingAtTheCameraIsFullyLitInTheEditor) {
  MakeRenderer(engine::ProgramKind::Editor);
  AddCameraRow(scene_, rows_);
  AddCube({0, 0, 0});
  Draw();
  // The outside of the +z face fills the middle of the view, lit head-on.
  EXPECT_GE(Pixel(100, 75).r, 250);
  EXPECT_GE(FaceLevel({0, 0, 1}, scene::Float4x4::Identity()), 250);
}

TEST_F(LightingTest, FaceLookingAtTheCameraIsFullyLitInThePlayer) {
  MakeRenderer(engine::ProgramKind::Player);
  AddCameraRow(scene_, rows_);
  scene_.m_viewCamera = scene::CMotion{};
  scene_.m_viewCamera.m_position = {0, 0, -1000};  // where the camera row stands
  AddCube({0, 0, 0});
  Draw();
  EXPECT_GE(Pixel(100, 75).r, 250);
  EXPECT_GE(FaceLevel({0, 0, 1}, scene::Float4x4::Identity()), 250);
}

TEST_F(LightingTest, BalloonAndOverlayPassesAreLitByTheSameLight) {
  MakeRenderer(engine::ProgramKind::Editor);
  AddCameraRow(scene_, rows_);
  const auto diffuseOnly = [this](std::u16string_view name) {
    const std::int32_t m = enginetest::AddFlatMaterial(scene_, {255, 255, 255}, std::u16string(name));
    scene_.m_materials[static_cast<std::size_t>(m)].m_diffuse = 1;
    scene_.m_materials[static_cast<std::size_t>(m)].m_emissive = 0;
    return m;
  };
  // A balloon on the left in the main pass, an effect over the right half of the view.
  enginetest::AddModelRow(
      scene_, rows_, enginetest::QuadModel(0, 0, 0, 60, diffuseOnly(scene::kBalloonMaterial)),
      u"Fukidashi", {-150, 0, 0});
  enginetest::AddModelRow(scene_, rows_, enginetest::QuadModel(25, 0, 0, 25, diffuseOnly(u"lit")),
                          u"Effect");
  Draw();
  float x = 0, y = 0;
  enginetest::ExpectedWindowPoint(-150, 0, 200, 150, x, y);
  EXPECT_GE(Pixel(static_cast<int>(x), static_cast<int>(y)).r, 250);
  EXPECT_GE(Pixel(150, 75).r, 250);
}

TEST_F(LightingTest, TurnedCubeShowsEachVisibleFaceByItsAngleToTheLight) {
  MakeRenderer(engine::ProgramKind::Editor);
  AddCameraRow(scene_, rows_);
  AddCube({30, 40, 0});
  Draw();
  const scene::Float4x4 world = engine::GetWorldMatrix(rows_[1], 0);
  std::vector<int> levels;
  for (const auto& axis : kAxes) {
    const int level = FaceLevel(axis, world);
    if (level < 0) continue;
    // The light runs along the view, -z: a face is as bright as its outward normal's z.
    const scene::Float3 n = engine::Vec3TransformCoord(axis, world);
    const scene::Float3 o = engine::Vec3TransformCoord({0, 0, 0}, world);
    const float expected = std::clamp(n.z - o.z, 0.0f, 1.0f) * 255.0f;
    EXPECT_NEAR(level, expected, 3) << "face (" << axis.x << ", " << axis.y << ", " << axis.z << ")";
    levels.push_back(level);
  }
  ASSERT_EQ(levels.size(), 3u);
  std::sort(levels.begin(), levels.end());
  // Three shades apart (about 128, 142 and 169 of 255), none of them black.
  EXPECT_GT(levels[0], 100);
  EXPECT_GT(levels[1] - levels[0], 8);
  EXPECT_GT(levels[2] - levels[1], 8);
}

TEST_F(LightingTest, BonesTurnNormalsWithTheVertices) {
  // The same turn once by the row and once by a bone: the faces look alike.
  MakeRenderer(engine::ProgramKind::Editor);
  AddCameraRow(scene_, rows_);
  AddCube({30, 40, 0});
  Draw();
  const scene::Float4x4 turn = engine::GetWorldMatrix(rows_[1], 0);
  std::vector<int> byRow;
  for (const auto& axis : kAxes) byRow.push_back(FaceLevel(axis, turn));

  scene::CModel& cube = scene_.m_models[1];
  cube.m_drawGroups.clear();
  cube.m_vertexBones.assign(cube.m_vertices.size(), {0, -1, -1, -1});
  cube.m_vertexWeights.assign(cube.m_vertices.size(), {1, 0, 0, 0});
  cube.m_animations = {{{turn}}};
  cube.m_animationNames = {u"turn"};
  cube.m_currentAnimation = 0;
  importer::ComputeNormals(cube);
  ASSERT_FALSE(gpu::Failed(importer::BuildDrawLists(cube, scene_.m_device.get())));
  rows_[1].m_cells[0].m_motion.m_rotation = {0, 0, 0};
  Draw();
  for (std::size_t k = 0; k < kAxes.size(); ++k) {
    EXPECT_NEAR(FaceLevel(kAxes[k], turn), byRow[k], 2) << "face " << k;
  }
}

}  // namespace
