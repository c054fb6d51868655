#include "util/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace vanix {
namespace {

using namespace std::chrono_literals;

TEST(WorkerThread, ANotifyWakesTheWaitAndAStopEndsTheWork) {
  NotifyWait wait;
  std::atomic<bool> sawStop{false};
  std::mutex lock;
  {
    WorkerThread worker(lock, wait.Notifier());
    ASSERT_TRUE(worker.Start([&](std::stop_token stop) {
      worker.Notify();
      std::unique_lock<std::mutex> hold(lock);
      EXPECT_FALSE(worker.WaitUntil(hold, stop, [] { return false; })); // only a stop ends this wait
      sawStop = stop.stop_requested();
    }));
    EXPECT_FALSE(worker.Start([](std::stop_token) {})) << "a second thread for one worker";
    EXPECT_TRUE(wait.Wait(10s)) << "the worker's notify did not wake the wait";
  } // the destructor stops and joins
  EXPECT_TRUE(sawStop);
  EXPECT_FALSE(wait.Wait(1ms)) << "a wait without a notify since the last one";
}

// Many short lives, each stopped while its work waits or is about to: a stop
// between the work's check and its wait must still wake it (the thread would
// never end), and what it was woken for is taken before the stop.
TEST(WorkerThread, EveryStopEndsAWaitingWorkAndAWakeIsSeenFirst) {
  for (int round = 0; round < 200; ++round) {
    std::mutex lock;
    int handedOver = 0;
    int taken = 0;
    {
      WorkerThread worker(lock);
      ASSERT_TRUE(worker.Start([&](std::stop_token stop) {
        std::unique_lock<std::mutex> hold(lock);
        while (worker.WaitUntil(hold, stop, [&] { return taken < handedOver; }))
          ++taken;
      }));
      if (round % 2 == 0) {
        {
          const std::lock_guard<std::mutex> hold(lock);
          ++handedOver;
        }
        worker.Wake();
        // Waits for the take, bounded: a lost wake fails here.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        for (;;) {
          {
            const std::lock_guard<std::mutex> hold(lock);
            if (taken == handedOver)
              break;
          }
          ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "round " << round << ": the wake was lost";
          std::this_thread::yield();
        }
      }
    } // stopped and joined: a lost stop hangs here
    EXPECT_EQ(taken, handedOver) << "round " << round;
  }
}

TEST(WorkerThread, ANotifyBeforeTheWaitIsNotLost) {
  NotifyWait wait;
  wait.Notifier()();
  EXPECT_TRUE(wait.Wait(0ms));
}

} // namespace
} // namespace vanix
