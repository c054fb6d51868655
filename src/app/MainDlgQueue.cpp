// The erase run: the Delete button, the timer, the worker's completion and the
// progress displays.
//
// Jobs run one at a time. The 100 ms timer bounds the pause between two jobs,
// but a worker that has ended also posts a tick, so the next job starts as soon
// as the previous completion has been handled and its thread is gone.
#include "app/U_MainDlg.h"

#include <commctrl.h>

#include "app/U_MsgDlg.h"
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

void TMainDlg::delete_btnClick() {
  queue_.StartRun();
  SetProgressMax(RowCount());
  SetTimer(true);
  ::EnableWindow(deleteBtn_, FALSE);
  EnableSelectionMenu(false);
}

void TMainDlg::tmrTimer() {
  TEraseQueue::Job job;
  switch (queue_.Tick(job)) {
  case TEraseQueue::TickAction::Wait:
    return;
  case TEraseQueue::TickAction::Dispatch: {
    // The previous worker has delivered its completion; wait for its very end
    // so that only one worker thread ever exists.
    if (worker_) {
      worker_->WaitPumpingSentMessages();
      worker_.reset();
    }
    auto thread = std::make_unique<TVanyxThd>(handle_, kMsgJobTerminated, kMsgWorkerEnded);
    thread->FilePath = RowFile(job.index);
    thread->Row = job.id;
    thread->Serial = ++jobSerial_;
    if (thread->Start()) {
      worker_ = std::move(thread);
    } else {
      // No thread to run the job: it completes at once as failed.
      JobTerminated(*thread);
      ::PostMessageW(handle_, kMsgQueueTick, 0, 0);
    }
    SetProgressPosition(queue_.NextIndex());
    return;
  }
  case TEraseQueue::TickAction::End:
    SetTimer(false);
    ShowSimpleMessage(handle_, kAppTitle, "Done !");
    SetProgressPosition(0);
    return;
  }
}

void TMainDlg::JobTerminated(TVanyxThd &thread) {
  if (destroying_) {
    queue_.FinishJob();
    return;
  }
  // The row is found by its identity: rows above it may have gone meanwhile,
  // and the row itself may have been removed.
  const int index = queue_.IndexOf(thread.Row);
  const EraseReport &report = thread.Report;
  const bool ok = report.Erased; // the engine has already seen the file gone under both names
  const std::string message = ok ? "OK" : "Failed";
  const std::string name = WideToUtf8(thread.FilePath);
  WriteLog("Processing : " + name + " [" + message + "]", 1);
  if (!ok)
    WriteLog("Not erased : " + name + " : " + (report.Reason.empty() ? "still exists" : report.Reason), 2);
  if (!report.Note.empty())
    WriteLog("Note : " + name + " " + report.Note, 1);
  if (report.OtherNames > 0)
    WriteLog("Note : " + name + " had " + std::to_string(report.OtherNames) +
                 " other name(s); they shared its content, which is erased",
             1);
  // A file left under its random name: the row and the log follow it.
  const bool moved = !ok && !report.RemainingPath.empty() && report.RemainingPath != thread.FilePath;
  if (moved)
    WriteLog("The file is now : " + WideToUtf8(report.RemainingPath), 2);
  if (index >= 0) {
    if (moved)
      SetRowFile(index, report.RemainingPath);
    SetRowMessage(index, message);
  }
  SetProgressPosition(static_cast<int>(::SendMessageW(pb_, PBM_GETPOS, 0, 0)) + 1);
  EnableSelectionMenu(true);
  queue_.FinishJob();
}

void TMainDlg::WorkerEnded(std::uint64_t serial) {
  // A late message of a worker already joined by a dispatch is not about the
  // one running now.
  if (!worker_ || worker_->Serial != serial)
    return;
  worker_->WaitPumpingSentMessages();
  worker_.reset();
  if (timerOn_)
    ::PostMessageW(handle_, kMsgQueueTick, 0, 0);
}

void TMainDlg::Cleanlogfile1Click() {
  if (logFileName_.empty() || !FileHasContent(logFileName_))
    return;
  TAmnesia engine;
  engine.RenameFirst = true;
  engine.Erase(AnsiToWide(logFileName_), kEraseThreeTimes, true);
}

} // namespace vanix
