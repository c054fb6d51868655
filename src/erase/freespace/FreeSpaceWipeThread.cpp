#include "erase/freespace/FreeSpaceWipeThread.h"

#include <exception>
#include <utility>

namespace vanix {

FreeSpaceWipeThread::FreeSpaceWipeThread(WorkerNotify notify) : worker_(std::move(notify)) {}

bool FreeSpaceWipeThread::Start(FreeSpaceRequest request) {
  try {
    return worker_.Start(
        [this, request = std::move(request)](std::stop_token stop) { Wipe(request, std::move(stop)); });
  } catch (const std::exception &) {
    return false; // no room for the request's copy: no thread either
  }
}

void FreeSpaceWipeThread::Wipe(const FreeSpaceRequest &request, std::stop_token stop) {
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
    result = wipe.Run(request, std::move(stop));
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
  worker_.Notify();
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
