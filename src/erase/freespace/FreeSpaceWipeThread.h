#pragma once

// The window's free-space wipe: one thread for one wipe. The window reads the
// progress and the log lines from its timer, and takes the result when the
// thread posts its end. Nothing waits on the window; a window that goes away
// during a wipe stops it and waits for the fill to be removed.
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "erase/freespace/FreeSpaceWipe.h"

namespace vanix {

class FreeSpaceWipeThread {
public:
  // `endMessage` is posted to `notifyWindow` once the result can be taken.
  FreeSpaceWipeThread(HWND notifyWindow, UINT endMessage);
  // Stops a wipe under way and waits until its fill is gone.
  ~FreeSpaceWipeThread();
  FreeSpaceWipeThread(const FreeSpaceWipeThread &) = delete;
  FreeSpaceWipeThread &operator=(const FreeSpaceWipeThread &) = delete;

  // Starts the wipe; false when no thread can be made.
  bool Start(FreeSpaceRequest request);
  void Stop() { stop_ = true; }
  // Returns once the wipe's thread has ended (its result can then be taken).
  void WaitForEnd();
  bool StopAsked() const { return stop_; }

  FreeSpaceProgress Progress() const;
  // The lines for the log since the last call.
  std::vector<std::wstring> TakeLogLines();
  // The result, once the end has been posted; empty before.
  std::optional<FreeSpaceResult> TakeResult();

  // For tests: called on the wipe's thread with each progress, before Start.
  std::function<void(const FreeSpaceProgress &)> OnProgress;

private:
  void Wipe(const FreeSpaceRequest &request);

  HWND notifyWindow_;
  UINT endMessage_;
  std::atomic<bool> stop_{false};
  mutable std::mutex lock_;
  FreeSpaceProgress progress_;
  std::vector<std::wstring> logLines_;
  std::optional<FreeSpaceResult> result_;
  std::thread thread_;
};

} // namespace vanix
