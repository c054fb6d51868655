#include "erase/run/EraseOperation.h"

#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "erase/run/FolderListing.h"
#include "erase/run/RunProgress.h"
#include "erase/run/U_VanyxThd.h"
#include "shell/OrmandFiles.h"
#include "shell/WidePath.h"

namespace vanix {

EraseOperation::EraseOperation(TEraseQueue &queue, WorkerNotify notify, EraseObserver &observer)
    : queue_(queue), notify_(std::move(notify)), observer_(observer), run_(queue) {}

EraseOperation::~EraseOperation() = default;

void EraseOperation::Log(const std::wstring &text, RunLineLevel level) {
  observer_.Logged(RunLine{level, text});
}

void EraseOperation::LogAll(const std::vector<RunLine> &lines) {
  for (const RunLine &line : lines)
    observer_.Logged(line);
}

int EraseOperation::AddFiles(const std::vector<std::pair<std::wstring, std::int64_t>> &files) {
  const int first = queue_.Count();
  queue_.Reserve(files.size());
  for (const auto &[file, size] : files)
    queue_.Append(file, size);
  const int added = queue_.Count() - first;
  if (added > 0)
    observer_.RowsAdded(first, added);
  return added;
}

void EraseOperation::AddFolder(const std::wstring &root) {
  if (run_.Active()) {
    // Its files are listed when the run has ended: the question before a run
    // over folders must have counted them.
    Log(L"Folder added, listed after the run : " + root);
    run_.ListAfterRun(root);
    return;
  }
  Log(L"Folder added : " + root);
  if (!lister_)
    lister_ = std::make_unique<TFolderLister>(notify_);
  lister_->List(root);
  ++listingRoots_;
}

void EraseOperation::AddRecycleBinItems(const std::vector<RecycleBinItem> &items) {
  Log(L"Recycle Bin : " + Utf8ToWide(CountedText(static_cast<long long>(items.size()), "item", "items")));
  binTouched_ = binTouched_ || !items.empty();
  for (const RecycleBinItem &item : items) {
    const int first = queue_.Count();
    if (item.contentIsFolder) {
      // The folder's files through the folder listing; its information file
      // is the row that carries the item's name.
      AddFolder(item.contentPath);
      if (!item.infoPath.empty())
        queue_.Append(item.infoPath, WideFileSize(item.infoPath), item.displayName);
    } else {
      const std::wstring &file = item.contentPath.empty() ? item.infoPath : item.contentPath;
      const RowId row = queue_.Append(file, WideFileSize(file), item.displayName);
      if (row != 0 && !item.contentPath.empty() && !item.infoPath.empty())
        companions_[row] = item.infoPath;
    }
    if (queue_.Count() > first)
      observer_.RowsAdded(first, queue_.Count() - first);
  }
}

int EraseOperation::RemoveRows(const std::function<bool(const QueueRow &)> &remove) {
  // The queued files are taken back first, and those the worker has
  // started already made the run's: a row is never removed under a file the
  // run does not know it erases.
  Settle();
  const int removed = queue_.RemoveIf(remove);
  if (removed > 0)
    run_.ForgetFoldersWithoutRows();
  QueueWaiting();
  return removed;
}

std::size_t EraseOperation::RecallQueued() {
  const std::size_t recalled = worker_->Recall();
  queued_.resize(queued_.size() - std::min(recalled, queued_.size())); // the last ones
  return queued_.size();                                               // taken by the worker
}

void EraseOperation::Settle() {
  if (queued_.empty())
    return;
  // Each file the worker took, it took at the end of the one before: those
  // ends wait, the oldest first, and taking them makes the taken files the
  // run's one after the other (the run goes on: it does not end under the
  // caller).
  for (std::size_t taken = RecallQueued(); taken > 0; --taken)
    TakeFinishedJob();
}

void EraseOperation::Forget() {
  Settle();
  lister_.reset(); // what is not yet listed is dropped
  listingRoots_ = 0;
  batchesWaiting_ = false;
  run_.ForgetFolders();
  companions_.clear();
}

void EraseOperation::LearnDrives(DriveMediumCache &drives) {
  std::map<std::wstring, MediumKind> kinds;
  for (const std::wstring &drive : run_.RowDrives())
    kinds.emplace(drive, drives.KindOf(drive));
  run_.DrivesKnown(std::move(kinds));
}

void EraseOperation::Start(std::uint64_t nowMs) {
  run_.Start(nowMs, PassesOf(settings.method));
  LogAll(run_.DriveLines());
  Advance();
}

void EraseOperation::Stop() {
  const std::vector<RunLine> lines = run_.Stop();
  if (lines.empty())
    return;
  // The queued files stay untouched, but for those the worker took before
  // the stop came: they are the run's, and they finish.
  if (!queued_.empty())
    RecallQueued();
  LogAll(lines);
  if (!queue_.Busy())
    Advance(); // nothing runs: the run ends now
}

RunProgress EraseOperation::Progress(std::uint64_t nowMs) const {
  if (!queue_.Busy() || !worker_)
    return run_.Progress(0, nowMs);
  const std::uint64_t counting = worker_->CountingSerial();
  if (counting == runningSerial_)
    return run_.Progress(worker_->BytesWritten(), nowMs, worker_->StreamBytesListed());
  // The worker has gone on to the queued file before its end was taken: the
  // running one is written whole. Not started yet: nothing written.
  return run_.Progress(counting > runningSerial_ ? std::numeric_limits<std::uint64_t>::max() : 0, nowMs);
}

void EraseOperation::EndWorkers() {
  lister_.reset();
  listingRoots_ = 0;
  batchesWaiting_ = false;
  worker_.reset();
}

void EraseOperation::Pump() {
  if (lister_)
    TakeBatch();
  if (worker_ && queue_.Busy()) {
    TakeFinishedJobs();
    QueueWaiting(); // tops the worker's files up again
  }
}

void EraseOperation::TakeFinishedJobs() {
  // Several may wait (the worker goes on to the queued files and tells of
  // their ends now and then), and a console's wait wakes once for all.
  while (worker_ && queue_.Busy() && TakeFinishedJob()) {
  }
}

void EraseOperation::TakeBatch() {
  bool more = false;
  std::optional<ListingBatch> taken = lister_->TakeBatch(more);
  batchesWaiting_ = more;
  if (more && notify_)
    notify_(); // one batch a call: a window answers input in between
  if (!taken)
    return;
  ListingBatch &batch = *taken;
  for (const std::string &unreadable : batch.unreadable) {
    Log(L"Folder not listed : " + Utf8ToWide(unreadable), RunLineLevel::Error);
    const std::size_t split = unreadable.rfind(" : ");
    observer_.FolderNotListed(Utf8ToWide(unreadable.substr(0, split)), split == std::string::npos
                                                                           ? "could not be listed"
                                                                           : unreadable.substr(split + 3));
  }
  run_.FoldersListed(batch.root, batch.folders);
  const int first = queue_.Count();
  // The paths move into the rows: a folder's 100,000 are not copied again.
  queue_.Reserve(batch.files.size());
  for (ListedFile &file : batch.files)
    queue_.Append(std::move(file.path), file.size);
  if (queue_.Count() > first)
    observer_.RowsAdded(first, queue_.Count() - first);
  if (batch.complete) {
    Log(L"Folder listed : " + batch.root);
    if (--listingRoots_ == 0)
      observer_.ListingEnded();
  }
}

void EraseOperation::StartWorker() {
  worker_ = std::make_unique<TVanyxThd>(notify_);
  worker_->Settings = settings;
  if (!worker_->Start())
    worker_.reset();
}

bool EraseOperation::TakeFinishedJob() {
  std::optional<TVanyxThd::Finished> finished = worker_->TakeFinished();
  if (!finished)
    return false;
  if (finished->Done.Serial != runningSerial_)
    return true; // not this run's: dropped
  RowEnd end;
  end.file = finished->Done.FilePath;
  const int index = queue_.IndexOf(finished->Done.Row);
  end.size = index >= 0 ? queue_.At(index).size : 0;
  end.report = std::move(finished->Report);
  if (end.report.erased)
    companions_.erase(finished->Done.Row); // a failed item keeps it for the next run
  end.outcome = run_.JobEnded(end.report);
  // The next file is the run's before the program shows this one: the
  // worker has taken the queued one already, or takes the next one now; it
  // would otherwise wait for the row, the log and the screen.
  const bool more = !queued_.empty() ? TakeQueuedJob() : DispatchNext();
  LogAll(end.outcome.lines);
  observer_.RowEnded(end);
  if (!more)
    EndRun();
  return true;
}

bool EraseOperation::TakeQueuedJob() {
  const QueuedJob taken = queued_.front();
  queued_.pop_front();
  TEraseRun::Job job;
  // The worker took it the moment the last file ended: it runs, stop or not.
  // Rows are only appended while it is queued (RemoveRows settles first),
  // so it is the run's next row.
  const TEraseQueue::TickAction action = run_.Tick(job, true);
  if (action != TEraseQueue::TickAction::Dispatch || job.row != taken.row) {
    // Not reached; said rather than left to count another row's file.
    Log(L"Erase run : the queued file is not the next row", RunLineLevel::Error);
    return action == TEraseQueue::TickAction::Dispatch;
  }
  runningSerial_ = taken.serial;
  observer_.RowStarted(job.index);
  return true;
}

void EraseOperation::QueueWaiting() {
  if (!worker_ || !run_.Active() || run_.Stopping() || !queue_.Busy())
    return;
  // The rows after those queued, up to a bound: a stop or a removal takes
  // them back, and the worker's copies of the paths stay few.
  for (int index = queue_.NextIndex() + static_cast<int>(queued_.size());
       index < queue_.Count() && queued_.size() < kQueuedFilesMost; ++index) {
    const QueueRow &row = queue_.At(index);
    TVanyxThd::Job next{row.file, row.id, ++jobSerial_, CompanionOf(row.id)};
    if (!worker_->Queue(std::move(next)))
      return;
    queued_.push_back(QueuedJob{row.id, jobSerial_});
  }
}

std::wstring EraseOperation::CompanionOf(RowId row) const {
  const auto companion = companions_.find(row);
  return companion == companions_.end() ? std::wstring() : companion->second;
}

void EraseOperation::Advance() {
  if (!DispatchNext())
    EndRun();
}

bool EraseOperation::DispatchNext() {
  for (;;) {
    TEraseRun::Job job;
    switch (run_.Tick(job)) {
    case TEraseQueue::TickAction::Wait:
      return true;
    case TEraseQueue::TickAction::End:
      return false;
    case TEraseQueue::TickAction::Dispatch:
      break;
    }
    observer_.RowStarted(job.index);
    if (!worker_)
      StartWorker();
    TVanyxThd::Job handed{job.file, job.row, ++jobSerial_, CompanionOf(job.row)};
    if (worker_ && worker_->Dispatch(std::move(handed))) {
      runningSerial_ = jobSerial_;
      QueueWaiting();
      return true;
    }
    // No thread to run the job: it ends at once as failed, and the run goes
    // on with the next file.
    RowEnd end;
    end.file = job.file;
    end.size = static_cast<std::int64_t>(job.size);
    end.report.reason = "no thread could be started for it";
    end.outcome = run_.JobEnded(end.report);
    LogAll(end.outcome.lines);
    observer_.RowEnded(end);
  }
}

void EraseOperation::EndRun() {
  worker_.reset(); // idle now: ends at once
  TEraseRun::RunEnd end = run_.End();
  const auto streamPasses = static_cast<std::size_t>(PassesOf(settings.method));
  for (const std::wstring &folder : end.foldersToRemove) {
    const FolderTry tried = RemoveEmptyFolder(folder, streamPasses);
    LogAll(run_.FolderTried(folder, tried.outcome, tried.reason, tried.streamsErased));
    observer_.FolderTried(folder, tried);
  }
  if (std::exchange(binTouched_, false))
    NotifyRecycleBinChanged(); // the desktop's bin shows what is left
  observer_.RunEnded(end);
}

} // namespace vanix
