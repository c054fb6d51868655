#include <gtest/gtest.h>

#include <vector>

#include "erase/EraseQueue.h"

namespace vanix {
namespace {

using Action = TEraseQueue::TickAction;

// A queue with `rows` rows; answers their identities.
std::vector<RowId> Fill(TEraseQueue &queue, int rows) {
  std::vector<RowId> ids;
  for (int i = 0; i < rows; ++i)
    ids.push_back(queue.Append());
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
  const RowId added = queue.Append();
  queue.FinishJob();
  EXPECT_EQ(RunToEnd(queue), std::vector<RowId>{added});
}

TEST(EraseQueue, IdentitiesAreNeverReused) {
  TEraseQueue queue;
  const RowId first = queue.Append();
  queue.Clear();
  const RowId second = queue.Append();
  EXPECT_NE(first, second);
  EXPECT_EQ(queue.IndexOf(first), -1);
  EXPECT_EQ(queue.IndexOf(second), 0);
}

} // namespace
} // namespace vanix
