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

namespace vanix {

void TMainDlg::SetTimer(bool on) {
  if (on)
    ::SetTimer(handle_, kTimerId, kTimerInterval, nullptr);
  else
    ::KillTimer(handle_, kTimerId);
  timerOn_ = on;
}

void TMainDlg::EnableSelectionMenu(bool enabled) {
  ::EnableMenuItem(mainMenu_, 1, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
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
    thread->ItemIndex = job.index;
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
  const bool ok = thread.Succeeded && !WideFileExists(AnsiToWide(thread.FilePath));
  const std::string message = ok ? "OK" : "Failed";
  if (index >= 0)
    SetRowMessage(index, message);
  WriteLog("Processing : " + thread.FilePath + " [" + message + "]", 1);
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
  engine.EraseFile(logFileName_, kEraseThreeTimes, true);
}

} // namespace vanix
