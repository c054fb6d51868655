#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "erase/run/EraseRun.h"

namespace vanix {

// Lines show in a failure message (names outside ASCII as "?").
static void PrintTo(const RunLine &line, std::ostream *out) {
  *out << (line.level == RunLineLevel::Info ? "Info \"" : "Error \"");
  // Codes below 128 are the same in ASCII and can go to the narrow stream as they are; the one
  // Cyrillic letter in the names below comes out as a question mark.
  for (wchar_t c : line.text)
    *out << static_cast<char>(c < 128 ? c : '?');
  *out << '"';
}

namespace {

using Action = TEraseQueue::TickAction;

RunLine Info(std::wstring text) { return RunLine{RunLineLevel::Info, std::move(text)}; }
RunLine Error(std::wstring text) { return RunLine{RunLineLevel::Error, std::move(text)}; }

EraseReport Erased() {
  EraseReport report;
  report.erased = true;
  return report;
}

EraseReport Failed(std::string reason) {
  EraseReport report;
  report.reason = std::move(reason);
  return report;
}

TEST(EraseRun, RowStatesReadAsTheirWords) {
  const std::pair<RowState, const char *> cases[] = {
      {RowState::Waiting, ""},      {RowState::Running, ""}, {RowState::Erased, "OK"},
      {RowState::Failed, "Failed"}, {RowState::Stopped, ""},
  };
  for (const auto &[state, text] : cases)
    EXPECT_STREQ(RowStateText(state), text) << static_cast<int>(state);
}

// One job a case: what the engine reports and what the run makes of it.
TEST(EraseRun, AJobsReportBecomesItsRowStateAndItsLogLines) {
  struct Case {
    const char *name;
    EraseReport report;
    RowState state;
    std::wstring fileAfter;
    std::vector<RunLine> lines;
    std::string message; // the Message column, when not the state's word
  };
  EraseReport withNote = Erased();
  withNote.note = "was not moved to a random name";
  withNote.otherNames = 2;
  EraseReport moved = Failed("could not be deleted");
  moved.remainingPath = L"C:\\d\\RANDOMNAME";
  EraseReport notMoved = Failed("in use by another program");
  notMoved.remainingPath = L"C:\\d\\f\x0416.txt";
  EraseReport withStreams = Erased();
  withStreams.streamsErased = 2;
  withStreams.streamBytes = 5000;
  EraseReport oneStream = Erased();
  oneStream.streamsErased = 1;
  EraseReport failedAfterAStream = Failed("stream \"big\" in use by another program");
  failedAfterAStream.streamsErased = 1;
  const Case cases[] = {
      {"held by a program the system names",
       Failed("in use by Notepad (1234)"),
       RowState::Failed,
       L"C:\\d\\f\x0416.txt",
       {Info(L"Processing : C:\\d\\f\x0416.txt [Failed]"),
        Error(L"Not erased : C:\\d\\f\x0416.txt : in use by Notepad (1234)")},
       "Failed: in use by Notepad (1234)"},
      {"erased with its named streams",
       withStreams,
       RowState::Erased,
       L"C:\\d\\f\x0416.txt",
       {Info(L"Processing : C:\\d\\f\x0416.txt [OK]"),
        Info(L"Streams : C:\\d\\f\x0416.txt : 2 named streams erased")},
       {}},
      {"erased with one named stream",
       oneStream,
       RowState::Erased,
       L"C:\\d\\f\x0416.txt",
       {Info(L"Processing : C:\\d\\f\x0416.txt [OK]"),
        Info(L"Streams : C:\\d\\f\x0416.txt : 1 named stream erased")},
       {}},
      {"failed at its second stream",
       failedAfterAStream,
       RowState::Failed,
       L"C:\\d\\f\x0416.txt",
       {Info(L"Processing : C:\\d\\f\x0416.txt [Failed]"),
        Error(L"Not erased : C:\\d\\f\x0416.txt : stream \"big\" in use by another program"),
        Info(L"Streams : C:\\d\\f\x0416.txt : 1 named stream erased")},
       {}},
      {"erased",
       Erased(),
       RowState::Erased,
       L"C:\\d\\f\x0416.txt",
       {Info(L"Processing : C:\\d\\f\x0416.txt [OK]")},
       {}},
      {"failed without a reason",
       Failed(""),
       RowState::Failed,
       L"C:\\d\\f\x0416.txt",
       {Info(L"Processing : C:\\d\\f\x0416.txt [Failed]"),
        Error(L"Not erased : C:\\d\\f\x0416.txt : still exists")},
       {}},
      {"failed in place",
       notMoved,
       RowState::Failed,
       L"C:\\d\\f\x0416.txt",
       {Info(L"Processing : C:\\d\\f\x0416.txt [Failed]"),
        Error(L"Not erased : C:\\d\\f\x0416.txt : in use by another program")},
       {}},
      {"left under the random name",
       moved,
       RowState::Failed,
       L"C:\\d\\RANDOMNAME",
       {Info(L"Processing : C:\\d\\f\x0416.txt [Failed]"),
        Error(L"Not erased : C:\\d\\f\x0416.txt : could not be deleted"),
        Error(L"The file is now : C:\\d\\RANDOMNAME")},
       {}},
      {"erased with a note and other names",
       withNote,
       RowState::Erased,
       L"C:\\d\\f\x0416.txt",
       {Info(L"Processing : C:\\d\\f\x0416.txt [OK]"),
        Info(L"Note : C:\\d\\f\x0416.txt was not moved to a random name"),
        Info(L"Note : C:\\d\\f\x0416.txt had 2 other name(s); they shared its content, which is erased")},
       {}},
  };
  for (const Case &c : cases) {
    TEraseQueue queue;
    queue.Append(L"C:\\d\\f\x0416.txt", 10);
    TEraseRun run(queue);
    run.Start(0);
    TEraseRun::Job job;
    ASSERT_EQ(run.Tick(job), Action::Dispatch) << c.name;
    EXPECT_EQ(job.file, L"C:\\d\\f\x0416.txt") << c.name;
    EXPECT_EQ(queue.At(0).state, RowState::Running) << c.name;
    const TEraseRun::JobOutcome outcome = run.JobEnded(c.report);
    EXPECT_EQ(outcome.index, 0) << c.name;
    EXPECT_EQ(outcome.lines, c.lines) << c.name;
    EXPECT_EQ(queue.At(0).state, c.state) << c.name;
    EXPECT_EQ(queue.At(0).file, c.fileAfter) << c.name;
    EXPECT_EQ(RowMessageText(queue.At(0)), c.message.empty() ? RowStateText(c.state) : c.message) << c.name;
    EXPECT_EQ(queue.At(0).reason,
              c.state == RowState::Failed ? (c.report.reason.empty() ? "still exists" : c.report.reason) : "")
        << c.name;
    EXPECT_FALSE(run.Busy()) << c.name;
  }
}

TEST(EraseRun, AJobThatCouldNotRunFails) {
  TEraseQueue queue;
  queue.Append(L"C:\\a", 10);
  TEraseRun run(queue);
  run.Start(0);
  TEraseRun::Job job;
  ASSERT_EQ(run.Tick(job), Action::Dispatch);
  const TEraseRun::JobOutcome outcome = run.JobNotRun();
  EXPECT_EQ(outcome.lines, (std::vector<RunLine>{Info(L"Processing : C:\\a [Failed]"),
                                                 Error(L"Not erased : C:\\a : the erase could not run")}));
  EXPECT_EQ(queue.At(0).state, RowState::Failed);
  EXPECT_EQ(run.FilesFailed(), 1);
}

TEST(EraseRun, AReportWithoutARunningJobChangesNothing) {
  TEraseQueue queue;
  queue.Append(L"C:\\a", 10);
  TEraseRun run(queue);
  run.Start(0);
  // No tick came before this, so there is no job the report could belong to. It must be dropped,
  // or a file that was not dispatched would be counted.
  EXPECT_TRUE(run.JobEnded(Erased()).lines.empty());
  EXPECT_EQ(run.FilesEnded(), 0);
  EXPECT_EQ(queue.At(0).state, RowState::Waiting);
}

TEST(EraseRun, ARowRemovedWhileItsJobRanIsStillCounted) {
  TEraseQueue queue;
  queue.Append(L"C:\\a", 10);
  queue.Append(L"C:\\b", 20);
  TEraseRun run(queue);
  run.Start(0);
  TEraseRun::Job job;
  ASSERT_EQ(run.Tick(job), Action::Dispatch);
  queue.RemoveAt(0);
  const TEraseRun::JobOutcome outcome = run.JobEnded(Erased());
  // The index is -1 because the row is gone, yet the first line still names the file, so the run
  // cannot depend on the queue row for the path.
  EXPECT_EQ(outcome.index, -1);
  EXPECT_EQ(outcome.lines.front(), Info(L"Processing : C:\\a [OK]"));
  EXPECT_EQ(run.FilesErased(), 1);
  ASSERT_EQ(run.Tick(job), Action::Dispatch);
  EXPECT_EQ(job.file, L"C:\\b");
}

// Sizes 100 and 200 bytes; 64 KiB (65536) of work per file beyond its passes.
TEST(EraseRun, ProgressCountsBytesWrittenAndEndedFiles) {
  TEraseQueue queue;
  queue.Append(L"C:\\a", 100);
  queue.Append(L"C:\\b", 200);
  TEraseRun run(queue);
  // Start and Progress take a clock in milliseconds: started at 5000, a reading of 6500 gives 1.5
  // seconds.
  run.Start(5000);
  struct Expected {
    int filesDone, filesTotal;
    std::uint64_t bytesDone, bytesTotal, unitsDone, unitsTotal;
    double seconds;
  };
  const auto check = [](const RunProgress &p, const Expected &e, const char *when) {
    EXPECT_EQ(p.filesDone, e.filesDone) << when;
    EXPECT_EQ(p.filesTotal, e.filesTotal) << when;
    EXPECT_EQ(p.bytesDone, e.bytesDone) << when;
    EXPECT_EQ(p.bytesTotal, e.bytesTotal) << when;
    EXPECT_EQ(p.unitsDone, e.unitsDone) << when;
    EXPECT_EQ(p.unitsTotal, e.unitsTotal) << when;
    EXPECT_DOUBLE_EQ(p.seconds, e.seconds) << when;
  };
  // Each file is worth three passes of its size plus 65536 units: 3 * 100 + 65536 and 3 * 200 +
  // 65536 add up to 131972. The 65536 is credited only when the job ends, so a file with its
  // passes written does not yet look finished.
  check(run.Progress(0, 5000), {0, 2, 0, 300, 0, 131972, 0.0}, "before the first job");
  TEraseRun::Job job;
  ASSERT_EQ(run.Tick(job), Action::Dispatch);
  // 150 of the first file's 300 bytes of passes written: half its bytes.
  check(run.Progress(150, 6500), {0, 2, 50, 300, 150, 131972, 1.5}, "first job half way");
  // Written beyond the file's passes counts no further than its size.
  check(run.Progress(1000, 6500), {0, 2, 100, 300, 300, 131972, 1.5}, "first job over-reported");
  run.JobEnded(Erased());
  // The 999 bytes are ignored because no job is running. The ended file gives 300 + 65536 = 65836
  // units.
  check(run.Progress(999, 7000), {1, 2, 100, 300, 65836, 131972, 2.0}, "between jobs");
  ASSERT_EQ(run.Tick(job), Action::Dispatch);
  run.JobEnded(Failed("access denied"));
  // The second file failed with nothing reported as written but counts in full, so a run can reach
  // position 1000 even after failures.
  check(run.Progress(0, 8000), {2, 2, 300, 300, 131972, 131972, 3.0}, "all ended");
  EXPECT_EQ(ProgressPosition(run.Progress(0, 8000)), 1000);
  ASSERT_EQ(run.Tick(job), Action::End);
  const TEraseRun::RunEnd end = run.End();
  EXPECT_FALSE(end.stopped);
  EXPECT_EQ(end.summary, "2 files processed, 1 erased");
  EXPECT_FALSE(run.Active());
}

// A file of 100 bytes whose engine finds 1000 bytes of named streams: they
// join the running job's total before their passes and stay in the done part.
TEST(EraseRun, ProgressCountsTheNamedStreamsTheEngineFound) {
  TEraseQueue queue;
  queue.Append(L"C:\\a", 100);
  queue.Append(L"C:\\b", 200);
  TEraseRun run(queue);
  run.Start(0);
  TEraseRun::Job job;
  ASSERT_EQ(run.Tick(job), Action::Dispatch);
  RunProgress p = run.Progress(0, 0, 0);
  EXPECT_EQ(p.bytesTotal, 300u) << "before the listing only the rows' sizes are known";
  p = run.Progress(1650, 0, 1000);
  EXPECT_EQ(p.bytesTotal, 1300u);
  EXPECT_EQ(p.bytesDone, 550u) << "1650 of 3 x 1100 bytes of passes written";
  EXPECT_EQ(p.unitsTotal, 1100u * 3 + 65536 + 200 * 3 + 65536);
  EraseReport report = Erased();
  report.streamsErased = 3;
  report.streamBytes = 1000;
  run.JobEnded(report);
  p = run.Progress(0, 0);
  EXPECT_EQ(p.bytesDone, 1100u);
  EXPECT_EQ(p.bytesTotal, 1300u);
  EXPECT_EQ(p.unitsDone, 1100u * 3 + 65536);
}

// A run of one pass: the passes written are the file's bytes once.
TEST(EraseRun, ProgressOfAOnePassRunCountsEachFileOnce) {
  TEraseQueue queue;
  queue.Append(L"C:\\a", 100);
  queue.Append(L"C:\\b", 200);
  TEraseRun run(queue);
  run.Start(0, 1);
  TEraseRun::Job job;
  ASSERT_EQ(run.Tick(job), Action::Dispatch);
  RunProgress p = run.Progress(100, 1000);
  EXPECT_EQ(p.bytesDone, 100u) << "the first file's one pass is written";
  EXPECT_EQ(p.unitsDone, 100u);
  EXPECT_EQ(p.unitsTotal, 100u + 65536u + 200u + 65536u);
  run.JobEnded(Erased());
  p = run.Progress(0, 1000);
  EXPECT_EQ(p.unitsDone, 100u + 65536u);
  EXPECT_EQ(FileUnits(100, 1), 100u + 65536u);
  EXPECT_EQ(FileUnits(100), 300u + 65536u);
}

TEST(EraseRun, AStopLetsTheRunningJobEndAndLeavesTheRest) {
  TEraseQueue queue;
  for (const wchar_t *file : {L"C:\\a", L"C:\\b", L"C:\\c"})
    queue.Append(file, 1);
  TEraseRun run(queue);
  // An earlier run failed on the last row; this one is stopped during its first.
  queue.SetState(2, RowState::Failed);
  run.FoldersListed(L"C:\\", {L"C:\\"});
  run.Start(0);
  TEraseRun::Job job;
  ASSERT_EQ(run.Tick(job), Action::Dispatch);
  EXPECT_EQ(run.Stop(), (std::vector<RunLine>{Info(L"Stopped by the user")}));
  EXPECT_TRUE(run.Stop().empty()) << "said once";
  EXPECT_EQ(run.Tick(job), Action::Wait);
  run.JobEnded(Erased());
  ASSERT_EQ(run.Tick(job), Action::End);
  const TEraseRun::RunEnd end = run.End();
  EXPECT_TRUE(end.stopped);
  EXPECT_EQ(end.summary, "Stopped: 1 file processed, 1 erased");
  EXPECT_TRUE(end.foldersToRemove.empty()) << "a stopped run removes no folder";
  EXPECT_EQ(run.FolderPaths(), std::vector<std::wstring>{L"C:\\"}) << "kept for the next run";
  // Only the row that was still waiting turns to Stopped. The first keeps its result, and the
  // third keeps Failed from the earlier run although this run did not get to it.
  EXPECT_EQ(queue.At(0).state, RowState::Erased);
  EXPECT_EQ(queue.At(1).state, RowState::Stopped);
  EXPECT_EQ(queue.At(2).state, RowState::Failed);
  EXPECT_TRUE(run.Stop().empty()) << "no run to stop";
}

// A file held by another program fails; once it is let go, its row is tried
// again: only the Failed rows wait again, and the second run counts only what
// it did.
TEST(EraseRun, FailedRowsTriedAgainAreCountedByTheirOwnRun) {
  TEraseQueue queue;
  for (const wchar_t *file : {L"C:\\held", L"C:\\plain", L"C:\\stopped"})
    queue.Append(file, 10);
  // A Stopped row is dispatched by the next run just like a Waiting one, so this run handles three
  // files.
  queue.SetState(2, RowState::Stopped);
  TEraseRun run(queue);
  run.Start(0);
  TEraseRun::Job job;
  ASSERT_EQ(run.Tick(job), Action::Dispatch);
  run.JobEnded(Failed("in use by another program"));
  ASSERT_EQ(run.Tick(job), Action::Dispatch);
  run.JobEnded(Erased());
  ASSERT_EQ(run.Tick(job), Action::Dispatch);
  run.JobEnded(Failed("not found"));
  ASSERT_EQ(run.Tick(job), Action::End);
  EXPECT_EQ(run.End().summary, "3 files processed, 1 erased");

  // The window takes the OK rows away first: a file erased is never handed
  // to the engine again.
  queue.RemoveIf([](const QueueRow &row) { return row.state == RowState::Erased; });
  EXPECT_EQ(queue.ResetFailed(), 2);
  EXPECT_EQ(queue.ResetFailed(), 0) << "nothing failed any more";
  ASSERT_EQ(queue.Count(), 2);
  EXPECT_EQ(queue.At(0).state, RowState::Waiting);
  EXPECT_EQ(queue.At(1).state, RowState::Waiting);
  EXPECT_STREQ(RowStateText(queue.At(0).state), "") << "the message is cleared";

  run.Start(0);
  ASSERT_EQ(run.Tick(job), Action::Dispatch);
  EXPECT_EQ(job.file, L"C:\\held");
  run.JobEnded(Erased());
  ASSERT_EQ(run.Tick(job), Action::Dispatch);
  EXPECT_EQ(job.file, L"C:\\stopped");
  run.JobEnded(Failed("not found"));
  ASSERT_EQ(run.Tick(job), Action::End);
  // Counted from the second Start: 2 ended and 1 erased, not the 5 and 2 that both runs make
  // together.
  EXPECT_EQ(run.FilesEnded(), 2);
  EXPECT_EQ(run.FilesErased(), 1);
  EXPECT_EQ(run.End().summary, "2 files processed, 1 erased");
}

TEST(EraseRun, AnEmptyListEndsAtOnce) {
  TEraseQueue queue;
  TEraseRun run(queue);
  run.Start(0);
  TEraseRun::Job job;
  EXPECT_TRUE(run.Active());
  ASSERT_EQ(run.Tick(job), Action::End);
  EXPECT_EQ(run.End().summary, "0 files processed, 0 erased");
}

TEST(EraseRun, FoldersAreRemovedDeepestFirstAndKeptOnesAreTriedAgain) {
  TEraseQueue queue;
  queue.Append(L"C:\\top\\sub\\deep\\f", 1);
  TEraseRun run(queue);
  run.FoldersListed(L"C:\\top", {L"C:\\top", L"C:\\top\\sub"});
  run.FoldersListed(L"C:\\top", {L"C:\\top\\sub\\deep"}); // a later slice of the same root
  run.FoldersListed(L"C:\\other", {L"C:\\other", L"C:\\top\\sub"});
  EXPECT_EQ(run.FolderQuestion(), "Erase 1 file in 4 folders? This cannot be undone.");
  run.Start(0);
  TEraseRun::Job job;
  ASSERT_EQ(run.Tick(job), Action::Dispatch);
  run.JobEnded(Failed("in use by another program"));
  ASSERT_EQ(run.Tick(job), Action::End);
  const TEraseRun::RunEnd end = run.End();
  EXPECT_EQ(end.foldersToRemove,
            (std::vector<std::wstring>{L"C:\\top\\sub\\deep", L"C:\\top\\sub", L"C:\\other", L"C:\\top"}));
  EXPECT_TRUE(run.FolderPaths().empty()) << "handed out";
  struct Tried {
    const wchar_t *folder;
    FolderOutcome outcome;
    const char *reason;
    std::vector<RunLine> lines;
  };
  const Tried tried[] = {
      {L"C:\\top\\sub\\deep",
       FolderOutcome::NotEmpty,
       "",
       {Error(L"Folder kept : C:\\top\\sub\\deep : not empty")}},
      {L"C:\\top\\sub",
       FolderOutcome::Failed,
       "is a link",
       {Error(L"Folder kept : C:\\top\\sub : is a link")}},
      {L"C:\\other", FolderOutcome::Removed, "", {Info(L"Folder removed : C:\\other")}},
      {L"C:\\top", FolderOutcome::Gone, "", {}},
  };
  for (const Tried &t : tried)
    EXPECT_EQ(run.FolderTried(t.folder, t.outcome, t.reason), t.lines);
  EXPECT_EQ(run.FolderPaths(), (std::vector<std::wstring>{L"C:\\top\\sub", L"C:\\top\\sub\\deep"}));
  // A folder's own named streams, erased before it: said also when it stays.
  EXPECT_EQ(run.FolderTried(L"C:\\x", FolderOutcome::Removed, "", 1),
            (std::vector<RunLine>{Info(L"Folder removed : C:\\x"),
                                  Info(L"Streams : C:\\x : 1 named stream erased")}));
  EXPECT_EQ(run.FolderTried(L"C:\\y", FolderOutcome::Failed, "could not be deleted (error 5)", 2),
            (std::vector<RunLine>{Error(L"Folder kept : C:\\y : could not be deleted (error 5)"),
                                  Info(L"Streams : C:\\y : 2 named streams erased")}));
}

TEST(EraseRun, AFolderIsForgottenWhenNoRowInsideIsLeft) {
  struct Case {
    const char *name;
    std::vector<const wchar_t *> rows;
    bool kept;
  };
  // Matching has to respect the path separator: C:\Dir2\f begins with C:\Dir but is not inside it,
  // and C:\Di is merely a shorter name.
  const Case cases[] = {
      {"a row inside", {L"C:\\Dir\\f"}, true},
      {"a row deeper inside, in other letter case", {L"c:\\dIR\\sub\\f"}, true},
      {"only a row beside it with a longer name", {L"C:\\Dir2\\f", L"C:\\Di"}, false},
      {"no row at all", {}, false},
  };
  for (const Case &c : cases) {
    TEraseQueue queue;
    for (const wchar_t *row : c.rows)
      queue.Append(row, 1);
    TEraseRun run(queue);
    run.FoldersListed(L"C:\\Dir", {L"C:\\Dir", L"C:\\Dir\\sub"});
    run.ForgetFoldersWithoutRows();
    // The two folders are kept or dropped together: in the first case no row lies in C:\Dir\sub,
    // yet it stays because its root still holds one.
    EXPECT_EQ(run.FolderPaths().size(), c.kept ? 2u : 0u) << c.name;
  }
}

TEST(EraseRun, FoldersArrivingDuringARunAreHandedBackAtItsEnd) {
  TEraseQueue queue;
  TEraseRun run(queue);
  run.Start(0);
  // The path is only set aside here. End returns it as a folder still to be listed, and until that
  // is done it does not count in FolderQuestion, which stays empty.
  run.ListAfterRun(L"C:\\late");
  TEraseRun::Job job;
  ASSERT_EQ(run.Tick(job), Action::End);
  EXPECT_EQ(run.End().foldersToList, std::vector<std::wstring>{L"C:\\late"});
  EXPECT_EQ(run.FolderQuestion(), "");
}

} // namespace
} // namespace vanix
