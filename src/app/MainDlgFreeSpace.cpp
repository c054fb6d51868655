// The free-space wipe in the window: the drive list and the question, the
// wipe on its own thread with its progress on the bar, the taskbar button
// and the status line, Delete as its Stop, and its result in the status line
// and the log. A wipe the program could not finish (killed, a power cut)
// leaves its fill folder behind; the next start removes it and says so.
#include "app/U_MainDlg.h"

#include "app/DrivePicker.h"
#include "app/U_MsgDlg.h"
#include "erase/engine/EraseMethod.h"
#include "erase/freespace/FreeSpaceWipeThread.h"
#include "erase/engine/OverwriteReachProbe.h"
#include "erase/run/RunProgress.h"
#include "resource.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"
#include "wingui/PostedNotify.h"

namespace vanix {

void TMainDlg::RemoveLeftoverWipes() {
  for (const std::wstring &line : RemoveLeftoverFillsAtStart())
    WriteLog(line, LogLevel::Info);
}

void TMainDlg::OnWipeFreeSpace() {
  if (!Commands().wipeFreeSpace)
    return;
  const std::vector<LocalDrive> drives = ListLocalDrives();
  if (drives.empty()) {
    ShowSimpleMessage(handle_, kAppTitle, "There is no local drive whose free space could be wiped.");
    return;
  }
  if (const std::optional<LocalDrive> drive = ChooseDriveToWipe(instance_, handle_, drives))
    AskAndWipeFreeSpace(*drive);
}

void TMainDlg::AskAndWipeFreeSpace(const LocalDrive &drive) {
  // Not during a run or another wipe; a policy against it is said by the
  // start, in the log.
  if (!CommandsFor({Mode()}).wipeFreeSpace)
    return;
  DriveMediumCache cache;
  if (driveMediumQuery_)
    cache.Query = driveMediumQuery_;
  const MediumKind kind = cache.KindOf(drive.Drive);
  // A policy that fixes the passes leaves the user no choice of them.
  const bool passesChosen = !policies_.passes;
  const std::wstring question = FreeSpaceQuestion(drive.Drive, drive.FreeBytes, kind, passesChosen);
  if (DriveNote(drive.Drive, kind).empty() || !passesChosen) {
    if (::MessageBoxW(handle_, question.c_str(), AnsiToWide(kAppTitle).c_str(),
                      MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES)
      StartFreeSpaceWipe(drive.Drive, kEraseThreeTimes, kind);
    return;
  }
  // On solid-state and flash drives one pass is offered first; three stay a
  // choice.
  const int answer = ::MessageBoxW(handle_, question.c_str(), AnsiToWide(kAppTitle).c_str(),
                                   MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3);
  if (answer == IDYES || answer == IDNO)
    StartFreeSpaceWipe(drive.Drive, answer == IDYES ? kEraseOnce : kEraseThreeTimes, kind);
}

void TMainDlg::StartFreeSpaceWipe(const std::wstring &drive, std::uint8_t method, MediumKind kind) {
  if (!CommandsFor({Mode()}).wipeFreeSpace)
    return;
  if (!FreeSpaceWipeAllowed(policies_)) {
    WriteLog(L"Free space not wiped : " + drive +
                 L" : the free-space wipe is turned off by your organisation's policy",
             LogLevel::Error);
    return;
  }
  FreeSpaceRequest request;
  request.Drive = drive;
  // The organisation's passes, else the user's choice.
  request.Method = MethodWithPasses(PassesWith(policies_, PassesOf(method)));
  request.OtherFolders = UserFillFolders();
  auto wipe = std::make_unique<FreeSpaceWipeThread>(PostedNotify(handle_, kMsgWipeEnded));
  wipe->OnProgress = wipeProgressHook_;
  WriteLog(L"Free space wipe : " + drive, LogLevel::Info);
  if (const std::wstring note = DriveNote(drive, kind); !note.empty())
    WriteLog(L"Note : " + note, LogLevel::Info);
  if (!wipe->Start(std::move(request))) {
    FreeSpaceResult failed;
    failed.Drive = drive;
    failed.Reason = "no thread could be started for it";
    const std::wstring text = FreeSpaceResultText(failed);
    WriteLog(text, LogLevel::Error);
    SetStatusText(WideToUtf8(text));
    return;
  }
  wipe_ = std::move(wipe);
  wipeDrive_ = drive;
  wipeStartMs_ = ::GetTickCount64();
  SetProgressMax(kProgressScale);
  SetProgressPosition(0);
  ApplyMode();
  SetStatusText("Wiping the free space of " + WideToUtf8(drive) + " ...");
  ::SetTimer(handle_, kWipeTimerId, kTimerInterval, nullptr);
}

void TMainDlg::ShowWipeProgress() {
  if (!wipe_)
    return;
  for (const std::wstring &line : wipe_->TakeLogLines())
    WriteLog(line, LogLevel::Info);
  if (wipe_->StopAsked())
    return; // the status line says the fill is being removed
  const double seconds = static_cast<double>(::GetTickCount64() - wipeStartMs_) / 1000.0;
  const FreeSpaceProgress progress = wipe_->Progress();
  SetProgressPosition(FreeSpacePosition(progress));
  SetStatusText(WideToUtf8(FreeSpaceStatusText(wipeDrive_, progress, seconds)));
}

void TMainDlg::StopFreeSpaceWipe() {
  if (!wipe_ || wipe_->StopAsked())
    return;
  wipe_->Stop();
  ApplyMode(); // Stop waits until the fill is gone
  SetStatusText("Stopping: removing the fill of " + WideToUtf8(wipeDrive_) + " ...");
}

void TMainDlg::FreeSpaceWipeEnded() {
  if (!wipe_)
    return;
  const std::optional<FreeSpaceResult> result = wipe_->TakeResult();
  if (!result)
    return;
  ::KillTimer(handle_, kWipeTimerId);
  for (const std::wstring &line : wipe_->TakeLogLines())
    WriteLog(line, LogLevel::Info);
  const bool stopped = wipe_->StopAsked();
  wipe_.reset(); // its thread has ended: joined at once
  WriteTrail(FreeSpaceEvents(kTrailWindowProgram, trailLevel_, result->Wiped, result->Drive, result->Reason,
                             result->Bytes, result->Passes, static_cast<std::uint64_t>(result->Seconds)));
  const std::wstring text = FreeSpaceResultText(*result);
  WriteLog(text, result->Wiped || stopped ? LogLevel::Info : LogLevel::Error);
  if (!result->Note.empty())
    WriteLog(Utf8ToWide(result->Note), LogLevel::Info);
  SetProgressPosition(0);
  ApplyMode();
  SetStatusText(WideToUtf8(text));
  if (closeAfterRun_)
    ::PostMessageW(handle_, WM_CLOSE, 0, 0);
}

} // namespace vanix
