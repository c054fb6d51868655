#pragma once

// One erase run over the queue's rows, without a Windows call: the window and
// the console program both drive it and write the same log lines.
//
// The run owns what a run counts (files ended, erased, failed; the progress by
// bytes), each row's state, the folders that came in as folders (removed after
// a complete run, deepest first) and the end of the run. The caller does the
// platform's part: it hands each job to the engine and gives the report back,
// and it removes each folder the run names and tells the run how that went.
//
// Driving it, from a window's timer or from a console's loop:
//   run.Start(now);
//   for (;;) switch (run.Tick(job)) {
//     case Dispatch: report = erase(job.file); lines = run.JobEnded(report).lines; break;
//     case Wait:     progress = run.Progress(bytesWrittenSoFar, now); break;
//     case End:      end = run.End(); for each end.foldersToRemove: run.FolderTried(...);
//   }
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "erase/run/EraseQueue.h"
#include "erase/engine/EraseReport.h"
#include "erase/engine/OverwriteReach.h"
#include "erase/run/RunProgress.h"

namespace vanix {

enum class RunLineLevel { Info, Error };

// One line for the log (and for a console's output).
struct RunLine {
  RunLineLevel level = RunLineLevel::Info;
  std::wstring text;
  bool operator==(const RunLine &) const = default;
};

// How the removal of one emptied folder went.
enum class FolderOutcome {
  Removed,
  Gone,     // not there any more: nothing to say
  NotEmpty, // still holds a file: kept, tried again after the next run
  Failed,   // another reason (logged): kept as well
};

class TEraseRun {
public:
  explicit TEraseRun(TEraseQueue &queue) : queue_(queue) {}
  TEraseRun(const TEraseRun &) = delete;
  TEraseRun &operator=(const TEraseRun &) = delete;

  // --- Folders that came in as folders ---
  // A slice of a listed folder: its root and the folders found (the root
  // itself among them).
  void FoldersListed(const std::wstring &root, const std::vector<std::wstring> &folders);
  // Every such folder, with its subfolders, once each, sorted.
  std::vector<std::wstring> FolderPaths() const;
  // "Erase 3 files in 2 folders? This cannot be undone." before a run over
  // folders; empty when no folder came in.
  std::string FolderQuestion() const;
  // A folder whose rows the user all took away is not removed by a later run:
  // its files are no longer meant.
  void ForgetFoldersWithoutRows();
  void ForgetFolders() { folders_.clear(); }
  // A folder that arrives while a run goes on is listed after it, so that the
  // question before a run always counts what it erases.
  void ListAfterRun(std::wstring folder) { foldersAfterRun_.push_back(std::move(folder)); }

  // --- The drives of the rows ---
  // Each drive the rows lie on, once ("D:", "\\server\share"), sorted.
  std::vector<std::wstring> RowDrives() const;
  // What each drive's device is (asked once a run, before its question):
  // files on a solid-state or flash drive carry its caveat.
  void DrivesKnown(std::map<std::wstring, MediumKind> kinds) { drives_ = std::move(kinds); }
  // The question before a run: FolderQuestion, and on a solid-state or flash
  // drive one sentence per such drive, then also for files added one by one
  // ("Erase 2 files? This cannot be undone. D: is a solid-state drive: ...").
  // Empty when the run needs no question.
  std::string RunQuestion() const;
  // The drive notes for the log, once a run: "Note : D: is a solid-state drive: ...".
  std::vector<RunLine> DriveLines() const;

  // --- The run ---
  struct Job {
    RowId row = 0;
    int index = -1;
    std::wstring file;
    std::uint64_t size = 0;
  };
  // Starts a run over every row, from the first; `nowMs` is any millisecond
  // clock, read again by Progress. `passes`: what the engine writes of each
  // file, which the progress counts (1 or 3).
  void Start(std::uint64_t nowMs, int passes = kPassesPerFile);
  bool Active() const { return active_; }
  bool Busy() const { return queue_.Busy(); }
  bool Stopping() const { return queue_.Stopping(); }
  // Dispatch: `job` is the next file, its row is Running (hand it to the
  // engine). Wait: a job still runs. End: call End().
  // `evenWhenStopping`: see TEraseQueue::Tick.
  TEraseQueue::TickAction Tick(Job &job, bool evenWhenStopping = false);

  struct JobOutcome {
    int index = -1; // the row's index now, -1 when the user removed it meanwhile
    bool erased = false;
    std::vector<RunLine> lines;
    // For an erased file: its caveats, the drive's among them, and their words.
    std::vector<Caveat> caveats;
    CaveatWords words;
  };
  // The running job ended with the engine's report.
  JobOutcome JobEnded(const EraseReport &report);
  // The running job could not be handed to an engine: it ends as Failed.
  JobOutcome JobNotRun();
  // Nothing more is dispatched; the running job finishes. Answers the line to
  // log, none when the run was stopped already or is not running.
  std::vector<RunLine> Stop();

  // The progress, with what the running job has written so far and the bytes
  // of the named streams the engine found on its file (known before their
  // passes, not when the row was listed).
  RunProgress Progress(std::uint64_t runningBytesWritten, std::uint64_t nowMs,
                       std::uint64_t runningStreamBytes = 0) const;
  int FilesEnded() const { return filesEnded_; }
  int FilesErased() const { return filesErased_; }
  int FilesFailed() const { return filesEnded_ - filesErased_; }
  int FilesWithCaveats() const { return filesWithCaveats_; }

  struct RunEnd {
    bool stopped = false;
    // "3 files processed, 2 erased", "Stopped: 1 file processed, 1 erased",
    // "3 files processed, 3 erased (1 with a caveat)".
    std::string summary;
    // After a complete run: every folder that came in as a folder, deepest
    // first. Remove each and tell FolderTried how it went.
    std::vector<std::wstring> foldersToRemove;
    // Folders that arrived during the run: to be listed now.
    std::vector<std::wstring> foldersToList;
  };
  // Ends the run once Tick has answered End. Rows a stop left are Stopped.
  RunEnd End();
  // The outcome of removing one of RunEnd::foldersToRemove (`reason`: why a
  // Failed folder stays, in the log's words). A kept folder is tried again
  // after the next run. Answers the line to log.
  // `streamsErased`: the folder's own named streams erased before it.
  std::vector<RunLine> FolderTried(const std::wstring &folder, FolderOutcome outcome,
                                   const std::string &reason = {}, std::uint32_t streamsErased = 0);

private:
  JobOutcome EndJob(const EraseReport &report);

  TEraseQueue &queue_;
  bool active_ = false;
  std::uint64_t startMs_ = 0;
  std::uint64_t passes_ = kPassesPerFile;
  RowId runningRow_ = 0;
  std::wstring runningFile_;
  std::uint64_t runningSize_ = 0; // the listed size of the file being erased
  int filesEnded_ = 0;
  int filesErased_ = 0;
  int filesWithCaveats_ = 0;
  std::map<std::wstring, MediumKind> drives_;
  std::uint64_t bytesDone_ = 0; // listed sizes of the ended files
  std::uint64_t unitsDone_ = 0; // and the work they stood for
  struct AddedFolder {
    std::wstring root;
    std::vector<std::wstring> folders; // the root and its subfolders
  };
  std::vector<AddedFolder> folders_;
  std::vector<std::wstring> foldersAfterRun_;
};

} // namespace vanix
