// Normals on every core: the same models as a plain loop gives, the calling thread's work in
// model order, and failures brought back to the caller.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "import/ModelFinishing.h"
#include "import/Normals.h"

namespace importer {
namespace {

// A wavy grid of n x n quads as triangles, different for every seed.
scene::CModel Grid(int n, int seed) {
  scene::CModel model;
  model.m_facet = 40.0f + static_cast<float>(seed % 5) * 10.0f;
  for (int y = 0; y <= n; ++y) {
    for (int x = 0; x <= n; ++x) {
      const auto z = static_cast<float>((x * 7 + y * 3 + seed) % 5);
      model.m_vertices.push_back({x * 1.0f, y * 1.0f, z});
    }
  }
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const int a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      scene::CFace first, second;
      first.m_indices = {a, b, d};
      second.m_indices = {a, d, c};
      model.m_faces.push_back(first);
      model.m_faces.push_back(second);
    }
  }
  return model;
}

std::vector<scene::CModel> Models() {
  std::vector<scene::CModel> models;
  models.push_back(scene::CModel{});  // the camera row's empty model
  for (int i = 0; i < 23; ++i) models.push_back(Grid(3 + i % 7, i));
  return models;
}

TEST(ModelFinisher, FinishGivesWhatAPlainLoopGivesInModelOrder) {
  std::vector<scene::CModel> expected = Models();
  for (auto& model : expected) ComputeNormals(model);

  std::vector<scene::CModel> models = Models();
  const std::thread::id caller = std::this_thread::get_id();
  bool alongsideFirst = false;
  std::vector<std::size_t> order;
  ModelFinisher(models).Finish(
      [&] { alongsideFirst = order.empty() && std::this_thread::get_id() == caller; },
      [&](scene::CModel& model) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        // The normals of this model are complete by the time it is handed over.
        const std::size_t index = static_cast<std::size_t>(&model - models.data());
        EXPECT_EQ(model.m_faces, expected[index].m_faces);
        order.push_back(index);
      });
  EXPECT_TRUE(alongsideFirst);
  ASSERT_EQ(order.size(), models.size());
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
  for (std::size_t i = 0; i < models.size(); ++i) {
    EXPECT_EQ(models[i].m_faces, expected[i].m_faces) << "model " << i;
    EXPECT_EQ(models[i].m_vertexFaces, expected[i].m_vertexFaces) << "model " << i;
  }
}

// Models arriving one by one, as a package read hands them over: the workers start on each as
// soon as it is ready and never touch one before, and the result is still the plain loop's.
TEST(ModelFinisher, ModelsReadyOneByOneGiveWhatAPlainLoopGives) {
  std::vector<scene::CModel> expected = Models();
  for (auto& model : expected) ComputeNormals(model);
  const std::vector<scene::CModel> source = Models();

  std::vector<scene::CModel> models;
  ModelFinisher finisher(models);
  models.resize(source.size());
  for (std::size_t i = 0; i < source.size(); ++i) {
    // A worker that took this model early would race with the copy (and the sanitizers would
    // say so) or would see an empty model and leave this one without normals.
    models[i] = source[i];
    finisher.Ready(i + 1);
  }
  std::vector<std::size_t> order;
  finisher.Finish({}, [&](scene::CModel& model) {
    order.push_back(static_cast<std::size_t>(&model - models.data()));
  });
  ASSERT_EQ(order.size(), models.size());
  for (std::size_t i = 0; i < models.size(); ++i) {
    EXPECT_EQ(order[i], i);
    EXPECT_EQ(models[i].m_faces, expected[i].m_faces) << "model " << i;
    EXPECT_EQ(models[i].m_vertexFaces, expected[i].m_vertexFaces) << "model " << i;
  }
}

// A read that fails half-way: stopping waits for the workers and leaves the models not yet
// ready untouched, so that the caller may free them at once.
TEST(ModelFinisher, StoppingLeavesTheModelsNotReady) {
  std::vector<scene::CModel> models = Models();
  const std::size_t ready = models.size() / 2;
  {
    ModelFinisher finisher(models);
    finisher.Ready(ready);
    finisher.Stop();
    for (std::size_t i = ready; i < models.size(); ++i) {
      EXPECT_TRUE(models[i].m_vertexFaces.empty()) << "model " << i;
    }
    models.clear();
  }
  EXPECT_TRUE(models.empty());
}

TEST(ModelFinisher, FailuresReachTheCallerAfterTheWorkersStop) {
  std::vector<scene::CModel> models = Models();
  EXPECT_THROW(ModelFinisher(models).Finish(
                   [] {},
                   [](scene::CModel& model) {
                     if (!model.m_faces.empty()) throw std::runtime_error("device lost");
                   }),
               std::runtime_error);
  EXPECT_THROW(ModelFinisher(models).Finish([] { throw std::runtime_error("no texture"); }, {}),
               std::runtime_error);
  // Nothing to finish: the calling thread's work still runs.
  std::vector<scene::CModel> none;
  bool ran = false;
  ModelFinisher(none).Finish([&] { ran = true; }, {});
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace importer
