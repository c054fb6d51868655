// The erase worker on real files under Wine: one job at a time, its end told
// by the notify and taken with its serial, and a job handed over is erased
// even when the worker is destroyed at once.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "erase/run/U_VanyxThd.h"
#include "support/FileFixtures.h"
#include "support/TempFolder.h"
#include "util/WorkerThread.h"

namespace vanix {
namespace {

using namespace std::chrono_literals;
using test::WideExists;
using test::WriteWideFile;

constexpr std::size_t kFileBytes = 64 * 1024;

// Holds the worker inside its first pass until Release.
class PassGate {
public:
  void Hold(EraseStep step) {
    if (step != EraseStep::Pass)
      return;
    std::unique_lock<std::mutex> hold(lock_);
    inPass_ = true;
    changed_.notify_all();
    changed_.wait(hold, [this] { return released_; });
  }
  bool WaitInPass() {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, 60s, [this] { return inPass_; });
  }
  void Release() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      released_ = true;
    }
    changed_.notify_all();
  }

private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool inPass_ = false;
  bool released_ = false;
};

TEST(EraseWorker, OneJobAtATimeItsEndNotifiedAndTakenWithItsSerial) {
  test::TempFolder temp;
  const std::wstring first = temp.WidePath() + L"first.bin";
  const std::wstring second = temp.WidePath() + L"second.bin";
  WriteWideFile(first, std::vector<std::uint8_t>(kFileBytes, 'a'));
  WriteWideFile(second, std::vector<std::uint8_t>(kFileBytes, 'b'));
  NotifyWait wait;
  PassGate gate;
  TVanyxThd worker(wait.Notifier());
  worker.Settings.onStep = [&gate](EraseStep step) { gate.Hold(step); };
  ASSERT_TRUE(worker.Start());
  EXPECT_FALSE(worker.Start()) << "a second thread for one worker";

  ASSERT_TRUE(worker.Dispatch({first, 3, 41}));
  ASSERT_TRUE(gate.WaitInPass()) << "the job did not reach its first pass";
  EXPECT_FALSE(worker.Dispatch({second, 4, 42})) << "a second job while one runs";
  EXPECT_FALSE(worker.TakeFinished()) << "a job that has not ended";
  gate.Release();

  ASSERT_TRUE(wait.Wait(60s)) << "no notify for the ended job";
  std::optional<TVanyxThd::Finished> finished = worker.TakeFinished();
  ASSERT_TRUE(finished.has_value());
  EXPECT_EQ(finished->Done.Serial, 41u);
  EXPECT_EQ(finished->Done.Row, 3u);
  EXPECT_EQ(finished->Done.FilePath, first);
  EXPECT_TRUE(finished->Report.erased) << finished->Report.reason;
  EXPECT_FALSE(WideExists(first));
  EXPECT_EQ(worker.BytesWritten(), 3 * kFileBytes) << "three passes over the file";
  EXPECT_FALSE(worker.TakeFinished()) << "an ended job is taken once";
  EXPECT_TRUE(WideExists(second)) << "the refused job touched nothing";

  ASSERT_TRUE(worker.Dispatch({second, 4, 42}));
  ASSERT_TRUE(wait.Wait(60s)) << "no notify for the second job";
  finished = worker.TakeFinished();
  ASSERT_TRUE(finished.has_value());
  EXPECT_EQ(finished->Done.Serial, 42u);
  EXPECT_TRUE(finished->Report.erased) << finished->Report.reason;
  EXPECT_FALSE(WideExists(second));
}

TEST(EraseWorker, AJobHandedOverIsErasedEvenWhenTheWorkerGoesAtOnce) {
  test::TempFolder temp;
  const std::wstring file = temp.WidePath() + L"handed.bin";
  WriteWideFile(file, std::vector<std::uint8_t>(kFileBytes, 'h'));
  NotifyWait wait;
  {
    TVanyxThd worker(wait.Notifier());
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(worker.Dispatch({file, 1, 1}));
  } // stops and joins: the job handed over is never left half erased
  EXPECT_FALSE(WideExists(file));
  EXPECT_TRUE(wait.Wait(0ms)) << "its end was notified before the thread ended";
}

TEST(EraseWorker, NoJobWithoutItsThread) {
  test::TempFolder temp;
  const std::wstring file = temp.WidePath() + L"kept.bin";
  WriteWideFile(file, std::vector<std::uint8_t>(kFileBytes, 'k'));
  TVanyxThd worker(WorkerNotify{});
  EXPECT_FALSE(worker.Dispatch({file, 1, 1})) << "dispatched before Start";
  EXPECT_TRUE(WideExists(file));
}

} // namespace
} // namespace vanix
