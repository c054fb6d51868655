#pragma once

// The window's free-space wipe: one thread for one wipe. The window reads the
// progress and the log lines from its timer, and takes the result when the
// thread notifies its end. Nothing waits on the window; a window that goes
// away during a wipe stops it and waits for the fill to be removed.
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "erase/freespace/FreeSpaceWipe.h"
#include "util/WorkerThread.h"

namespace vanix {

class FreeSpaceWipeThread {
public:
  // `notify` is called once the result can be taken.
  explicit FreeSpaceWipeThread(WorkerNotify notify);
  // Stops a wipe under way and waits until its fill is gone.
  ~FreeSpaceWipeThread() = default;
  FreeSpaceWipeThread(const FreeSpaceWipeThread &) = delete;
  FreeSpaceWipeThread &operator=(const FreeSpaceWipeThread &) = delete;

  // Starts the wipe; false when no thread can be made.
  bool Start(FreeSpaceRequest request);
  void Stop() { worker_.RequestStop(); }
  // Stops the wipe and returns once its thread has ended (its result can
  // then be taken).
  void WaitForEnd() { worker_.Join(); }
  bool StopAsked() const { return worker_.StopRequested(); }

  FreeSpaceProgress Progress() const;
  // The lines for the log since the last call.
  std::vector<std::wstring> TakeLogLines();
  // The result, once the end has been posted; empty before.
  std::optional<FreeSpaceResult> TakeResult();

  // For tests: called on the wipe's thread with each progress, before Start.
  std::function<void(const FreeSpaceProgress &)> OnProgress;

private:
  void Wipe(const FreeSpaceRequest &request, std::stop_token stop);

  mutable std::mutex lock_;
  FreeSpaceProgress progress_;
  std::vector<std::wstring> logLines_;
  std::optional<FreeSpaceResult> result_;
  WorkerThread worker_; // last: stopped and joined before the rest goes
};

} // namespace vanix
