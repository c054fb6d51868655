#include "erase/freespace/FreeSpaceWipeThread.h"

#include <exception>
#include <utility>

namespace vanix {

FreeSpaceWipeThread::FreeSpaceWipeThread(HWND notifyWindow, UINT endMessage)
    : notifyWindow_(notifyWindow), endMessage_(endMessage) {}

FreeSpaceWipeThread::~FreeSpaceWipeThread() {
  stop_ = true;
  if (thread_.joinable())
    thread_.join();
}

void FreeSpaceWipeThread::WaitForEnd() {
  if (thread_.joinable())
    thread_.join();
}

bool FreeSpaceWipeThread::Start(FreeSpaceRequest request) {
  try {
    thread_ = std::thread([this, request = std::move(request)] { Wipe(request); });
    return true;
  } catch (const std::exception &) {
    return false;
  }
}

void FreeSpaceWipeThread::Wipe(const FreeSpaceRequest &request) {
  FreeSpaceResult result;
  try {
    FreeSpaceWipe wipe;
    wipe.OnProgress = [this](const FreeSpaceProgress &progress) {
      {
        std::lock_guard guard(lock_);
        progress_ = progress;
      }
      if (OnProgress)
        OnProgress(progress);
    };
    wipe.OnLog = [this](const std::wstring &line) {
      std::lock_guard guard(lock_);
      logLines_.push_back(line);
    };
    result = wipe.Run(request, stop_);
  } catch (const std::exception &error) {
    // No exception leaves the thread. A fill the wipe could not remove on
    // the way out is found by its marker at the next start.
    result = FreeSpaceResult{};
    result.Drive = request.Drive;
    result.Reason = std::string("the wipe failed (") + error.what() +
                    "): a fill left behind is removed at the next start";
  }
  {
    std::lock_guard guard(lock_);
    result_ = std::move(result);
  }
  ::PostMessageW(notifyWindow_, endMessage_, 0, 0);
}

FreeSpaceProgress FreeSpaceWipeThread::Progress() const {
  std::lock_guard guard(lock_);
  return progress_;
}

std::vector<std::wstring> FreeSpaceWipeThread::TakeLogLines() {
  std::lock_guard guard(lock_);
  return std::exchange(logLines_, {});
}

std::optional<FreeSpaceResult> FreeSpaceWipeThread::TakeResult() {
  std::lock_guard guard(lock_);
  return std::exchange(result_, std::nullopt);
}

} // namespace vanix
