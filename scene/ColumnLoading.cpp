#include "scene/ColumnLoading.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "scene/PixelColumns.h"

namespace scene {

namespace {

// Image rows converted as one piece of work: bands of rows never share a destination cache
// line with another band, so the two threads write apart.
constexpr std::size_t kBandRows = 256;

// One step of columns waiting in a staging buffer to be converted. Bands are claimed through
// next; done counts the converted ones.
struct Step {
  const std::uint8_t* columns = nullptr;
  std::size_t x0 = 0, x1 = 0;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
};

// Two steps in flight: the one being converted and the one being read. The reading thread
// publishes a step, helps convert the one before, and reuses a staging buffer only once both
// threads are through with the step that held it.
class StepConverter {
 public:
  StepConverter(std::uint8_t* rows, std::size_t width, std::size_t height, std::size_t channels)
      : rows_(rows), width_(width), height_(height), channels_(channels),
        bands_((height + kBandRows - 1) / kBandRows), worker_([this] { Work(); }) {}

  ~StepConverter() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }

  StepConverter(const StepConverter&) = delete;
  StepConverter& operator=(const StepConverter&) = delete;

  // Makes step index (counted from 0, published in order) convertible.
  void Publish(std::size_t index, const std::uint8_t* columns, std::size_t x0, std::size_t x1) {
    Step& step = steps_[index % 2];
    step.columns = columns;
    step.x0 = x0;
    step.x1 = x1;
    step.next.store(0, std::memory_order_relaxed);
    step.done.store(0, std::memory_order_relaxed);
    {
      std::lock_guard lock(mutex_);
      published_ = index + 1;
    }
    changed_.notify_all();
  }

  // The reading thread converts bands of step index until none is left unclaimed.
  void Help(std::size_t index) { Convert(steps_[index % 2]); }

  // Waits until every band of step index is converted and the helper thread has left it.
  void Finish(std::size_t index) {
    const Step& step = steps_[index % 2];
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
      return step.done.load(std::memory_order_acquire) == bands_ && workerPassed_ > index;
    });
  }

 private:
  void Convert(Step& step) {
    for (;;) {
      const std::size_t band = step.next.fetch_add(1, std::memory_order_relaxed);
      if (band >= bands_) return;
      const std::size_t y0 = band * kBandRows;
      const std::size_t y1 = std::min(height_, y0 + kBandRows);
      ColumnsToRows(step.columns, rows_, width_, height_, channels_, step.x0, step.x1, y0, y1);
      if (step.done.fetch_add(1, std::memory_order_acq_rel) + 1 == bands_) {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
      }
    }
  }

  void Work() {
    for (std::size_t index = 0;; ++index) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || published_ > index; });
        if (published_ <= index) return;
      }
      Convert(steps_[index % 2]);
      {
        std::lock_guard lock(mutex_);
        workerPassed_ = index + 1;
      }
      changed_.notify_all();
    }
  }

  std::uint8_t* rows_;
  std::size_t width_, height_, channels_, bands_;
  Step steps_[2];
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t published_ = 0;     // steps made convertible
  std::size_t workerPassed_ = 0;  // steps the helper thread is through with
  bool stop_ = false;
  std::thread worker_;  // last: started once everything it reads exists
};

}  // namespace

void LoadColumnsToRows(const ReadBytes& read, std::uint8_t* rows, std::size_t width,
                       std::size_t height, std::size_t channels, std::size_t step) {
  const std::size_t column = height * channels;
  if (width == 0 || column == 0) return;
  step = std::clamp<std::size_t>(step, 1, width);
  std::vector<std::uint8_t> staging[2] = {std::vector<std::uint8_t>(step * column),
                                          std::vector<std::uint8_t>(step * column)};
  StepConverter converter(rows, width, height, channels);
  std::size_t index = 0;
  for (std::size_t x0 = 0; x0 < width; x0 += step, ++index) {
    const std::size_t x1 = std::min(width, x0 + step);
    // The buffer read into now held step index - 2.
    if (index >= 2) converter.Finish(index - 2);
    std::uint8_t* columns = staging[index % 2].data();
    read(columns, (x1 - x0) * column);
    converter.Publish(index, columns, x0, x1);
    if (index >= 1) converter.Help(index - 1);
  }
  converter.Help(index - 1);
  // The helper thread passes the steps in order: through the last, it is through with all.
  converter.Finish(index - 1);
}

}  // namespace scene
