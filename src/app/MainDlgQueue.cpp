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
#include "erase/RunProgress.h"
#include "erase/U_Amnesia.h"
#include "erase/U_VanyxThd.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"

namespace vanix {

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
  ::SendMessageW(pb_, PBM_SETPOS, static_cast<WPARAM>(value), 0);
  if (taskProgress_)
    taskProgress_->SetPosition(value);
}

void TMainDlg::SetStatusText(const std::string &text) {
  const std::wstring wide = Utf8ToWide(text);
  wchar_t shown[512] = {};
  ::GetWindowTextW(status_, shown, 512);
  if (wide != shown) // unchanged text is not drawn again every tick
    ::SetWindowTextW(status_, wide.c_str());
}

bool TMainDlg::ConfirmFolderRun() {
  const std::vector<std::wstring> folders = AddedFolderPaths();
  if (folders.empty())
    return true;
  const std::string question = "Erase " + CountedText(queue_.Count(), "file", "files") + " in " +
                               CountedText(static_cast<long long>(folders.size()), "folder", "folders") +
                               "? This cannot be undone.";
  return ::MessageBoxW(handle_, Utf8ToWide(question).c_str(), AnsiToWide(kAppTitle).c_str(),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void TMainDlg::delete_btnClick() {
  if (runActive_) {
    RequestStop();
    return;
  }
  if (Listing() || !ConfirmFolderRun())
    return;
  queue_.StartRun();
  runActive_ = true;
  runFilesDone_ = 0;
  runBytesDone_ = runUnitsDone_ = 0;
  runningSize_ = 0;
  runStartTicks_ = ::GetTickCount64();
  SetProgressMax(kProgressScale);
  SetProgressPosition(0);
  ::SetWindowTextW(deleteBtn_, L"Stop");
  EnableSelectionMenu(false);
  SetTimer(true);
  tmrTimer(); // the first file starts now, not a tick later
}

void TMainDlg::RequestStop() {
  if (!runActive_ || queue_.Stopping())
    return;
  queue_.Stop();
  WriteLog("Stopped by the user", LogLevel::Info);
  ::EnableWindow(deleteBtn_, FALSE); // the running file finishes first
  if (!queue_.Busy())
    tmrTimer();
}

void TMainDlg::DispatchJob(const TEraseQueue::Job &job) {
  if (!worker_) {
    worker_ = std::make_unique<TVanyxThd>(handle_, kMsgJobTerminated);
    worker_->OnStep = eraseStepHook_;
    if (!worker_->Start())
      worker_.reset();
  }
  const QueueRow &row = queue_.At(job.index);
  runningSize_ = std::max<std::int64_t>(row.size, 0);
  const std::uint64_t serial = ++jobSerial_;
  if (worker_ && worker_->Dispatch(TVanyxThd::Job{row.file, job.id, serial}))
    return;
  // No thread to run the job: it ends at once as failed, and the run goes on
  // from the next tick.
  runFilesDone_ += 1;
  runUnitsDone_ += FileUnits(static_cast<std::uint64_t>(runningSize_));
  runningSize_ = 0;
  WriteLog("Processing : " + WideToUtf8(row.file) + " [Failed]", LogLevel::Info);
  WriteLog("Not erased : " + WideToUtf8(row.file) + " : the erase could not run", LogLevel::Error);
  queue_.SetMessage(job.index, "Failed");
  ShowRow(job.index);
  queue_.FinishJob();
}

void TMainDlg::tmrTimer() {
  TEraseQueue::Job job;
  switch (queue_.Tick(job)) {
  case TEraseQueue::TickAction::Wait:
    ShowProgress();
    return;
  case TEraseQueue::TickAction::Dispatch:
    DispatchJob(job);
    return;
  case TEraseQueue::TickAction::End:
    EndRun();
    return;
  }
}

void TMainDlg::ShowProgress() {
  if (!runActive_)
    return;
  RunProgress progress;
  const std::uint64_t written = queue_.Busy() && worker_ ? worker_->BytesWritten() : 0;
  const auto running = static_cast<std::uint64_t>(queue_.Busy() ? runningSize_ : 0);
  const std::uint64_t waiting = static_cast<std::uint64_t>(queue_.BytesNotDispatched());
  const int waitingFiles = queue_.RowsNotDispatched();
  progress.filesDone = runFilesDone_;
  progress.filesTotal = runFilesDone_ + (queue_.Busy() ? 1 : 0) + waitingFiles;
  progress.bytesDone = runBytesDone_ + std::min(written / kPassesPerFile, running);
  progress.bytesTotal = runBytesDone_ + running + waiting;
  progress.unitsDone = runUnitsDone_ + std::min<std::uint64_t>(written, running * kPassesPerFile);
  progress.unitsTotal = runUnitsDone_ + (queue_.Busy() ? FileUnits(running) : 0) + waiting * kPassesPerFile +
                        kBytesPerFileStep * static_cast<std::uint64_t>(waitingFiles);
  progress.seconds = static_cast<double>(::GetTickCount64() - runStartTicks_) / 1000.0;
  SetProgressPosition(ProgressPosition(progress));
  SetStatusText(RunStatusText(progress));
}

void TMainDlg::EndRun() {
  SetTimer(false);
  runActive_ = false;
  const bool stopped = queue_.Stopping();
  worker_.reset(); // idle now: ends at once
  ShowProgress();
  if (!stopped)
    RemoveEmptiedFolders();
  int erased = 0;
  for (int row = 0; row < queue_.Count(); ++row)
    erased += queue_.At(row).message == "OK";
  SetStatusText((stopped ? "Stopped: " : "") + CountedText(runFilesDone_, "file", "files") + " processed, " +
                std::to_string(erased) + " erased");
  ::SetWindowTextW(deleteBtn_, L"Delete");
  ::EnableWindow(deleteBtn_, FALSE);
  EnableSelectionMenu(true);
  if (closeAfterRun_) {
    SetProgressPosition(0);
    ::PostMessageW(handle_, WM_CLOSE, 0, 0);
    return;
  }
  if (!stopped)
    ShowSimpleMessage(handle_, kAppTitle, "Done !");
  SetProgressPosition(0);
  // Folders that arrived during the run are listed now.
  for (const std::wstring &folder : std::exchange(foldersAfterRun_, {}))
    AddPath(folder);
}

void TMainDlg::JobTerminated(std::uint64_t serial) {
  if (!worker_ || serial != jobSerial_)
    return;
  std::optional<TVanyxThd::Finished> finished = worker_->TakeFinished();
  if (!finished)
    return;
  const TVanyxThd::Job &job = finished->Done;
  const EraseReport &report = finished->Report;
  runFilesDone_ += 1;
  runBytesDone_ += static_cast<std::uint64_t>(runningSize_);
  runUnitsDone_ += FileUnits(static_cast<std::uint64_t>(runningSize_));
  runningSize_ = 0;
  // The row is found by its identity: rows above it may have gone meanwhile,
  // and the row itself may have been removed.
  const int index = queue_.IndexOf(job.Row);
  const bool ok = report.Erased; // the engine has already seen the file gone under both names
  const std::string message = ok ? "OK" : "Failed";
  const std::string name = WideToUtf8(job.FilePath);
  WriteLog("Processing : " + name + " [" + message + "]", LogLevel::Info);
  if (!ok)
    WriteLog("Not erased : " + name + " : " + (report.Reason.empty() ? "still exists" : report.Reason),
             LogLevel::Error);
  if (!report.Note.empty())
    WriteLog("Note : " + name + " " + report.Note, LogLevel::Info);
  if (report.OtherNames > 0)
    WriteLog("Note : " + name + " had " + std::to_string(report.OtherNames) +
                 " other name(s); they shared its content, which is erased",
             LogLevel::Info);
  // A file left under its random name: the row and the log follow it.
  const bool moved = !ok && !report.RemainingPath.empty() && report.RemainingPath != job.FilePath;
  if (moved)
    WriteLog("The file is now : " + WideToUtf8(report.RemainingPath), LogLevel::Error);
  if (index >= 0) {
    if (moved)
      queue_.SetFile(index, report.RemainingPath);
    queue_.SetMessage(index, message);
    ShowRow(index);
  }
  queue_.FinishJob();
  if (timerOn_)
    tmrTimer(); // the next file starts at once
}

void TMainDlg::Cleanlogfile1Click() {
  if (logFileName_.empty() || !FileHasContent(logFileName_))
    return;
  TAmnesia engine;
  engine.MoveToRandomName = true;
  engine.Erase(AnsiToWide(logFileName_), kEraseThreeTimes, true);
}

} // namespace vanix
