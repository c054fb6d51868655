// The one erase operation with real files under Wine, driven as vanixc drives
// it: its workers' notifies wake a wait, and the test pumps it on this thread.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "erase/run/EraseOperation.h"
#include "shell/WidePath.h"
#include "support/FileFixtures.h"
#include "support/TempFolder.h"

namespace vanix {
namespace {

using namespace std::chrono_literals;
using test::WideExists;

// What the operation told, in the order it told it.
class Recorder : public EraseObserver {
public:
  std::vector<std::string> events;
  std::vector<std::wstring> lines;
  std::vector<RowEnd> rows;
  std::optional<TEraseRun::RunEnd> ended;
  int rowsAdded = 0;

  bool Logged(const std::wstring &part) const {
    for (const std::wstring &line : lines)
      if (line.find(part) != std::wstring::npos)
        return true;
    return false;
  }

private:
  void Logged(const RunLine &line) override { lines.push_back(line.text); }
  void RowsAdded(int, int count) override { rowsAdded += count; }
  void FolderNotListed(const std::wstring &folder, const std::string &) override {
    events.push_back("not listed " + WideToUtf8(folder));
  }
  void ListingEnded() override { events.push_back("listed"); }
  void RowStarted(int index) override { events.push_back("start " + std::to_string(index)); }
  void RowEnded(const RowEnd &end) override {
    events.push_back("end " + std::to_string(end.outcome.index));
    rows.push_back(end);
  }
  void FolderTried(const std::wstring &folder, const FolderTry &tried) override {
    events.push_back(std::string(tried.outcome == FolderOutcome::Removed ? "removed " : "kept ") +
                     WideToUtf8(WideNameOf(folder)));
  }
  void RunEnded(const TEraseRun::RunEnd &end) override {
    events.push_back("ended");
    ended = end;
  }
};

class EraseOperationTest : public ::testing::Test {
protected:
  std::wstring Path(const std::wstring &name) const { return folder_.WidePath() + name; }
  std::wstring File(const std::wstring &name, std::size_t size = 1000) {
    test::WriteWideFile(Path(name), std::vector<std::uint8_t>(size, 0x5A));
    return Path(name);
  }
  // Pumps the operation whenever its workers notify, until `done`; false
  // when 20 s passed first.
  bool PumpUntil(const std::function<bool()> &done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      wait_.Wait(50ms);
      operation_.Pump();
    }
    return true;
  }
  // Holds the worker in the `nth` pass it reaches (three a file) until
  // release_, at most 20 s.
  void HoldAtPass(int nth) {
    operation_.settings.onStep = [this, nth](EraseStep step) {
      if (step != EraseStep::Pass || ++passes_ != nth)
        return;
      const auto deadline = std::chrono::steady_clock::now() + 20s;
      while (!release_ && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    };
  }
  void TearDown() override { release_ = true; }
  // Three files of a run started, the worker held in the first one's first
  // pass (passes_ is 1 then; release_ lets it go on).
  std::vector<std::wstring> ThreeFilesTheFirstHeld() {
    const std::vector<std::wstring> files = {File(L"1.txt"), File(L"2.txt"), File(L"3.txt")};
    for (const std::wstring &file : files)
      operation_.AddFiles({{file, 1000}});
    HoldAtPass(1);
    operation_.Start(::GetTickCount64());
    PumpUntil([&] { return passes_ >= 1; });
    return files;
  }
  bool RunToEnd() {
    operation_.Start(::GetTickCount64());
    return PumpUntil([&] { return seen_.ended.has_value(); });
  }

  std::atomic<int> passes_{0};
  std::atomic<bool> release_{false};
  test::TempFolder folder_;
  TEraseQueue queue_;
  NotifyWait wait_;
  Recorder seen_;
  EraseOperation operation_{queue_, wait_.Notifier(), seen_};
};

TEST_F(EraseOperationTest, FilesAndAFolderAreErasedAndTheEmptiedFoldersRemoved) {
  const std::wstring loose = File(L"loose.txt");
  test::CreateWideFolder(Path(L"given"));
  test::CreateWideFolder(Path(L"given\\sub"));
  File(L"given\\a.txt");
  File(L"given\\sub\\b.txt");
  EXPECT_EQ(operation_.AddFiles({{loose, 1000}, {loose, 1000}}), 1) << "a file listed once";
  operation_.AddFolder(Path(L"given"));
  EXPECT_TRUE(operation_.Listing());
  ASSERT_TRUE(PumpUntil([&] { return !operation_.Listing(); }));
  EXPECT_EQ(seen_.rowsAdded, 3);
  EXPECT_EQ(queue_.Count(), 3);

  ASSERT_TRUE(RunToEnd());
  // Each next file is handed out before the ended one is told.
  EXPECT_EQ(seen_.events,
            (std::vector<std::string>{"listed", "start 0", "start 1", "end 0", "start 2", "end 1", "end 2",
                                      "removed sub", "removed given", "ended"}));
  for (const RowEnd &row : seen_.rows)
    EXPECT_TRUE(row.report.erased) << WideToUtf8(row.file) << ": " << row.report.reason;
  EXPECT_FALSE(seen_.ended->stopped);
  EXPECT_EQ(seen_.ended->summary, "3 files processed, 3 erased");
  EXPECT_TRUE(test::WideNames(folder_.WidePath()).empty());
  EXPECT_TRUE(seen_.Logged(L"Folder added : " + Path(L"given")));
  EXPECT_TRUE(seen_.Logged(L"Folder listed : " + Path(L"given")));
  EXPECT_FALSE(operation_.Active());
}

// The method decides what each file is written with, and the run's progress
// counts the same passes: at the end the bar is full for 1 pass as for 3.
TEST_F(EraseOperationTest, TheMethodsPassesAreWrittenAndCounted) {
  const struct {
    std::uint8_t method;
    std::uint64_t written;
  } cases[] = {{kEraseOnce, 4096}, {kEraseThreeTimes, 3 * 4096}};
  for (const auto &c : cases) {
    seen_ = Recorder();
    operation_.Forget();
    queue_.Clear();
    const std::wstring file = File(L"f.bin", 4096);
    operation_.AddFiles({{file, 4096}});
    operation_.settings.method = c.method;
    RunProgress last;
    operation_.settings.onStep = [&](EraseStep step) {
      if (step == EraseStep::Deleted)
        last = operation_.Progress(::GetTickCount64()); // the file's passes all written
    };
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(seen_.rows.size(), 1u);
    EXPECT_TRUE(seen_.rows[0].report.erased) << seen_.rows[0].report.reason;
    EXPECT_EQ(seen_.rows[0].report.bytesWritten, c.written) << int(c.method);
    EXPECT_EQ(last.bytesDone, 4096u) << "the whole file written, by its passes; method " << int(c.method);
    EXPECT_FALSE(WideExists(file));
  }
}

// A Recycle Bin item is erased only together with the "$I" file that names
// the original; one held by another program fails the item with its reason,
// and the "$I" file stays for the next run.
TEST_F(EraseOperationTest, ARecycleBinItemIsErasedOnlyWithTheFileThatNamesIt) {
  for (const bool held : {false, true}) {
    seen_ = Recorder();
    queue_.Clear();
    const std::wstring content = File(L"$RAB12CD.txt", 3000);
    const std::wstring info = File(L"$IAB12CD.txt", 80);
    std::optional<test::FileHolder> holder;
    if (held) {
      holder.emplace(info, GENERIC_READ, FILE_SHARE_READ);
      ASSERT_TRUE(holder->Holding());
    }
    operation_.AddRecycleBinItems(
        {RecycleBinItem{L"C:\\me\\a.txt (Recycle Bin)", content, false, info, 3000}});
    ASSERT_EQ(queue_.Count(), 1);
    EXPECT_EQ(queue_.At(0).shown, L"C:\\me\\a.txt (Recycle Bin)");
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(seen_.rows.size(), 1u);
    const EraseReport &report = seen_.rows[0].report;
    EXPECT_FALSE(WideExists(content)) << held;
    EXPECT_EQ(report.erased, !held);
    EXPECT_EQ(WideExists(info), held);
    if (held) {
      EXPECT_EQ(report.reason,
                "its Recycle Bin information " + WideToUtf8(info) + " : in use by another program");
      EXPECT_EQ(queue_.At(0).state, RowState::Failed);
    }
  }
}

// A stop lets the running file finish and leaves the rest as they were.
TEST_F(EraseOperationTest, AStopLetsTheRunningFileFinishAndLeavesTheRest) {
  const std::vector<std::wstring> files = ThreeFilesTheFirstHeld();
  ASSERT_EQ(passes_, 1);
  operation_.Stop();
  EXPECT_TRUE(operation_.Active()) << "the running file finishes first";
  EXPECT_TRUE(seen_.Logged(L"Stopped by the user"));
  release_ = true;
  ASSERT_TRUE(PumpUntil([&] { return seen_.ended.has_value(); }));
  EXPECT_TRUE(seen_.ended->stopped);
  EXPECT_FALSE(WideExists(files[0]));
  EXPECT_TRUE(WideExists(files[1]));
  EXPECT_TRUE(WideExists(files[2]));
  EXPECT_EQ(queue_.At(1).state, RowState::Stopped);
  EXPECT_EQ(queue_.At(2).state, RowState::Stopped);
  EXPECT_EQ(seen_.events, (std::vector<std::string>{"start 0", "end 0", "ended"}));
}

// The worker holds the run's next file so that no file waits for the
// program's thread: a stop that comes before the worker takes it leaves it
// untouched (above); one that comes after, once the running file has ended
// in the worker but before the program took that end, lets the taken file
// finish as the running one, and its row says so.
TEST_F(EraseOperationTest, AStopAfterTheWorkerTookTheNextFileLetsThatOneFinish) {
  // Held in the first pass of file `held` (of six), no end taken meanwhile:
  // the files before it and it are erased and OK, the rest stay.
  for (const int held : {2, 5}) {
    SCOPED_TRACE(held);
    seen_ = Recorder();
    operation_.Forget();
    queue_.Clear();
    passes_ = 0;
    release_ = false;
    std::vector<std::wstring> files;
    for (int file = 1; file <= 6; ++file) {
      files.push_back(File(std::to_wstring(file) + L".txt"));
      operation_.AddFiles({{files.back(), 1000}});
    }
    const int pass = 3 * (held - 1) + 1;
    HoldAtPass(pass);
    operation_.Start(::GetTickCount64());
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (passes_ < pass && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(5ms); // no Pump: no end is taken
    ASSERT_EQ(passes_, pass);
    operation_.Stop();
    release_ = true;
    ASSERT_TRUE(PumpUntil([&] { return seen_.ended.has_value(); }));
    EXPECT_TRUE(seen_.ended->stopped);
    EXPECT_EQ(seen_.ended->summary,
              "Stopped: " + std::to_string(held) + " files processed, " + std::to_string(held) + " erased");
    for (int row = 0; row < 6; ++row) {
      const bool erased = row < held;
      EXPECT_EQ(queue_.At(row).state, erased ? RowState::Erased : RowState::Stopped) << row;
      EXPECT_EQ(WideExists(files[static_cast<std::size_t>(row)]), !erased) << row;
    }
  }
}

// A row removed during a run is never erased, also when it was the file the
// worker held for next; the running file finishes and the rest go on.
TEST_F(EraseOperationTest, ARowRemovedDuringARunIsNotErased) {
  const std::vector<std::wstring> files = ThreeFilesTheFirstHeld();
  ASSERT_EQ(passes_, 1);
  // The second row, the one held for next.
  EXPECT_EQ(operation_.RemoveRows([&](const QueueRow &row) { return row.file == files[1]; }), 1);
  release_ = true;
  ASSERT_TRUE(PumpUntil([&] { return seen_.ended.has_value(); }));
  EXPECT_FALSE(seen_.ended->stopped);
  EXPECT_FALSE(WideExists(files[0]));
  EXPECT_TRUE(WideExists(files[1])) << "removed from the list: not erased";
  EXPECT_FALSE(WideExists(files[2]));
  EXPECT_EQ(queue_.Count(), 2);
}

// A folder that arrives during a run is listed after it, so that the
// question before a run always counts what the run erases.
TEST_F(EraseOperationTest, AFolderAddedDuringARunIsListedAfterIt) {
  const std::wstring first = File(L"first.txt");
  test::CreateWideFolder(Path(L"later"));
  File(L"later\\x.txt");
  operation_.AddFiles({{first, 1000}});
  operation_.Start(::GetTickCount64());
  ASSERT_TRUE(operation_.Active()) << "the first file's end is only taken by Pump";
  operation_.AddFolder(Path(L"later"));
  EXPECT_FALSE(operation_.Listing()) << "not listed while the run goes on";
  ASSERT_TRUE(PumpUntil([&] { return seen_.ended.has_value(); }));
  EXPECT_EQ(seen_.ended->foldersToList, std::vector<std::wstring>{Path(L"later")});
  EXPECT_EQ(queue_.Count(), 1) << "the run's question counted only what it erased";
  EXPECT_TRUE(WideExists(Path(L"later\\x.txt")));
  EXPECT_TRUE(seen_.Logged(L"Folder added, listed after the run : " + Path(L"later")));
}

} // namespace
} // namespace vanix
