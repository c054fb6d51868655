// The program's start and close in the main window: the import of a portable
// copy's settings at creation, the set-up of the first activation (log,
// policies, leftovers, drop target, command line, update check), the question
// before a close, the close itself (the log's erase, the portable clean-up)
// and what the window lets go when it is destroyed.
#include "app/U_MainDlg.h"

#include <shellapi.h>

#include <exception>
#include <memory>
#include <utility>

#include "erase/freespace/FreeSpaceWipeThread.h"
#include "erase/run/EngineSetUp.h"
#include "log/ActivityLogSession.h"
#include "net/U_HTTP_Custo.h"
#include "probes/OrmandProbes.h"
#include "settings/PortableMode.h"
#include "settings/SettingsStore.h"
#include "shell/Handles.h"
#include "shell/U_UnicodeUtils.h"
#include "update/U_Tallix_Lite.h"
#include "wingui/Dpi.h"

namespace vanix {

void TMainDlg::FormCreate() {
  // In portable mode the settings travel in settings.ini beside the program:
  // they are copied into the registry before anything reads them.
  if (ProgramIsInstalled())
    return;
  try {
    ImportSettingsFromIni(kProductName, programFolder_ + kSettingsFileName);
  } catch (const std::exception &error) {
    // A refused registry write leaves the defaults; the program still starts.
    earlyProblems_.push_back(L"Portable settings not read : " + AnsiToWide(error.what()));
  }
}

void TMainDlg::AppEvtActivate() {
  // 1. Once only: later activations find the set-up done.
  if (setUpDone_)
    return;
  setUpDone_ = true;
  // 2. From here on the user may resize the window.
  MakeResizable();
  // 3. The program's location under the maker key.
  try {
    WriteProgramLocation(kAppTitle, WideToAnsi(exePath_)); // stored as ANSI, as it always was
  } catch (const std::exception &error) {
    // Not recorded this time; nothing of this run depends on it.
    earlyProblems_.push_back(L"Program location not recorded : " + AnsiToWide(error.what()));
  }
  // 4. The caption with the version.
  ShowVersionInCaption();
  // 5. (No drop list: the drop target hands each drop's names over.)
  // 6. The taskbar button's progress.
  taskProgress_ = std::make_unique<TTaskProgressBar>(handle_);
  // 7. The header panel repaints in its own white.
  ::InvalidateRect(topPanel_.Handle(), nullptr, TRUE);
  // The organisation's policies come before everything they fix.
  ReadMachinePolicies();
  // 8-10. The activity log.
  CreateLog();
  // 11. The log header, with what failed before the log existed and the
  // policies in force.
  WriteLogHeader();
  WritePolicyTrail();
  // The fill of a free-space wipe that did not end goes first.
  RemoveLeftoverWipes();
  // So do the files whose erase was cut short, before anything is erased.
  ListInterruptedErases();
  // 12. The drop target.
  RegisterDropTarget();
  // 13. The command line, then what later starts handed over meanwhile.
  ProcessCommandLine();
  commandLineDone_ = true;
  JvAppInstancesCmdLineReceived(std::exchange(pendingHandOver_, {}));
  // After the command line: its files would purge these rows' OK ones.
  ShowSignInResults();
  // 14. The update client, which logs under the application title.
  updater_ = std::make_unique<TTallixLite>(Log(), kAppTitle);
  updater_->SetBaseUrl(BaseUrl());
  ShowFixedSettings();
  // 15-16. The start-up check, as if chosen from the menu; only a newer
  // version is shown. None where a policy turns the check off.
  if (UpdateCheckAllowed(policies_)) {
    silentCheck_ = true;
    Checkforupdate1Click();
  }
}

void TMainDlg::MakeResizable() {
  const LONG_PTR style = ::GetWindowLongPtrW(handle_, GWL_STYLE);
  RECT client;
  ::GetClientRect(handle_, &client);
  ::SetWindowLongPtrW(handle_, GWL_STYLE, style | WS_THICKFRAME);
  const SIZE outer =
      OuterSizeForClient(client.right, client.bottom, static_cast<DWORD>(style | WS_THICKFRAME), 0, dpi_);
  ::SetWindowPos(handle_, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TMainDlg::ShowVersionInCaption() {
  ::SetWindowTextW(handle_, (AnsiToWide(kAppTitle) + L" v" + VersionOfExecutable(exePath_)).c_str());
}

void TMainDlg::CreateLog() {
  // With the log file turned off by policy the lines stay in memory only. The
  // file goes as the window's files go, through the program's engine.
  log_ = std::make_unique<ActivityLogSession>(
      exePath_, policies_, ReadFullLoggingSetting(),
      [](const std::wstring &file) { return EraseWithProgramEngine(file).erased; });
}

void TMainDlg::WriteLogHeader() {
  StartFacts facts;
  facts.executable = WideModuleFileName(nullptr);
  wchar_t caption[512] = {};
  ::GetWindowTextW(handle_, caption, 512);
  facts.caption = caption;
  // The probes' texts are ANSI (registry texts read as such) or plain ASCII.
  facts.windowsVersion = AnsiToWide(GetWindowsVersionText());
  facts.windows64 = false;
  try {
    facts.windows64 = IsWindows64();
  } catch (const std::exception &error) {
    // The kernel could not say: logged as a 32-bit system.
    facts.windows64Unknown = AnsiToWide(error.what());
  }
  facts.administrator = IsAdministrator();
  facts.portable = !ProgramIsInstalled();
  int count = 0;
  if (wchar_t **arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
    const LocalMemory argumentsOwner(arguments);
    if (count > 1)
      facts.firstArgument = arguments[1];
  }
  facts.openSsl = AnsiToWide(GetOpenSslVersionText());
  facts.earlyProblems = std::exchange(earlyProblems_, {});
  AddPolicyLines(facts, policies_);
  log_->WriteStart(facts);
}

bool TMainDlg::FormCloseQuery() {
  if (Wiping()) {
    if (closeAfterRun_)
      return false; // asked already: the close follows the removal of the fill
    const std::wstring question = L"The free space of " + wipeDrive_ +
                                  L" is being wiped. Stop the wipe, remove its fill and close Vanix?";
    const int answer = ::MessageBoxW(handle_, question.c_str(), AnsiToWide(kAppTitle).c_str(),
                                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDYES)
      return false;
    if (!Wiping())
      return true; // it ended while the question was open
    closeAfterRun_ = true;
    StopFreeSpaceWipe();
    return false;
  }
  if (!Running())
    return true;
  if (closeAfterRun_)
    return false; // asked already: the close follows the running file
  const int answer =
      ::MessageBoxW(handle_, L"Files are being erased. Stop after the current file and close Vanix?",
                    AnsiToWide(kAppTitle).c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  if (answer == IDYES && Running()) {
    closeAfterRun_ = true;
    RequestStop();
  }
  return false;
}

void TMainDlg::FormClose() {
  // 1. The VirtualStore mirror of the program folder.
  const VirtualStoreCleanup store = CleanVirtualStore(programFolder_);
  if (!store.mirror.empty())
    WriteLog(L"Cleaning VirtualStore : " + store.mirror, LogLevel::Verbose);
  if (!store.complete)
    WriteLog(L"Cleaning VirtualStore : some settings files could not be removed from " + store.mirror,
             LogLevel::Error);
  // No erase runs now: this process's record of erases goes first, so that
  // a portable close finds the data folder without it.
  eraseRecord_.reset();
  const bool portable = !ProgramIsInstalled();
  // 2-3. Wipe the log file and empty the log (the same erase as the Clean log
  // file command). A failed pass leaves the file partly overwritten, and no
  // line can say so (it would be written into the file being wiped); the log
  // is emptied all the same, and nothing writes the file after this: in
  // portable mode the data folder goes with it, and no later line or save
  // makes it again.
  if (log_)
    log_->Close(portable);
  // 4. Portable mode: move the settings out of the registry (kept there when
  // the export fails).
  if (portable) {
    try {
      FinishPortableClose(exePath_, kProductName);
    } catch (const std::exception &) {
      // The export answers its own failure (the registry then stays); what
      // is left to throw is the system running short of memory, and the
      // close goes on. Nothing can say so: the log was emptied and let go
      // above.
    }
  }
}

void TMainDlg::FormDestroy() {
  destroying_ = true;
  ::KillTimer(handle_, kTimerId);
  ::KillTimer(handle_, kWipeTimerId);
  timerOn_ = false;
  // A window destroyed during a wipe (not by a close request, which waits
  // for it) stops it and waits until the fill is gone.
  wipe_.reset();
  // A window destroyed while a job runs (not by a close request, which
  // waits for the job) lets the file being erased finish.
  operation_.EndWorkers();
  eraseRecord_.reset();
  // The taskbar progress first, then the updater, the log last (it saves
  // once more). A question about an update that is still open is the window
  // procedure's: nothing of the updater is under it.
  taskProgress_.reset();
  updater_.reset();
  log_.reset();
  font_.reset();
  boldFont_.reset();
  picture_.reset();
  deleteImages_.reset();
  driversImages_.reset();
}

} // namespace vanix
