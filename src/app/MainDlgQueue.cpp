// The erase run as the window shows it: the Delete (Stop) button, what the
// erase operation tells (rows started and ended, folders tried, the end of a
// run), the progress displays.
//
// The operation erases one file at a time on its worker's thread; the worker
// posts kMsgEraseWork, whose handler pumps the operation, which hands out
// the next file at once. The 100 ms timer only draws the progress.
#include "app/U_MainDlg.h"

#include <algorithm>

#include "app/U_MsgDlg.h"
#include "erase/engine/OverwriteReachProbe.h"
#include "erase/run/EngineSetUp.h"
#include "erase/run/EraseOperation.h"
#include "erase/run/RunProgress.h"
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
  if (!ShowsProgress(Mode()) || now - lastAnnounceMs_ >= kAnnounceIntervalMs) {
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
  operation_.LearnDrives(cache);
  const std::string question = run_.RunQuestion();
  if (question.empty())
    return true;
  return ::MessageBoxW(handle_, Utf8ToWide(question).c_str(), AnsiToWide(kAppTitle).c_str(),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void TMainDlg::Logged(const RunLine &line) {
  WriteLog(line.text, line.level == RunLineLevel::Error ? LogLevel::Error : LogLevel::Info);
}

void TMainDlg::OnDelete() {
  switch (Mode()) {
  case WindowMode::Wiping:
    StopFreeSpaceWipe();
    return;
  case WindowMode::Running:
    RequestStop();
    return;
  case WindowMode::Listing:
  case WindowMode::Stopping:
    return;
  case WindowMode::Idle:
    break;
  }
  if (!ConfirmRun())
    return;
  runTrail_ = std::make_unique<RunTrail>(kTrailWindowProgram, trailLevel_);
  trailCounts_ = {};
  trailStartMs_ = ::GetTickCount64();
  SetProgressMax(kProgressScale);
  SetProgressPosition(0);
  EraseSettings &settings = operation_.settings;
  settings.method = MethodWithPasses(Passes());
  settings.witness = eraseRecord_.get();
  settings.holders = holderQuery_;
  settings.onStep = eraseStepHook_;
  SetTimer(true);
  operation_.Start(::GetTickCount64());
  // The first file's end is only taken from the workers' message, so the
  // run is under way here, unless it had nothing to erase and has ended
  // inside Start (which set the commands then).
  if (Running())
    ApplyMode();
}

void TMainDlg::RequestStop() {
  operation_.Stop();
  ApplyMode(); // the running file finishes first
}

void TMainDlg::OnEraseWork() {
  eraseWorkPosted_ = false; // what the workers notify from here on is posted again
  operation_.Pump();
  // The last of the batches that came together may have added no row.
  if (!operation_.BatchesWaiting() && ListView_GetItemCount(lst_) != queue_.Count())
    ShowAddedRows();
  if (Listing())
    SetStatusText("Listing folders ... " + std::to_string(queue_.Count()) + " files");
}

void TMainDlg::ShowProgress() {
  DrawChangedRows();
  if (!run_.Active())
    return;
  const RunProgress progress = operation_.Progress(::GetTickCount64());
  SetProgressPosition(ProgressPosition(progress));
  SetStatusText(RunStatusText(progress));
}

void TMainDlg::RowStarted(int index) { ShowRow(index); }

void TMainDlg::RowEnded(const RowEnd &end) {
  if (end.outcome.erased) {
    trailCounts_.bytesErased += static_cast<std::uint64_t>(std::max<std::int64_t>(end.size, 0));
  } else {
    TrailItemFailed(end.file, end.report.reason.empty() ? "still exists" : end.report.reason);
  }
  if (end.outcome.index >= 0)
    ShowRowMessage(end.outcome.index); // a row's caveat or holder is read whole
}

void TMainDlg::FolderTried(const std::wstring &folder, const FolderTry &tried) {
  if (tried.outcome == FolderOutcome::Removed)
    ++trailCounts_.foldersRemoved;
  if (tried.outcome == FolderOutcome::NotEmpty || tried.outcome == FolderOutcome::Failed) {
    ++trailCounts_.foldersKept;
    TrailItemFailed(folder, tried.outcome == FolderOutcome::NotEmpty ? "folder kept: not empty"
                                                                     : "folder kept: " + tried.reason);
  }
}

void TMainDlg::RunEnded(const TEraseRun::RunEnd &end) {
  SetTimer(false);
  DrawChangedRows();
  if (end.stopped)
    ::InvalidateRect(lst_, nullptr, FALSE); // the rows the stop left
  trailCounts_.seconds = (::GetTickCount64() - trailStartMs_) / 1000;
  EndRunTrail(end.stopped);
  SetStatusText(end.summary);
  runOffered_ = false; // until rows come in again
  ApplyMode();
  if (closeAfterRun_) {
    SetProgressPosition(0);
    ::PostMessageW(handle_, WM_CLOSE, 0, 0);
    return;
  }
  // Shown from the window procedure's handler of the workers' message, with
  // the run ended and its workers gone: nothing of the operation runs under
  // the box.
  if (!end.stopped)
    ShowSimpleMessage(handle_, kAppTitle, "Done !");
  SetProgressPosition(0);
  // Folders that arrived during the run are listed now.
  for (const std::wstring &folder : end.foldersToList)
    AddPath(folder);
}

} // namespace vanix
