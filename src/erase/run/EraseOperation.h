#pragma once

// One erase operation, the same for the window and for vanixc: each program
// parses its own input, hands the operation the items and shows what its
// observer hears; everything between is here.
//
// The operation takes files, folders (listed on the lister's thread, in
// batches) and the Recycle Bin's items (each file erased together with the
// "$I" file that names it); it makes the engine (one set-up for the whole
// program), runs the rows one at a time on the worker's thread, removes the
// folders a complete run emptied, and words every log line.
//
// Threads: the lister and the worker call the notify given at construction
// (a posted window message, a console's wait); the owner then calls Pump on
// its own thread, and every observer call comes from Pump or from the call
// the owner made. Nothing here waits on the owner.
#include <cstdint>
#include <functional>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "erase/engine/EraseReport.h"
#include "erase/engine/OverwriteReachProbe.h"
#include "erase/recyclebin/RecycleBin.h"
#include "erase/run/EmptyFolderRemoval.h"
#include "erase/run/EngineSetUp.h"
#include "erase/run/EraseQueue.h"
#include "erase/run/EraseRun.h"
#include "util/WorkerThread.h"

namespace vanix {

class TFolderLister;
class TVanyxThd;

// How one row's erase ended.
struct RowEnd {
  std::wstring file;
  std::int64_t size = 0; // as listed
  // The engine's report; a Recycle Bin item whose "$I" file was not erased
  // is not erased either, and says why.
  EraseReport report;
  // The row's index now (-1 when it was removed meanwhile), its lines, its
  // caveats and their words.
  TEraseRun::JobOutcome outcome;
};

// What the operation tells its program. Every call comes on the owner's
// thread, from Pump or from the call the owner made.
class EraseObserver {
public:
  virtual ~EraseObserver() = default;
  // A line for the activity log (and a console's output).
  virtual void Logged(const RunLine &line) = 0;
  // Rows [first, first + count) were appended (a batch of a listing, the
  // Recycle Bin's items, files given).
  virtual void RowsAdded(int first, int count) = 0;
  // A folder (or a part of one) that could not be listed, with the reason.
  virtual void FolderNotListed(const std::wstring &folder, const std::string &reason) = 0;
  // The last folder under way has been listed whole.
  virtual void ListingEnded() = 0;
  // The row is handed to the worker.
  virtual void RowStarted(int index) = 0;
  virtual void RowEnded(const RowEnd &end) = 0;
  // One emptied folder of a complete run was tried.
  virtual void FolderTried(const std::wstring &folder, const FolderTry &tried) = 0;
  // The run has ended, its folders tried; the rows a stop left are Stopped.
  // The folders that arrived during the run (`end.foldersToList`) are the
  // program's to add now. A program that asks the user something here posts
  // it first: the operation is inside Pump.
  virtual void RunEnded(const TEraseRun::RunEnd &end) = 0;
};

class EraseOperation {
public:
  // The rows are `queue`'s (the window's list shows them); the notify is
  // called on the workers' threads whenever Pump has work.
  EraseOperation(TEraseQueue &queue, WorkerNotify notify, EraseObserver &observer);
  // Stops a listing; waits for the file being erased (a file is never left
  // half erased).
  ~EraseOperation();
  EraseOperation(const EraseOperation &) = delete;
  EraseOperation &operator=(const EraseOperation &) = delete;

  // The engine's set-up, read when a run starts.
  EraseSettings settings;

  TEraseRun &Run() { return run_; }
  const TEraseRun &Run() const { return run_; }

  // --- Items ---
  // Files with their sizes, each unless it is listed already; answers how
  // many rows were added (RowsAdded heard of them).
  int AddFiles(const std::vector<std::pair<std::wstring, std::int64_t>> &files);
  // A folder's files, listed on the lister's thread; during a run, after it.
  void AddFolder(const std::wstring &root);
  // The items of the Recycle Bin: a file item erases its "$I" file with it,
  // a folder item is listed and its "$I" file is a row of its own.
  void AddRecycleBinItems(const std::vector<RecycleBinItem> &items);
  // Folders are being listed.
  bool Listing() const { return listingRoots_ > 0; }
  // More listed batches wait for the next Pump: a program may show the rows
  // of those that arrive together once.
  bool BatchesWaiting() const { return batchesWaiting_; }
  // Removes the rows `remove` picks (in one pass, in order), also during a
  // run; answers how many. Rows are removed through here, or through the
  // queue when no run is under way.
  int RemoveRows(const std::function<bool(const QueueRow &)> &remove);
  // Drops what is being listed and every row's folder: the list was emptied.
  void Forget();

  // --- The run ---
  // Asks what each drive of the rows is, once each, before the question of a
  // run (TEraseRun::RunQuestion): files on a solid-state or flash drive
  // carry its caveat.
  void LearnDrives(DriveMediumCache &drives);
  // Starts a run over the rows; the first file is handed out at once.
  void Start(std::uint64_t nowMs);
  // Nothing more is handed out; the running file finishes, then the run ends
  // (at once when none runs).
  void Stop();
  bool Active() const { return run_.Active(); }
  RunProgress Progress(std::uint64_t nowMs) const;

  // Ends the lister and the worker (the file being erased finishes first):
  // a window going away calls it before what the worker uses goes.
  void EndWorkers();

  // Takes what the workers have: one batch of a listing (another notify
  // follows when more wait, so that a window answers input in between), the
  // ended file (the next one is handed out at once), the end of the run.
  void Pump();

private:
  void Log(const std::wstring &text, RunLineLevel level = RunLineLevel::Info);
  void LogAll(const std::vector<RunLine> &lines);
  void TakeBatch();
  void TakeFinishedJobs();
  // False when no ended job waits.
  bool TakeFinishedJob();
  // The queued job, taken by the worker, becomes the run's running one.
  bool TakeQueuedJob();
  // Hands the worker the run's next rows, to take one after the other.
  void QueueWaiting();
  // Takes the queued jobs back; answers how many the worker took already
  // (they stay, the oldest first).
  std::size_t RecallQueued();
  // Takes the queued jobs back, and has the run take those the worker did.
  void Settle();
  std::wstring CompanionOf(RowId row) const;
  // Hands out files until one runs; false when nothing more is to be handed
  // out and nothing runs: the run's end is due.
  bool DispatchNext();
  // DispatchNext, and the run's end when it is due.
  void Advance();
  void EndRun();
  void StartWorker();

  TEraseQueue &queue_;
  WorkerNotify notify_;
  EraseObserver &observer_;
  TEraseRun run_;
  // Rows of Recycle Bin items and the "$I" file each one erases with it.
  std::unordered_map<RowId, std::wstring> companions_;
  bool binTouched_ = false;         // the shell hears of it at the run's end
  std::uint64_t jobSerial_ = 0;     // the last serial handed out
  std::uint64_t runningSerial_ = 0; // the run's running job's
  struct QueuedJob {
    RowId row = 0;
    std::uint64_t serial = 0;
  };
  // The rows the worker holds for after the running one, in order.
  std::deque<QueuedJob> queued_;
  static constexpr std::size_t kQueuedFilesMost = 64;
  int listingRoots_ = 0;
  bool batchesWaiting_ = false;
  // The threads last: they end before what they use goes.
  std::unique_ptr<TFolderLister> lister_;
  std::unique_ptr<TVanyxThd> worker_;
};

} // namespace vanix
