// Ray picking, the free camera's aim and the manipulator drags, on models without a device.
#include <gtest/gtest.h>

#include <array>

#include "engine/camera/CellEdits.h"
#include "engine/camera/Picking.h"
#include "engine/math/Matrix.h"
#include "engine/math/RowMatrices.h"
#include "tests/engine/EngineFixtures.h"

namespace {

using enginetest::AddCameraRow;
using enginetest::AddModelRow;
using enginetest::QuadModel;

// A scene seen by the story camera at z = +1000, 200 x 150 pixels, matrices as a frame sets them.
struct PickScene {
  // No device is made, so AddModelRow adds models without draw lists.
  scene::DOrezErodoz3O scene;
  scene::RowList rows;
  PickScene() {
    AddCameraRow(scene, rows);
    // A 200 x 150 viewport with depth range 0 to 1.
    scene.m_viewport = {0, 0, 200, 150, 0, 1};
    scene.m_bufferWidth = 200;
    scene.m_bufferHeight = 150;
    // View from the camera row at frame 0; the projection uses the 30 degree field, 4/3 aspect,
    // near 1 and far 100000 that ExpectedWindowPoint assumes.
    scene.m_view = engine::GetCameraViewMatrix(rows[0], 0);
    scene.m_projection =
        engine::MatrixPerspectiveFovRH(engine::ToRadians(30), 200.0f / 150.0f, 1, 100000);
    // -1 stands for no selection.
    scene.m_selectedRow = -1;
  }
};

TEST(PickTest, NearerOfTwoOverlappingModelsWins) {
  PickScene s;
  // Rows are 0 camera, 1 Far at z = -100 and 2 Near at z = +100; Near is closer to the camera at
  // +1000. m_selectedRow holds a row index.
  AddModelRow(s.scene, s.rows, QuadModel(0, 0, 0, 50, 0), u"Far", {0, 0, -100});
  AddModelRow(s.scene, s.rows, QuadModel(0, 0, 0, 50, 0), u"Near", {0, 0, 100});
  ASSERT_TRUE(engine::PickModel(s.scene, s.rows, 100, 75));
  EXPECT_EQ(s.scene.m_selectedRow, 2);
  // Hidden and locked models are passed over: the far one is found.
  s.scene.m_models[2].m_visible = false;
  ASSERT_TRUE(engine::PickModel(s.scene, s.rows, 100, 75));
  EXPECT_EQ(s.scene.m_selectedRow, 1);
  // With model 2 still hidden, locking row 1 leaves nothing pickable, so PickModel returns false.
  s.rows[1].m_lock = true;
  EXPECT_FALSE(engine::PickModel(s.scene, s.rows, 100, 75));
}

TEST(PickTest, TiesKeepTheLowerRow) {
  PickScene s;
  AddModelRow(s.scene, s.rows, QuadModel(0, 0, 0, 50, 0), u"A");
  AddModelRow(s.scene, s.rows, QuadModel(0, 0, 0, 50, 0), u"B");
  // Both quads lie at the same distance, and the lower row, 1, is kept.
  ASSERT_TRUE(engine::PickModel(s.scene, s.rows, 100, 75));
  EXPECT_EQ(s.scene.m_selectedRow, 1);
}

TEST(PickTest, BackgroundsEffectsAndFadesAreNeverPicked) {
  for (const std::u16string name : {u"Background1", u"EffectBack", u"Effect", u"FadeIn", u"FadeOut"}) {
    PickScene s;
    AddModelRow(s.scene, s.rows, QuadModel(0, 0, 0, 50, 0), u"Behind", {0, 0, -200});
    // The named row stands in front at z = +200, so the pick must skip it to reach row 1 behind.
    AddModelRow(s.scene, s.rows, QuadModel(0, 0, 0, 50, 0), name, {0, 0, 200});
    ASSERT_TRUE(engine::PickModel(s.scene, s.rows, 100, 75));
    EXPECT_EQ(s.scene.m_selectedRow, 1) << "the model behind a row named " << name.size();
  }
}

TEST(PickTest, QuadHitInBothTrianglesAndLargerFacesNever) {
  scene::CModel quad = QuadModel(0, 0, 0, 50, 0);
  const gpu::Viewport viewport{0, 0, 200, 150, 0, 1};
  scene::CTimeLine camera;
  auto cell = scene::CTimeLineData::Key();
  cell.m_motion.m_position = {0, 0, -1000};
  camera.m_cells.push_back(cell);
  const auto view = engine::GetCameraViewMatrix(camera, 0);
  const auto projection =
      engine::MatrixPerspectiveFovRH(engine::ToRadians(30), 200.0f / 150.0f, 1, 100000);
  float distance = 0;
  // Upper left and lower right of the centre lie in different triangles of the quad.
  EXPECT_EQ(engine::Pick(quad, 95, 70, viewport, view, projection, distance), 0);
  // The quad at z = 0 is 1000 units from the camera.
  EXPECT_NEAR(distance, 1000.0f, 0.5f);  // the depth in front of the camera
  EXPECT_EQ(engine::Pick(quad, 105, 80, viewport, view, projection, distance), 0);
  EXPECT_EQ(engine::Pick(quad, 5, 5, viewport, view, projection, distance), -1);
  // A miss sets distance to 1000000.
  EXPECT_EQ(distance, 1000000.0f);
  quad.m_vertices.push_back({0, 60, 0});
  // Even at the centre, where the quad was hit, a face of five indices is not hit.
  quad.m_faces[0].m_indices = {0, 1, 2, 3, 4};
  EXPECT_EQ(engine::Pick(quad, 100, 75, viewport, view, projection, distance), -1);
}

TEST(PickTest, CastRayHitsOnlyCollisionFacesInModelSpace) {
  scene::CModel model = QuadModel(0, 0, 0, 50, 3);
  // A copy of the face in the same place, given material 7. Only faces of the collision material
  // count, so face 1 is returned.
  model.m_faces.push_back(model.m_faces[0]);
  model.m_faces[1].m_material = 7;
  model.m_collisionMaterial = 7;
  scene::Float3 origin{100, 0, 500};
  scene::Float3 direction{0, 0, -1};
  float distance = 0;
  // The model stands at x = 100, so the ray meets it at its own origin.
  EXPECT_EQ(engine::CastRay(model, origin, direction, engine::MatrixTranslation(100, 0, 0),
                            distance),
            1);
  EXPECT_FLOAT_EQ(distance, 500.0f);
  // CastRay rewrites origin into model space: 100 - 100 = 0.
  EXPECT_FLOAT_EQ(origin.x, 0.0f);
  // No face has material 9, so the ray hits nothing.
  model.m_collisionMaterial = 9;
  origin = {100, 0, 500};
  EXPECT_EQ(engine::CastRay(model, origin, direction, engine::MatrixTranslation(100, 0, 0),
                            distance),
            -1);
}

TEST(ProjectTest, WorldPointsLandWhereTheFrameDrawsThem) {
  PickScene s;
  float x = 0, y = 0;
  // The world origin lands at the viewport centre, (100, 75).
  ASSERT_TRUE(engine::ProjectToWindow(s.scene, {0, 0, 0}, x, y));
  EXPECT_NEAR(x, 100, 1e-3);
  EXPECT_NEAR(y, 75, 1e-3);
  float ex = 0, ey = 0;
  enginetest::ExpectedWindowPoint(120, -40, 200, 150, ex, ey);
  ASSERT_TRUE(engine::ProjectToWindow(s.scene, {120, -40, 0}, x, y));
  EXPECT_NEAR(x, ex, 1e-2);
  EXPECT_NEAR(y, ey, 1e-2);
  // Behind the camera (it stands at z = +1000).
  EXPECT_FALSE(engine::ProjectToWindow(s.scene, {0, 0, 2000}, x, y));
}

TEST(FocusTest, AimsOnceAtANewlySelectedRow) {
  PickScene s;
  AddModelRow(s.scene, s.rows, QuadModel(0, 0, 0, 50, 0), u"A");
  s.rows[1].m_cells[0].m_motion.m_rotation.y = 40;
  s.scene.m_selectedRow = 1;
  engine::FocusSelection(s.scene, s.rows);
  // The view camera's yaw becomes the negative of the row's 40. Its z stays at the camera row's
  // -1000, and m_gazedRow records row 1.
  EXPECT_EQ(s.scene.m_viewCamera.m_rotation.y, -40.0f);
  EXPECT_EQ(s.scene.m_viewCamera.m_position.z, -1000.0f);
  EXPECT_EQ(s.scene.m_gazedRow, 1);
  // The same row again changes nothing.
  s.scene.m_viewCamera.m_rotation.y = 5;
  engine::FocusSelection(s.scene, s.rows);
  EXPECT_EQ(s.scene.m_viewCamera.m_rotation.y, 5.0f);
  // Gaze off: nothing either.
  s.scene.m_gazedRow = 0;
  s.scene.m_cameraGaze = false;
  // With m_gazedRow reset and gaze off, nothing changes, so the gaze flag alone stops the aim.
  engine::FocusSelection(s.scene, s.rows);
  EXPECT_EQ(s.scene.m_viewCamera.m_rotation.y, 5.0f);
}

TEST(CellEditTest, ScaleNeverReachesZeroAndWalkFollowsHeading) {
  scene::CTimeLine row;
  row.m_cells.push_back(scene::CTimeLineData::Key());
  engine::ScaleCell(row, 0, -10, 0.5f, 0);
  // A change of -10 would take x from 1 below zero, so it is held at 0.001; y goes from 1 to 1.5.
  EXPECT_EQ(row.m_cells[0].m_motion.m_scale.x, 0.001f);
  EXPECT_EQ(row.m_cells[0].m_motion.m_scale.y, 1.5f);
  // There is no cell at index 3; no cell is added.
  engine::ScaleCell(row, 3, 1, 1, 1);  // no cell: nothing
  EXPECT_EQ(row.m_cells.size(), 1u);

  // Heading 90 walks 10 units to x = -10; heading 0 then walks 10 along +z.
  engine::WalkCell(row, 0, 90, 10);
  EXPECT_NEAR(row.m_cells[0].m_motion.m_position.x, -10, 1e-5);
  EXPECT_NEAR(row.m_cells[0].m_motion.m_position.z, 0, 1e-5);
  engine::WalkCell(row, 0, 0, 10);
  EXPECT_NEAR(row.m_cells[0].m_motion.m_position.z, 10, 1e-5);
}

// The drag table: which handle changes which value, on which enabled axes.
TEST(DragTest, HandlesChangeExactlyTheEnabledAxes) {
  struct Case {
    int axis;
    std::array<bool, 3> enabled;
    float dx, dy;
    scene::CMotion expected;  // from the identity cell
  };
  auto motion = [](scene::Float3 p, scene::Float3 r, scene::Float3 s) {
    scene::CMotion m;
    m.m_position = p;
    m.m_rotation = r;
    m.m_scale = s;
    return m;
  };
  // From the table: move handles 0–2 shift by 2d = 20. Handle 3 shifts x by 2dx and y by -2dy.
  // Rotate handles 4–6 turn by d / 4 = 2.5 with the signs shown. Scale handles add 0.01d = 0.1. A
  // disabled axis stays at its identity value.
  const scene::Float3 zero{}, one{1, 1, 1};
  // dx = 6, dy = -4: d = dx - dy = 10.
  const Case cases[] = {
      {0, {true, true, true}, 6, -4, motion({20, 0, 0}, zero, one)},
      {0, {false, true, true}, 6, -4, motion(zero, zero, one)},
      {1, {true, true, true}, 6, -4, motion({0, 20, 0}, zero, one)},
      {2, {true, true, true}, 6, -4, motion({0, 0, 20}, zero, one)},
      {3, {true, true, true}, 6, -4, motion({12, 8, 0}, zero, one)},
      {3, {false, true, true}, 6, -4, motion({0, 8, 0}, zero, one)},
      {4, {true, true, true}, 6, -4, motion(zero, {-2.5f, 0, 0}, one)},
      {5, {true, true, true}, 6, -4, motion(zero, {0, 2.5f, 0}, one)},
      {6, {true, true, true}, 6, -4, motion(zero, {0, 0, -2.5f}, one)},
      {7, {true, true, true}, 6, -4, motion(zero, {-0.1f, 1.5f, 0}, one)},
      {7, {true, false, true}, 6, -4, motion(zero, {-0.1f, 0, 0}, one)},
      {8, {true, true, true}, 6, -4, motion(zero, zero, {1.1f, 1, 1})},
      {9, {true, true, true}, 6, -4, motion(zero, zero, {1, 1.1f, 1})},
      {10, {true, true, false}, 6, -4, motion(zero, zero, one)},
      {11, {true, false, true}, 6, -4, motion(zero, zero, {1.1f, 1, 1.1f})},
      {-1, {true, true, true}, 6, -4, motion(zero, zero, one)},
  };
  // A fresh scene for each case, so every drag starts from the identity cell.
  for (const Case& c : cases) {
    PickScene s;
    AddModelRow(s.scene, s.rows, QuadModel(0, 0, 0, 50, 0), u"A");
    s.scene.m_selectedRow = 1;
    s.scene.m_dragAxis = c.axis;
    s.scene.m_axisEnabled = c.enabled;
    // DragSelection returns true even for handle -1 and for disabled axes, where nothing changes.
    ASSERT_TRUE(engine::DragSelection(s.scene, s.rows, c.dx, c.dy));
    const auto& m = s.rows[1].m_cells[0].m_motion;
    const auto& e = c.expected;
    // Compares position, rotation and scale component by component.
    for (auto [a, b] : {std::pair{m.m_position, e.m_position}, {m.m_rotation, e.m_rotation},
                        {m.m_scale, e.m_scale}}) {
      EXPECT_NEAR(a.x, b.x, 1e-5) << "handle " << c.axis;
      EXPECT_NEAR(a.y, b.y, 1e-5) << "handle " << c.axis;
      EXPECT_NEAR(a.z, b.z, 1e-5) << "handle " << c.axis;
    }
  }
}

TEST(DragTest, OnlyUnlockedKeyCellsAreDragged) {
  PickScene s;
  AddModelRow(s.scene, s.rows, QuadModel(0, 0, 0, 50, 0), u"A");
  s.scene.m_selectedRow = 1;
  s.scene.m_dragAxis = 0;
  s.scene.m_axisEnabled = {true, true, true};
  s.rows[1].m_lock = true;
  // A locked row is not dragged.
  EXPECT_FALSE(engine::DragSelection(s.scene, s.rows, 5, 0));
  s.rows[1].m_lock = false;
  s.rows[1].m_cells[0].m_kind = scene::kEmptyCell;
  // Neither is a cell of kind kEmptyCell.
  EXPECT_FALSE(engine::DragSelection(s.scene, s.rows, 5, 0));
  s.scene.m_frame = 4;
  // Nor a frame with no cell; the position stays 0 through all three attempts.
  EXPECT_FALSE(engine::DragSelection(s.scene, s.rows, 5, 0));
  EXPECT_EQ(s.rows[1].m_cells[0].m_motion.m_position.x, 0.0f);
}

TEST(HandleTest, PickHandleNamesTheMaterialOfTheHitFace) {
  PickScene s;
  AddModelRow(s.scene, s.rows, QuadModel(0, 0, 0, 50, 0), u"A", {0, 0, 0});
  s.scene.m_selectedRow = 1;
  // With a camera scale of 1.25, GetHandleScale gives 1.25 / 1.25 = 1.
  s.scene.m_viewCamera.m_scale = {1.25f, 1.25f, 1.25f};  // handle scale 1: model size on screen
  // A rotate manipulator whose right half is handle 5 (rotate y), left half handle 4.
  scene::CModel rotate = QuadModel(25, 0, 0, 25, 5);
  scene::CModel left = QuadModel(-25, 0, 0, 25, 4);
  // The left half's vertices follow the right half's four, so its face indices are shifted by 4
  // below.
  rotate.m_vertices.insert(rotate.m_vertices.end(), left.m_vertices.begin(), left.m_vertices.end());
  auto face = left.m_faces[0];
  for (auto& i : face.m_indices) i += 4;
  rotate.m_faces.push_back(face);
  s.scene.m_rotateModel = rotate;
  // In mode 1 the pick is tested against m_rotateModel; the face hit gives its material as
  // m_dragAxis.
  s.scene.m_transformMode = 1;
  ASSERT_TRUE(engine::PickHandle(s.scene, s.rows, 110, 75));
  EXPECT_EQ(s.scene.m_dragAxis, 5);
  ASSERT_TRUE(engine::PickHandle(s.scene, s.rows, 90, 75));
  EXPECT_EQ(s.scene.m_dragAxis, 4);
  EXPECT_FALSE(engine::PickHandle(s.scene, s.rows, 5, 5));
  // A miss returns false and sets m_dragAxis to -1.
  EXPECT_EQ(s.scene.m_dragAxis, -1);
  s.scene.m_transformMode = 3;
  // In mode 3 the same point that hit handle 5 in mode 1 picks nothing.
  EXPECT_FALSE(engine::PickHandle(s.scene, s.rows, 110, 75));
}

}  // namespace
