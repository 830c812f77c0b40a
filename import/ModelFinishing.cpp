/*
 * Worker threads prepare the models while the calling thread runs Finish. Ready raises the shared
 * ready_ mark under lock_. Workers and Finish both claim the next index through Take, which bumps
 * next_, prepares the model outside the lock and sets done_, waking waiters on changed_. The first
 * exception sets stop_ and is rethrown from Finish after all threads are joined.
 */
#include "import/ModelFinishing.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "import/Normals.h"

namespace importer {

ModelFinisher::ModelFinisher(std::vector<scene::CModel>& models, Prepare prepare)
    : models_(models), prepare_(std::move(prepare)) {
  if (!prepare_) prepare_ = ComputeNormals;
  // hardware_concurrency may report 0, so the max keeps at least one core: 8 cores give 7 workers,
  // and 1 core gives none, leaving Finish all the work.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  threads_.reserve(cores - 1);
  try {
    for (unsigned t = 1; t < cores; ++t) threads_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // No more threads to be had: those started and the calling thread do the work.
  }
}

ModelFinisher::~ModelFinisher() { Stop(); }

void ModelFinisher::Stop() noexcept {
  {
    const std::lock_guard guard(lock_);
    stop_ = true;
  }
  changed_.notify_all();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void ModelFinisher::Ready(std::size_t count) {
  {
    const std::lock_guard guard(lock_);
    if (done_.size() != models_.size()) done_.assign(models_.size(), 0);
    // ready_ only grows, capped at the model count.
    ready_ = std::max(ready_, std::min(count, models_.size()));
  }
  changed_.notify_all();
}

bool ModelFinisher::Take(std::unique_lock<std::mutex>& guard) {
  if (stop_ || next_ >= ready_) return false;
  const std::size_t index = next_++;
  // The lock is dropped while preparing so that other threads can claim models in the meantime.
  guard.unlock();
  try {
    prepare_(models_[index]);
  } catch (...) {
    guard.lock();
    if (!error_) error_ = std::current_exception();
    stop_ = true;
    changed_.notify_all();
    return false;
  }
  guard.lock();
  done_[index] = 1;
  changed_.notify_all();
  return true;
}

void ModelFinisher::Work() {
  std::unique_lock guard(lock_);
  while (!stop_) {
    if (!Take(guard)) changed_.wait(guard, [this] { return stop_ || next_ < ready_; });
  }
}

void ModelFinisher::Finish(const std::function<void()>& alongside,
                           const std::function<void(scene::CModel&)>& afterPrepared) {
  Ready(models_.size());
  try {
    if (alongside) alongside();
    for (std::size_t i = 0; i < models_.size(); ++i) {
      {
        std::unique_lock guard(lock_);
        // Help with models not yet taken while this one is still being worked on.
        while (!done_[i] && !stop_) {
          if (!Take(guard)) changed_.wait(guard, [&] { return done_[i] || stop_; });
        }
        // This is reached only once stop_ is set, as after a failed prepare; models from here on
        // get no afterPrepared.
        if (!done_[i]) break;  // a worker failed
      }
      if (afterPrepared) afterPrepared(models_[i]);
    }
  } catch (...) {
    Stop();
    throw;
  }
  Stop();
  if (error_) std::rethrow_exception(error_);
}

}  // namespace importer
