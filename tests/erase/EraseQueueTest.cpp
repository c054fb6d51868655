#include <gtest/gtest.h>

#include <vector>

#include "erase/run/EraseQueue.h"

namespace vanix {
namespace {

using Action = TEraseQueue::TickAction;

// A queue with `rows` rows; answers their identities.
std::vector<RowId> Fill(TEraseQueue &queue, int rows) {
  std::vector<RowId> ids;
  // The name is built from the current count, so the names differ on a queue that starts empty.
  // Append refuses a file already listed, and a refusal would leave the count unchanged.
  while (queue.Count() < rows)
    ids.push_back(queue.Append(L"C:\\f" + std::to_wstring(queue.Count()), 100));
  return ids;
}

// Runs ticks and completions to the end; answers the identities dispatched.
std::vector<RowId> RunToEnd(TEraseQueue &queue) {
  std::vector<RowId> dispatched;
  TEraseQueue::Job job;
  for (;;) {
    const Action action = queue.Tick(job);
    if (action == Action::End)
      return dispatched;
    EXPECT_EQ(action, Action::Dispatch);
    dispatched.push_back(job.id);
    // Without this the next tick would answer Wait instead of handing out a row.
    queue.FinishJob();
  }
}

TEST(EraseQueue, DispatchesEveryRowOnceInOrder) {
  TEraseQueue queue;
  const auto ids = Fill(queue, 3);
  queue.StartRun();
  EXPECT_EQ(RunToEnd(queue), ids);
}

TEST(EraseQueue, EmptyListEndsAtTheFirstTick) {
  TEraseQueue queue;
  queue.StartRun();
  TEraseQueue::Job job;
  EXPECT_EQ(queue.Tick(job), Action::End);
}

TEST(EraseQueue, WaitsWhileAJobRuns) {
  TEraseQueue queue;
  Fill(queue, 2);
  queue.StartRun();
  TEraseQueue::Job job;
  ASSERT_EQ(queue.Tick(job), Action::Dispatch);
  EXPECT_TRUE(queue.Busy());
  EXPECT_EQ(queue.Tick(job), Action::Wait);
  queue.FinishJob();
  ASSERT_EQ(queue.Tick(job), Action::Dispatch);
  EXPECT_EQ(job.index, 1);
  EXPECT_EQ(queue.Tick(job), Action::Wait); // last job still running: no end yet
  queue.FinishJob();
  EXPECT_EQ(queue.Tick(job), Action::End);
}

// Rows removed while the second of five rows (index 1) is being erased.
TEST(EraseQueue, RemovalsDuringAJobSkipNothingAndRepeatNothing) {
  struct Case {
    const char *name;
    std::vector<int> removeIndexes;   // removed one after another, while job 1 runs
    std::vector<int> laterDispatches; // original row numbers dispatched after job 1
    bool runningRowSurvives;
  };
  const Case cases[] = {
      {"a done row above", {0}, {2, 3, 4}, true},
      {"the running row", {1}, {2, 3, 4}, false},
      {"the next row", {2}, {3, 4}, true},
      {"a later row", {3}, {2, 4}, true},
      {"done and running rows (purge of OK rows)", {0, 0}, {2, 3, 4}, false},
      {"everything above and the next", {0, 0, 0}, {3, 4}, false},
  };
  for (const Case &c : cases) {
    TEraseQueue queue;
    const auto ids = Fill(queue, 5);
    queue.StartRun();
    TEraseQueue::Job job;
    ASSERT_EQ(queue.Tick(job), Action::Dispatch);
    queue.FinishJob();
    ASSERT_EQ(queue.Tick(job), Action::Dispatch);
    ASSERT_EQ(job.id, ids[1]);
    // Each index refers to the list as the previous removal left it: {0, 0} takes original rows 0
    // and 1, and {0, 0, 0} takes rows 0, 1 and 2, leaving 3 and 4 to dispatch.
    for (int index : c.removeIndexes)
      queue.RemoveAt(index);
    EXPECT_EQ(queue.IndexOf(ids[1]) >= 0, c.runningRowSurvives) << c.name;
    queue.FinishJob();
    std::vector<RowId> expected;
    for (int row : c.laterDispatches)
      expected.push_back(ids[static_cast<std::size_t>(row)]);
    EXPECT_EQ(RunToEnd(queue), expected) << c.name;
  }
}

TEST(EraseQueue, EmptyingDuringAJobEndsTheRunAfterIt) {
  TEraseQueue queue;
  const auto ids = Fill(queue, 3);
  queue.StartRun();
  TEraseQueue::Job job;
  ASSERT_EQ(queue.Tick(job), Action::Dispatch);
  queue.Clear();
  EXPECT_EQ(queue.IndexOf(ids[0]), -1);
  // The list is empty but the job is still out, so the run cannot end before FinishJob.
  EXPECT_EQ(queue.Tick(job), Action::Wait);
  queue.FinishJob();
  EXPECT_EQ(queue.Tick(job), Action::End);
}

TEST(EraseQueue, RowsAddedDuringARunAreDispatchedInIt) {
  TEraseQueue queue;
  const auto ids = Fill(queue, 1);
  queue.StartRun();
  TEraseQueue::Job job;
  ASSERT_EQ(queue.Tick(job), Action::Dispatch);
  // Added while the only other row is still being erased, so the list grows before the run can
  // reach its end.
  const RowId added = queue.Append(L"C:\\added");
  queue.FinishJob();
  EXPECT_EQ(RunToEnd(queue), std::vector<RowId>{added});
}

TEST(EraseQueue, IdentitiesAreNeverReused) {
  TEraseQueue queue;
  const RowId first = queue.Append(L"C:\\a");
  queue.Clear();
  const RowId second = queue.Append(L"C:\\a");
  EXPECT_NE(first, second);
  EXPECT_EQ(queue.IndexOf(first), -1);
  EXPECT_EQ(queue.IndexOf(second), 0);
}

TEST(EraseQueue, AFileIsListedOnceWhateverItsLetterCase) {
  TEraseQueue queue;
  EXPECT_NE(queue.Append(L"C:\\Data\\notes.txt"), 0u);
  EXPECT_EQ(queue.Append(L"c:\\DATA\\Notes.TXT"), 0u);
  EXPECT_NE(queue.Append(L"C:\\Data\\notes.txt."), 0u) << "a trailing dot names another file";
  EXPECT_EQ(queue.Count(), 2);
  // This leaves the name with the trailing dot at index 0, so the file listed again below takes
  // index 1, the row that SetFile renames.
  queue.RemoveAt(0);
  EXPECT_FALSE(queue.Contains(L"C:\\data\\notes.txt"));
  EXPECT_NE(queue.Append(L"C:\\data\\notes.txt"), 0u) << "listed again once removed";
  // A file left under another name is listed under that name.
  queue.SetFile(1, L"C:\\data\\RANDOM");
  EXPECT_TRUE(queue.Contains(L"C:\\data\\random"));
  EXPECT_FALSE(queue.Contains(L"C:\\data\\notes.txt"));
}

// The queue keeps only a hash of each row's key: rows whose hashes are equal
// are still told apart by their keys, through removals and moves.
TEST(EraseQueue, FilesWhoseKeysHashAlikeAreToldApart) {
  const KeyHashFunction hashes[] = {StandardKeyHash, [](const std::wstring &) -> std::size_t { return 7; }};
  for (const KeyHashFunction hash : hashes) {
    TEraseQueue queue(AsciiUpperPathKey, hash);
    queue.Reserve(40);
    for (int i = 0; i < 40; ++i)
      EXPECT_NE(queue.Append(L"C:\\f" + std::to_wstring(i)), 0u) << i;
    for (int i = 0; i < 40; ++i) {
      EXPECT_EQ(queue.Append(L"c:\\F" + std::to_wstring(i)), 0u) << i;
      EXPECT_TRUE(queue.Contains(L"C:\\F" + std::to_wstring(i))) << i;
    }
    EXPECT_FALSE(queue.Contains(L"C:\\f40"));
    // Every third row goes; the others stay listed, the removed ones can come back.
    int seen = 0;
    EXPECT_EQ(queue.RemoveIf([&](const QueueRow &) { return seen++ % 3 == 0; }), 14);
    for (int i = 0; i < 40; ++i)
      EXPECT_EQ(queue.Contains(L"C:\\f" + std::to_wstring(i)), i % 3 != 0) << i;
    EXPECT_NE(queue.Append(L"C:\\f0"), 0u);
    queue.RemoveAt(0); // C:\\f1
    EXPECT_FALSE(queue.Contains(L"C:\\f1"));
    EXPECT_TRUE(queue.Contains(L"C:\\f2"));
    // A row moved to another name is listed under that name alone.
    queue.SetFile(0, L"C:\\moved");
    EXPECT_FALSE(queue.Contains(L"C:\\f2"));
    EXPECT_TRUE(queue.Contains(L"C:\\MOVED"));
    EXPECT_EQ(queue.Append(L"C:\\moved"), 0u);
    EXPECT_EQ(queue.Count(), 26);
    queue.Clear();
    EXPECT_FALSE(queue.Contains(L"C:\\moved"));
    EXPECT_NE(queue.Append(L"C:\\f5"), 0u);
  }
}

TEST(EraseQueue, RemoveIfKeepsTheDispatchPosition) {
  TEraseQueue queue;
  const auto ids = Fill(queue, 6);
  queue.StartRun();
  TEraseQueue::Job job;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(queue.Tick(job), Action::Dispatch);
    queue.FinishJob();
  }
  // Rows 0, 2 (dispatched) and 4 (not yet) go.
  EXPECT_EQ(queue.RemoveIf([&](const QueueRow &row) {
    return row.id == ids[0] || row.id == ids[2] || row.id == ids[4];
  }),
            3);
  // Three rows were dispatched, so the position stood at 3. Removing rows 0 and 2 in front of it
  // moves it to 1, while row 4 lies beyond it and does not shift it.
  EXPECT_EQ(queue.NextIndex(), 1);
  EXPECT_EQ(RunToEnd(queue), (std::vector<RowId>{ids[3], ids[5]}));
  EXPECT_FALSE(queue.Contains(queue.At(0).file + L"x"));
  EXPECT_EQ(queue.IndexOf(ids[5]), 2);
  EXPECT_EQ(queue.IndexOf(ids[4]), -1);
}

// A row's own message (an erase a killed run left) shows until the row's
// state changes: a run, or Try failed again.
TEST(EraseQueue, ARowsMessageLastsUntilItsStateChanges) {
  TEraseQueue queue;
  queue.Append(L"C:\\a.txt");
  queue.Append(L"C:\\b.txt");
  for (int row = 0; row < 2; ++row)
    queue.SetOutcome(row, RowState::Failed, "interrupted",
                     "the last erase of this file was interrupted: it may be partly overwritten");
  queue.SetState(0, RowState::Running);
  EXPECT_EQ(queue.At(0).message, "");
  EXPECT_EQ(queue.At(0).reason, "");
  EXPECT_EQ(RowMessageText(queue.At(0)), "");
  EXPECT_EQ(queue.At(1).message, "the last erase of this file was interrupted: it may be partly overwritten");
  EXPECT_EQ(RowMessageText(queue.At(1)), queue.At(1).message);
  EXPECT_EQ(queue.ResetFailed(), 1);
  EXPECT_EQ(queue.At(1).state, RowState::Waiting);
  EXPECT_EQ(queue.At(1).message, "");
  EXPECT_EQ(queue.At(1).reason, "");
}

TEST(EraseQueue, StopEndsTheRunAfterTheRunningJob) {
  TEraseQueue queue;
  Fill(queue, 4);
  queue.StartRun();
  TEraseQueue::Job job;
  ASSERT_EQ(queue.Tick(job), Action::Dispatch);
  EXPECT_EQ(queue.BytesNotDispatched(), 300);
  EXPECT_EQ(queue.RowsNotDispatched(), 3);
  queue.Stop();
  EXPECT_EQ(queue.Tick(job), Action::Wait) << "the running file finishes";
  EXPECT_EQ(queue.RowsNotDispatched(), 0);
  queue.FinishJob();
  // A row a worker took before the stop reached it runs all the same, and
  // only that one: the next tick ends the run.
  TEraseQueue::Job taken;
  ASSERT_EQ(queue.Tick(taken, true), Action::Dispatch);
  EXPECT_EQ(taken.index, 1);
  EXPECT_EQ(queue.Tick(job, true), Action::Wait);
  queue.FinishJob();
  EXPECT_EQ(queue.Tick(job), Action::End);
  queue.StartRun();
  EXPECT_FALSE(queue.Stopping()) << "a new run starts afresh";
  EXPECT_EQ(queue.Tick(job), Action::Dispatch);
  EXPECT_EQ(job.index, 0);
}

} // namespace
} // namespace vanix
