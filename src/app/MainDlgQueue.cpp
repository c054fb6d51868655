// The erase run: the Delete (Stop) button, the worker's completions, the
// progress displays and the end of a run.
//
// Jobs run one at a time on the run's one worker thread. A completion is
// posted by the worker; its handler updates the row and hands over the next
// job at once. The 100 ms timer draws the progress by bytes and the status
// line, and is the Part of the run that notices its end.
#include "app/U_MainDlg.h"

#include <algorithm>

#include "app/U_MsgDlg.h"
#include "erase/run/EmptyFolderRemoval.h"
#include "erase/engine/OverwriteReachProbe.h"
#include "erase/run/EraseRun.h"
#include "erase/run/RunProgress.h"
#include "erase/engine/U_Amnesia.h"
#include "erase/run/U_VanyxThd.h"
#include "erase/recyclebin/RecycleBin.h"
#include "wingui/AccessibleControl.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"

namespace vanix {

namespace {

constexpr std::uint64_t kAnnounceIntervalMs = 3000;

} // namespace

void TMainDlg::SetTimer(bool on) {
  if (on)
    ::SetTimer(handle_, kTimerId, kTimerInterval, nullptr);
  else
    ::KillTimer(handle_, kTimerId);
  timerOn_ = on;
}

void TMainDlg::EnableSelectionMenu(bool enabled) {
  // The menu bar is drawn again only when the item really changes: a run
  // enables it after every file, and a redraw per file costs more than a
  // small file's erase.
  const UINT previous = ::EnableMenuItem(mainMenu_, 1, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
  const bool wasEnabled = previous != static_cast<UINT>(-1) && !(previous & (MF_GRAYED | MF_DISABLED));
  if (previous == static_cast<UINT>(-1) || wasEnabled != enabled)
    ::DrawMenuBar(handle_);
}

void TMainDlg::SetProgressMax(int value) {
  ::SendMessageW(pb_, PBM_SETRANGE32, 0, value);
  if (taskProgress_)
    taskProgress_->SetMax(value);
}

void TMainDlg::SetProgressPosition(int value) {
  const auto previous = static_cast<int>(::SendMessageW(pb_, PBM_SETPOS, static_cast<WPARAM>(value), 0));
  // Readers hear of the bar's value when its percent changes.
  if (previous * 100 / kProgressScale != value * 100 / kProgressScale)
    ::NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, pb_, OBJID_CLIENT, CHILDID_SELF);
  if (taskProgress_)
    taskProgress_->SetPosition(value);
}

void TMainDlg::SetStatusText(const std::string &text) {
  const std::wstring wide = Utf8ToWide(text);
  wchar_t shown[512] = {};
  ::GetWindowTextW(status_, shown, 512);
  if (wide == shown) // unchanged text is not drawn again every tick
    return;
  ::SetWindowTextW(status_, wide.c_str());
  // Readers hear each change, but during a run not every tick's: a sentence
  // every few seconds can be followed.
  const std::uint64_t now = ::GetTickCount64();
  if ((!Running() && !Wiping()) || now - lastAnnounceMs_ >= kAnnounceIntervalMs) {
    AnnounceTextChange(status_);
    lastAnnounceMs_ = now;
  }
}

bool TMainDlg::ConfirmRun() {
  // Each drive of the run asked once, before its question; a volume opened
  // with no access rights answers at once.
  DriveMediumCache cache;
  if (driveMediumQuery_)
    cache.Query = driveMediumQuery_;
  std::map<std::wstring, MediumKind> kinds;
  for (const std::wstring &drive : run_.RowDrives())
    kinds.emplace(drive, cache.KindOf(drive));
  run_.DrivesKnown(std::move(kinds));
  const std::string question = run_.RunQuestion();
  if (question.empty())
    return true;
  return ::MessageBoxW(handle_, Utf8ToWide(question).c_str(), AnsiToWide(kAppTitle).c_str(),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void TMainDlg::WriteRunLines(const std::vector<RunLine> &lines) {
  for (const RunLine &line : lines)
    WriteLog(line.text, line.level == RunLineLevel::Error ? LogLevel::Error : LogLevel::Info);
}

void TMainDlg::delete_btnClick() {
  if (Wiping()) {
    StopFreeSpaceWipe();
    return;
  }
  if (Running()) {
    RequestStop();
    return;
  }
  if (Listing() || !ConfirmRun())
    return;
  run_.Start(::GetTickCount64(), Passes());
  WriteRunLines(run_.DriveLines());
  runTrail_ = std::make_unique<RunTrail>(kTrailWindowProgram, trailLevel_);
  trailCounts_ = {};
  trailStartMs_ = ::GetTickCount64();
  SetProgressMax(kProgressScale);
  SetProgressPosition(0);
  ::SetWindowTextW(deleteBtn_, L"Stop");
  EnableSelectionMenu(false);
  EnableWipeItem();
  SetTimer(true);
  tmrTimer(); // the first file starts now, not a tick later
}

void TMainDlg::RequestStop() {
  const std::vector<RunLine> lines = run_.Stop();
  if (lines.empty())
    return;
  WriteRunLines(lines);
  ::EnableWindow(deleteBtn_, FALSE); // the running file finishes first
  if (!run_.Busy())
    tmrTimer();
}

void TMainDlg::DispatchJob(const TEraseRun::Job &job) {
  if (!HandToWorker(job))
    JobNotStarted(job);
}

bool TMainDlg::HandToWorker(const TEraseRun::Job &job) {
  if (!worker_) {
    worker_ = std::make_unique<TVanyxThd>(handle_, kMsgJobTerminated);
    worker_->OnStep = eraseStepHook_;
    worker_->Holders = holderQuery_;
    worker_->Witness = eraseRecord_.get();
    worker_->Method = Passes() == 1 ? kEraseOnce : kEraseThreeTimes;
    if (!worker_->Start())
      worker_.reset();
  }
  const std::uint64_t serial = ++jobSerial_;
  return worker_ && worker_->Dispatch(TVanyxThd::Job{job.file, job.row, serial});
}

void TMainDlg::JobNotStarted(const TEraseRun::Job &job) {
  // No thread to run the job: it ends at once as failed, and the run goes on
  // from the next tick.
  const TEraseRun::JobOutcome outcome = run_.JobNotRun();
  TrailItemFailed(job.file, "no thread could be started for it");
  WriteRunLines(outcome.lines);
  if (outcome.index >= 0)
    ShowRow(outcome.index);
}

void TMainDlg::tmrTimer() {
  TEraseRun::Job job;
  switch (run_.Tick(job)) {
  case TEraseQueue::TickAction::Wait:
    ShowProgress();
    return;
  case TEraseQueue::TickAction::Dispatch:
    ShowRow(job.index);
    DispatchJob(job);
    return;
  case TEraseQueue::TickAction::End:
    EndRun();
    return;
  }
}

void TMainDlg::ShowProgress() {
  if (!Running())
    return;
  const bool busy = run_.Busy() && worker_;
  const std::uint64_t written = busy ? worker_->BytesWritten() : 0;
  const std::uint64_t streamBytes = busy ? worker_->StreamBytesListed() : 0;
  const RunProgress progress = run_.Progress(written, ::GetTickCount64(), streamBytes);
  SetProgressPosition(ProgressPosition(progress));
  SetStatusText(RunStatusText(progress));
}

void TMainDlg::RemoveEmptiedFolders(const std::vector<std::wstring> &folders) {
  for (const std::wstring &folder : folders) {
    const FolderTry tried = RemoveEmptyFolder(folder);
    WriteRunLines(run_.FolderTried(folder, tried.outcome, tried.reason, tried.streamsErased));
    if (tried.outcome == FolderOutcome::Removed)
      ++trailCounts_.foldersRemoved;
    if (tried.outcome == FolderOutcome::NotEmpty || tried.outcome == FolderOutcome::Failed) {
      ++trailCounts_.foldersKept;
      TrailItemFailed(folder, tried.outcome == FolderOutcome::NotEmpty ? "folder kept: not empty"
                                                                       : "folder kept: " + tried.reason);
    }
  }
}

void TMainDlg::EndRun() {
  SetTimer(false);
  worker_.reset(); // idle now: ends at once
  const TEraseRun::RunEnd end = run_.End();
  if (end.stopped)
    ::InvalidateRect(lst_, nullptr, FALSE); // the rows the stop left
  RemoveEmptiedFolders(end.foldersToRemove);
  trailCounts_.seconds = (::GetTickCount64() - trailStartMs_) / 1000;
  EndRunTrail(end.stopped);
  if (std::exchange(binChanged_, false))
    NotifyRecycleBinChanged(); // the desktop's bin shows what is left
  SetStatusText(end.summary);
  ::SetWindowTextW(deleteBtn_, L"Delete");
  ::EnableWindow(deleteBtn_, FALSE);
  EnableSelectionMenu(true);
  EnableWipeItem();
  if (closeAfterRun_) {
    SetProgressPosition(0);
    ::PostMessageW(handle_, WM_CLOSE, 0, 0);
    return;
  }
  if (!end.stopped)
    ShowSimpleMessage(handle_, kAppTitle, "Done !");
  SetProgressPosition(0);
  // Folders that arrived during the run are listed now.
  for (const std::wstring &folder : end.foldersToList)
    AddPath(folder);
}

void TMainDlg::JobTerminated(std::uint64_t serial) {
  if (!worker_ || serial != jobSerial_)
    return;
  std::optional<TVanyxThd::Finished> finished = worker_->TakeFinished();
  if (!finished)
    return;
  const EraseReport &report = finished->Report;
  // The engine has already seen the file gone under both names.
  EngineReport ended{report.Erased,     report.Reason,        report.RemainingPath,
                     report.OtherNames, report.Note,          worker_->BytesWritten(),
                     report.Caveats,    report.StreamsErased, report.StreamBytes};
  if (const auto info = binInfoFiles_.find(finished->Done.Row); info != binInfoFiles_.end()) {
    // A Recycle Bin item is OK only when its information file, which names
    // the original, is erased as well (a few hundred bytes: erased here).
    if (ended.erased) {
      TAmnesia engine;
      engine.MoveToRandomName = true;
      engine.Witness = eraseRecord_.get();
      const EraseReport infoReport = engine.Erase(info->second, kEraseThreeTimes, true);
      if (!infoReport.Erased) {
        ended.erased = false;
        ended.reason = "its Recycle Bin information " + WideToUtf8(info->second) + " : " + infoReport.Reason;
      }
    }
    if (ended.erased)
      binInfoFiles_.erase(info); // a failed item keeps it for the next run
  }
  const TEraseRun::JobOutcome outcome = run_.JobEnded(ended);
  // The worker waits idle until its next file comes: that file is handed over
  // first, and the ended row and its log lines are shown while it runs (they
  // cost as much as a small file's erase). The end of the run comes last, so
  // that the log says this file before the run's summary.
  TEraseRun::Job next;
  const TEraseQueue::TickAction action = timerOn_ ? run_.Tick(next) : TEraseQueue::TickAction::Wait;
  const bool started = action == TEraseQueue::TickAction::Dispatch && HandToWorker(next);
  if (outcome.erased) {
    if (outcome.index >= 0)
      trailCounts_.bytesErased +=
          static_cast<std::uint64_t>(std::max<std::int64_t>(queue_.At(outcome.index).size, 0));
  } else {
    TrailItemFailed(finished->Done.FilePath, ended.reason.empty() ? "still exists" : ended.reason);
  }
  WriteRunLines(outcome.lines);
  if (outcome.index >= 0)
    ShowRowMessage(outcome.index); // a row's caveat or holder is read whole
  if (action == TEraseQueue::TickAction::Dispatch) {
    ShowRow(next.index);
    if (!started)
      JobNotStarted(next);
  } else if (action == TEraseQueue::TickAction::End) {
    EndRun();
  }
}

void TMainDlg::Cleanlogfile1Click() {
  if (logFileName_.empty() || !FileHasContent(logFileName_))
    return;
  TAmnesia engine;
  engine.MoveToRandomName = true;
  engine.Erase(logFileName_, kEraseThreeTimes, true);
}

} // namespace vanix
