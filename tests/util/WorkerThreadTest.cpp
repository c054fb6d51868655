#include "util/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace vanix {
namespace {

using namespace std::chrono_literals;

TEST(WorkerThread, ANotifyWakesTheWaitAndAStopEndsTheWork) {
  NotifyWait wait;
  std::atomic<bool> sawStop{false};
  {
    WorkerThread worker(wait.Notifier());
    ASSERT_TRUE(worker.Start([&](std::stop_token stop) {
      worker.Notify();
      std::mutex lock;
      std::condition_variable_any idle;
      std::unique_lock<std::mutex> hold(lock);
      idle.wait(hold, stop, [] { return false; }); // only a stop ends this wait
      sawStop = stop.stop_requested();
    }));
    EXPECT_FALSE(worker.Start([](std::stop_token) {})) << "a second thread for one worker";
    EXPECT_TRUE(wait.Wait(10s)) << "the worker's notify did not wake the wait";
  } // the destructor stops and joins
  EXPECT_TRUE(sawStop);
  EXPECT_FALSE(wait.Wait(1ms)) << "a wait without a notify since the last one";
}

TEST(WorkerThread, ANotifyBeforeTheWaitIsNotLost) {
  NotifyWait wait;
  wait.Notifier()();
  EXPECT_TRUE(wait.Wait(0ms));
}

} // namespace
} // namespace vanix
