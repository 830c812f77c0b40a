#pragma once
// Normals of many models on every core, with the device work for each model done in model order
// on the calling thread as soon as its normals are ready.
#include <functional>
#include <vector>

#include "scene/CModel.h"

namespace importer {

// Runs ComputeNormals on every model, spread over worker threads (one per core beyond the
// calling one). The calling thread first runs alongside (device work that must stay on it, such
// as texture uploads), then goes through the models in order: it computes the normals of any
// model no worker has taken yet and, once a model's normals are done, runs afterNormals on it
// (such as BuildDrawLists, whose vertex arrays and device calls thereby stay on the calling
// thread: memory the caller freed before is reused instead of faulted in afresh by workers).
// Each model's normals are computed by one thread and models share nothing, so every result is
// the one a plain loop in model order gives. An exception from any of them is rethrown here once
// every worker has stopped.
void FinishModelsOnAllCores(std::vector<scene::CModel>& models,
                            const std::function<void()>& alongside,
                            const std::function<void(scene::CModel&)>& afterNormals);

}  // namespace importer
