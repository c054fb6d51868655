#pragma once

// The base every worker thread of the program is built on: one std::jthread,
// its stop token, and a notify callback that tells the owner something waits
// for it. The window turns a notify into a posted message
// (wingui/PostedNotify.h), the console program into a wake-up of its wait
// (NotifyWait below): no worker needs a window to report.
//
// Declare a WorkerThread as the last member of its owner, so that it is
// stopped and joined before anything the thread uses is destroyed.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace vanix {

// Called on a worker's thread whenever it has something for its owner. It
// must not block, and it may be called after the owner has taken everything.
using WorkerNotify = std::function<void()>;

class WorkerThread {
public:
  explicit WorkerThread(WorkerNotify notify = {}) : notify_(std::move(notify)) {}
  // Asks the work to stop and waits for it.
  ~WorkerThread() { Join(); }
  WorkerThread(const WorkerThread &) = delete;
  WorkerThread &operator=(const WorkerThread &) = delete;

  // Runs `work` on a thread of its own; false when no thread can be made or
  // one runs already. `work` must not throw: it is a thread's entry.
  bool Start(std::function<void(std::stop_token)> work);
  bool Started() const { return thread_.joinable(); }
  // The stop token is seen by the work; a condition_variable_any waiting with
  // it wakes at once.
  void RequestStop() { thread_.request_stop(); }
  bool StopRequested() const { return thread_.get_stop_token().stop_requested(); }
  // Stops the work and waits until the thread has ended.
  void Join();
  // Tells the owner; for the work to call.
  void Notify() const {
    if (notify_)
      notify_();
  }

private:
  WorkerNotify notify_;
  std::jthread thread_;
};

// A console loop's side of a notify: the workers' notifies wake Wait, which
// otherwise returns after its bound (so that a stop can be seen).
class NotifyWait {
public:
  WorkerNotify Notifier();
  // True when woken by a notify since the last Wait, false when the bound passed.
  bool Wait(std::chrono::milliseconds bound);

private:
  std::mutex lock_;
  std::condition_variable woken_;
  bool notified_ = false;
};

} // namespace vanix
