#include "erase/run/U_VanyxThd.h"

#include <utility>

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
    finished_.reset();
    bytesWritten_.store(0, std::memory_order_relaxed);
    streamBytes_.store(0, std::memory_order_relaxed);
    pending_ = std::move(job);
  }
  worker_.Wake();
  return true;
}

std::optional<TVanyxThd::Finished> TVanyxThd::TakeFinished() {
  std::lock_guard<std::mutex> guard(lock_);
  return std::exchange(finished_, std::nullopt);
}

EraseReport TVanyxThd::Erase(const std::wstring &path) {
  TAmnesia engine;
  engine.MoveToRandomName = true;
  engine.Reach = volumes_.Calls();
  engine.Witness = Witness;
  engine.OnWritten = [this](std::uint64_t bytes) {
    bytesWritten_.fetch_add(bytes, std::memory_order_relaxed);
  };
  engine.OnStreamsListed = [this](std::uint64_t bytes) {
    streamBytes_.store(bytes, std::memory_order_relaxed);
  };
  if (OnStep)
    engine.OnStep = [this](EraseStep step, const std::wstring &) { OnStep(step); };
  if (Holders)
    engine.Holders = Holders;
  return engine.Erase(path, Method, true);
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
    }
    Finished result{job, {}};
    try {
      result.Report = Erase(job.FilePath);
    } catch (...) {
      // Out of memory inside the engine: the job counts as failed, the run
      // goes on.
      result.Report = EraseReport{};
      result.Report.Reason = "the erase could not run";
    }
    {
      std::lock_guard<std::mutex> guard(lock_);
      finished_ = std::move(result);
      running_ = false;
    }
    worker_.Notify();
  }
}

} // namespace vanix
