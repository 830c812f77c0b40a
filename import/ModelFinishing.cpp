#include "import/ModelFinishing.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "import/Normals.h"

namespace importer {

void FinishModelsOnAllCores(std::vector<scene::CModel>& models,
                            const std::function<void()>& alongside,
                            const std::function<void(scene::CModel&)>& afterNormals) {
  std::mutex lock;
  std::condition_variable changed;
  std::size_t next = 0;                      // the first model no thread has taken
  std::vector<char> done(models.size(), 0);  // normals finished
  bool stop = false;                         // some thread failed: take no more models
  std::exception_ptr error;

  // Takes the next model, or returns false when none is left or work has stopped.
  const auto take = [&](std::unique_lock<std::mutex>& guard, std::size_t& index) {
    if (stop || next >= models.size()) return false;
    index = next++;
    guard.unlock();
    try {
      ComputeNormals(models[index]);
    } catch (...) {
      guard.lock();
      if (!error) error = std::current_exception();
      stop = true;
      changed.notify_all();
      return false;
    }
    guard.lock();
    done[index] = 1;
    changed.notify_all();
    return true;
  };
  const auto work = [&] {
    std::unique_lock guard(lock);
    std::size_t index = 0;
    while (take(guard, index)) {
    }
  };

  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t helpers =
      models.size() > 1 ? std::min<std::size_t>(cores - 1, models.size() - 1) : 0;
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  try {
    for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: those started and this one do the work.
  }
  const auto finish = [&] {
    {
      const std::lock_guard guard(lock);
      stop = true;
    }
    changed.notify_all();
    for (auto& thread : threads) thread.join();
  };

  try {
    if (alongside) alongside();
    for (std::size_t i = 0; i < models.size(); ++i) {
      {
        std::unique_lock guard(lock);
        std::size_t index = 0;
        // Help with models not yet taken while this one is still being worked on.
        while (!done[i] && !stop) {
          if (!take(guard, index)) changed.wait(guard, [&] { return done[i] || stop; });
        }
        if (!done[i]) break;  // a worker failed
      }
      if (afterNormals) afterNormals(models[i]);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  if (error) std::rethrow_exception(error);
}

}  // namespace importer
