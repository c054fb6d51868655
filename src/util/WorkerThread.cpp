#include "util/WorkerThread.h"

#include <system_error>

namespace vanix {

bool WorkerThread::Start(std::function<void(std::stop_token)> work) {
  if (thread_.joinable())
    return false;
  try {
    thread_ = std::jthread(std::move(work));
  } catch (const std::system_error &) {
    return false; // no thread could be made: the caller says so
  }
  return true;
}

void WorkerThread::RequestStop() {
  thread_.request_stop();
  if (guard_ != nullptr) {
    // Taken once: a work between its check of the stop and its wait holds
    // the guard, so the wake-up below cannot fall in between.
    const std::lock_guard<std::mutex> hold(*guard_);
  }
  wake_.notify_all();
}

void WorkerThread::Join() {
  if (!thread_.joinable())
    return;
  RequestStop();
  thread_.join();
}

WorkerNotify NotifyWait::Notifier() {
  return [this] {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      notified_ = true;
    }
    woken_.notify_all();
  };
}

bool NotifyWait::Wait(std::chrono::milliseconds bound) {
  std::unique_lock<std::mutex> hold(lock_);
  const bool notified = woken_.wait_for(hold, bound, [this] { return notified_; });
  notified_ = false;
  return notified;
}

} // namespace vanix
