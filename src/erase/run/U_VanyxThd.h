#pragma once

// The erase worker: one thread for a whole run, erasing one file at a time.
// Its owner hands it a job and queues the ones after it; the thread erases
// each file with the engine, keeps the reports and notifies now and then;
// the owner takes the reports (with their jobs' serials) in order. Nothing
// waits on the owner, so an
// owner that is going away only waits for the file being erased to finish (a
// file is never left half erased).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "erase/engine/HolderQuery.h"
#include "erase/engine/U_Amnesia.h"
#include "erase/run/EngineSetUp.h"
#include "erase/run/EraseQueue.h"
#include "util/WorkerThread.h"

namespace vanix {

class TVanyxThd {
public:
  struct Job {
    std::wstring FilePath; // absolute
    RowId Row = 0;         // the row's stable identity (see TEraseQueue)
    std::uint64_t Serial = 0;
    // A Recycle Bin item's "$I" file, erased after the file and only then:
    // the item is erased only when both are. Empty for any other row.
    std::wstring Companion = {};
  };
  struct Finished {
    Job Done;
    EraseReport Report;
  };

  // `notify` is called when a job has ended and can be taken.
  explicit TVanyxThd(WorkerNotify notify);
  // Lets the running job finish, then ends the thread.
  ~TVanyxThd() = default;
  TVanyxThd(const TVanyxThd &) = delete;
  TVanyxThd &operator=(const TVanyxThd &) = delete;

  // Starts the thread; false when it cannot be created.
  bool Start();
  // Hands over one job; false while another one is running or not taken.
  bool Dispatch(Job job);
  // A job for after the running one and those queued before it, taken by
  // the thread the moment the one before ends, so that no file waits for its
  // owner's thread; false when none runs.
  bool Queue(Job job);
  // Takes back the queued jobs the thread has not taken; answers how many.
  std::size_t Recall();
  // The ended jobs, the oldest first, once their end has been notified; empty
  // when none waits. Done.Serial tells the owner which job it was.
  std::optional<Finished> TakeFinished();
  // The serial of the job that BytesWritten counts for.
  std::uint64_t CountingSerial() const { return countingSerial_.load(std::memory_order_relaxed); }
  // What the running job has written so far, all passes counted.
  std::uint64_t BytesWritten() const { return bytesWritten_.load(std::memory_order_relaxed); }
  // The listed bytes of the running job's named streams, once the engine has
  // found them (before their passes).
  std::uint64_t StreamBytesListed() const { return streamBytes_.load(std::memory_order_relaxed); }

  // The engine's set-up for every job; set before Start.
  EraseSettings Settings;

private:
  EraseReport Erase(const Job &job);
  VolumeFactsCache volumes_; // the run's, on the worker thread alone
  void Loop(std::stop_token stop);

  std::mutex lock_;
  std::optional<Job> pending_;
  std::deque<Job> queued_;        // the next ones, each once the one before ends
  std::deque<Finished> finished_; // ended, not taken yet, the oldest first
  bool running_ = false;          // a job is pending or being erased
  std::atomic<std::uint64_t> bytesWritten_{0};
  std::atomic<std::uint64_t> streamBytes_{0};
  std::atomic<std::uint64_t> countingSerial_{0};
  // The owner is told of ended jobs at most every kNotifyEvery while the
  // thread goes on to queued ones (its thread wakes once for many small
  // files), at once when none is queued; on the worker thread alone.
  void NotifyOwner(bool now);
  std::chrono::steady_clock::time_point lastNotify_{};
  bool notifyOwed_ = false;
  WorkerThread worker_; // last: stopped and joined before the rest goes
};

} // namespace vanix
