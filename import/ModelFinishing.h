#pragma once
// Normals of many models on every core, with the device work for each model done in model order
// on the calling thread as soon as the model is prepared. The models can still be arriving (read
// from a package one after the other) when the workers start on the first of them.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "scene/CModel.h"

namespace importer {

// Prepares models on worker threads (one per core beyond the calling one) as soon as they are
// marked ready, then finishes them all on the calling thread. Preparing is the work that needs
// no device: by default the normals; a caller may add more, such as making the draw groups'
// vertices. Each model is prepared by one thread and models share nothing, so every result is
// the one a plain loop in model order gives.
class ModelFinisher {
 public:
  // Runs on any thread, on one model at a time.
  using Prepare = std::function<void(scene::CModel&)>;
  // models may still be empty or be resized until the first call of Ready; from then on until
  // Stop or the end of Finish it must stay as it is, and only the models not yet ready may be
  // written by others. prepare defaults to ComputeNormals.
  explicit ModelFinisher(std::vector<scene::CModel>& models, Prepare prepare = {});
  // Stops the workers (see Stop).
  ~ModelFinisher();
  ModelFinisher(const ModelFinisher&) = delete;
  ModelFinisher& operator=(const ModelFinisher&) = delete;

  // The models before count are complete: the workers may take them.
  void Ready(std::size_t count);
  // Marks every model ready. The calling thread first runs alongside (device work that must stay
  // on it, such as texture uploads), then goes through the models in order: it prepares any
  // model no worker has taken yet and, once a model is prepared, runs afterPrepared on it (such
  // as BuildDrawLists, or the upload of vertices made while preparing, whose device calls thereby
  // stay on the calling thread). An exception from any of them is rethrown here once every
  // worker has stopped.
  void Finish(const std::function<void()>& alongside,
              const std::function<void(scene::CModel&)>& afterPrepared);
  // Stops the workers once the models they are on are done, and waits for them; the models may
  // then be freed. Models not yet taken are left as they are.
  void Stop() noexcept;

 private:
  // Takes the next ready model and prepares it; false when none is ready or work has stopped.
  // guard is held on entry and on return.
  bool Take(std::unique_lock<std::mutex>& guard);
  void Work();

  std::vector<scene::CModel>& models_;
  Prepare prepare_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::size_t ready_ = 0;   // models before this one may be taken
  std::size_t next_ = 0;    // the first model no thread has taken
  std::vector<char> done_;  // prepared, sized at the first Ready
  bool stop_ = false;       // finished, or some thread failed: take no more models
  std::exception_ptr error_;
  std::vector<std::thread> threads_;
};

}  // namespace importer
