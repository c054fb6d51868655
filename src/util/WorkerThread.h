#pragma once

// The base every worker thread of the program is built on: one std::jthread,
// its stop token, and a notify callback that tells the owner something waits
// for it. The window turns a notify into a posted message
// (wingui/PostedNotify.h), the console program into a wake-up of its wait
// (NotifyWait below): no worker needs a window to report.
//
// Declare a WorkerThread as the last member of its owner, so that it is
// stopped and joined before anything the thread uses is destroyed.
//
// Nothing registers a std::stop_callback: a stop wakes a waiting work
// through the base's own condition variable (see WaitUntil).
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
  // For work that never waits for its owner (it only reads its stop token).
  explicit WorkerThread(WorkerNotify notify = {}) : notify_(std::move(notify)) {}
  // For work that waits (WaitUntil): `guard` is the owner's mutex, held
  // whenever the owner changes what the work waits for.
  explicit WorkerThread(std::mutex &guard, WorkerNotify notify = {})
      : notify_(std::move(notify)), guard_(&guard) {}
  // Asks the work to stop and waits for it.
  ~WorkerThread() { Join(); }
  WorkerThread(const WorkerThread &) = delete;
  WorkerThread &operator=(const WorkerThread &) = delete;

  // Runs `work` on a thread of its own; false when no thread can be made or
  // one runs already. `work` must not throw: it is a thread's entry.
  bool Start(std::function<void(std::stop_token)> work);
  bool Started() const { return thread_.joinable(); }
  // The stop token is seen by the work; a WaitUntil wakes at once. Not to be
  // called with the guard held.
  void RequestStop();
  bool StopRequested() const { return thread_.get_stop_token().stop_requested(); }
  // Stops the work and waits until the thread has ended.
  void Join();
  // Tells the owner; for the work to call.
  void Notify() const {
    if (notify_)
      notify_();
  }

  // The work's wait, `held` locking the guard: until `ready` or a stop, and
  // like condition_variable_any's wait with a token it returns `ready()`.
  // (That one is not used: with MinGW-w64's GCC 12 the semaphore its stop
  // callback ends with can miss its wake-up, and a thread then never ends.)
  template <typename Ready>
  bool WaitUntil(std::unique_lock<std::mutex> &held, const std::stop_token &stop, Ready ready) {
    wake_.wait(held, [&] { return stop.stop_requested() || ready(); });
    return ready();
  }
  // For the owner, once it has changed what the work waits for.
  void Wake() { wake_.notify_all(); }

private:
  WorkerNotify notify_;
  std::mutex *guard_ = nullptr;
  std::condition_variable wake_;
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
