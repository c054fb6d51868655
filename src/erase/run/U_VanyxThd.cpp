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

namespace {

// How often the owner hears of ended jobs while queued ones follow: often
// enough for its rows and progress, rarely enough that its thread's wake-ups
// cost the worker nothing (under Wine the system serialises both).
constexpr std::chrono::milliseconds kNotifyEvery{40};

} // namespace

bool TVanyxThd::Queue(Job job) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!running_ || worker_.StopRequested())
    return false;
  queued_.push_back(std::move(job));
  return true;
}

std::size_t TVanyxThd::Recall() {
  std::lock_guard<std::mutex> guard(lock_);
  const std::size_t recalled = queued_.size();
  queued_.clear();
  return recalled;
}

void TVanyxThd::NotifyOwner(bool now) {
  const auto time = std::chrono::steady_clock::now();
  if (!now && time - lastNotify_ < kNotifyEvery) {
    notifyOwed_ = true;
    return;
  }
  notifyOwed_ = false;
  lastNotify_ = time;
  worker_.Notify();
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
    if (notifyOwed_)
      NotifyOwner(false); // an end held back is told once its time has come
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
      if (!queued_.empty() && !stop.stop_requested()) {
        pending_ = std::move(queued_.front());
        queued_.pop_front();
      }
      if (stop.stop_requested())
        queued_.clear();
      running_ = pending_.has_value();
    }
    NotifyOwner(!running_);
  }
}

} // namespace vanix
