#include "erase/run/U_VanyxThd.h"

#include <utility>

#include "shell/WidePath.h"

namespace vanix {

TVanyxThd::TVanyxThd(WorkerNotify notify) : worker_(lock_, std::move(notify)) {}

bool TVanyxThd::Start() {
  return worker_.Start([this](std::stop_token stop) { Loop(stop); });
}

bool TVanyxThd::Dispatch(Job job) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (running_ || !worker_.Started() || worker_.StopRequested())
      return false;
    running_ = true;
    pending_ = std::move(job);
  }
  worker_.Wake();
  return true;
}

bool TVanyxThd::Queue(Job job) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!running_ || queued_ || worker_.StopRequested())
    return false;
  queued_ = std::move(job);
  return true;
}

bool TVanyxThd::Recall() {
  std::lock_guard<std::mutex> guard(lock_);
  return std::exchange(queued_, std::nullopt).has_value();
}

std::optional<TVanyxThd::Finished> TVanyxThd::TakeFinished() {
  std::lock_guard<std::mutex> guard(lock_);
  if (finished_.empty())
    return std::nullopt;
  Finished oldest = std::move(finished_.front());
  finished_.pop_front();
  return oldest;
}

EraseReport TVanyxThd::Erase(const Job &job) {
  TAmnesia engine = ProgramEngine(Settings, &volumes_);
  engine.OnWritten = [this](std::uint64_t bytes) {
    bytesWritten_.fetch_add(bytes, std::memory_order_relaxed);
  };
  engine.OnStreamsListed = [this](std::uint64_t bytes) {
    streamBytes_.store(bytes, std::memory_order_relaxed);
  };
  EraseReport report = engine.Erase(job.FilePath, Settings.method, true);
  if (!report.erased || job.Companion.empty())
    return report;
  // A few hundred bytes that name the original: the item is gone only when
  // they are too. A failed item keeps its "$I" file for the next run.
  const EraseReport companion = EraseWithProgramEngine(job.Companion, Settings, &volumes_);
  if (!companion.erased) {
    report.erased = false;
    report.reason = "its Recycle Bin information " + WideToUtf8(job.Companion) + " : " + companion.reason;
  }
  return report;
}

void TVanyxThd::Loop(std::stop_token stop) {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> guard(lock_);
      // A job handed over is always erased, even when the end was asked for
      // meanwhile: the owner counts it as running.
      if (!worker_.WaitUntil(guard, stop, [this] { return pending_.has_value(); }))
        return;
      job = std::move(*pending_);
      pending_.reset();
      bytesWritten_.store(0, std::memory_order_relaxed);
      streamBytes_.store(0, std::memory_order_relaxed);
      countingSerial_.store(job.Serial, std::memory_order_relaxed);
    }
    Finished result{job, {}};
    try {
      result.Report = Erase(job);
    } catch (...) {
      // Out of memory inside the engine: the job counts as failed, the run
      // goes on.
      result.Report = EraseReport{};
      result.Report.reason = "the erase could not run";
    }
    {
      std::lock_guard<std::mutex> guard(lock_);
      finished_.push_back(std::move(result));
      // The queued job starts now, in the same step as the end is kept: an
      // owner that takes this end knows the queued one runs. A thread asked
      // to end drops it untouched.
      if (queued_ && !stop.stop_requested())
        pending_ = std::move(queued_);
      queued_.reset();
      running_ = pending_.has_value();
    }
    worker_.Notify();
  }
}

} // namespace vanix
