#include "erase/run/U_VanyxThd.h"

#include <system_error>
#include <utility>

#include "shell/WidePath.h"

namespace vanix {

TVanyxThd::TVanyxThd(WorkerNotify notify) : notify_(std::move(notify)) {}

TVanyxThd::~TVanyxThd() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    quit_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable())
    thread_.join();
}

bool TVanyxThd::Start() {
  if (thread_.joinable())
    return false;
  try {
    thread_ = std::thread([this] { Loop(); });
  } catch (const std::system_error &) {
    return false;
  }
  return true;
}

bool TVanyxThd::Dispatch(Job job) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (running_ || quit_ || !thread_.joinable())
      return false;
    running_ = true;
    finished_.reset();
    bytesWritten_.store(0, std::memory_order_relaxed);
    streamBytes_.store(0, std::memory_order_relaxed);
    pending_ = std::move(job);
  }
  wake_.notify_all();
  return true;
}

std::optional<TVanyxThd::Finished> TVanyxThd::TakeFinished() {
  std::lock_guard<std::mutex> guard(lock_);
  return std::exchange(finished_, std::nullopt);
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

void TVanyxThd::Loop() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> guard(lock_);
      // A job handed over is always erased, even when the end was asked for
      // meanwhile: the window counts it as running.
      wake_.wait(guard, [this] { return pending_.has_value() || quit_; });
      if (!pending_)
        return;
      job = std::move(*pending_);
      pending_.reset();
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
      finished_ = std::move(result);
      running_ = false;
    }
    if (notify_)
      notify_();
  }
}

} // namespace vanix
