// Menu commands of the main window that belong neither to the file list nor
// to the erase run: files from the dialog, the log, the update check and its
// answer, the web pages, Clean Disk.

#include "app/U_MainDlg.h"

#include "dialogs/U_about.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <exception>
#include <optional>

#include "app/OpenFileNames.h"
#include "app/U_MsgDlg.h"
#include "erase/recyclebin/RecycleBin.h"
#include "erase/run/RunProgress.h"
#include "log/ActivityLogSession.h"
#include "log/U_Log.h"
#include "resource.h"
#include "shell/EnteringPath.h"
#include "shell/Handles.h"
#include "shell/ShellOpen.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"
#include "update/U_Tallix_Lite.h"

namespace vanix {

namespace {

constexpr char kDownloadPage[] = "/?download";
constexpr char kDiskCleanerPage[] = "/?dustrel";
constexpr char kChangeLogPage[] = "/bugs/changelog_page.php?project_id=14";
constexpr char kIssueListPage[] = "/bugs/view_all_bug_page.php?project_id=14";
// The Add files dialog's buffer in UTF-16 units (4 MiB): tens of thousands of
// names of a folder fit.
constexpr std::size_t kOpenFileNamesUnits = 2 * 1024 * 1024;

} // namespace

void TMainDlg::OnCommand(WORD id) {
  switch (id) {
  case IDM_ADDFILES:
    Addfiles1Click();
    break;
  case IDM_ADDFOLDER:
    Addfolder1Click();
    break;
  case IDM_ERASERECYCLEBIN:
    OnEraseRecycleBin();
    break;
  case IDM_WIPEFREESPACE:
    OnWipeFreeSpace();
    break;
  case IDM_CLOSE:
    Close1Click();
    break;
  case IDM_REMOVEFROMLIST:
  case IDM_REMOVE1:
    Removefromlist1Click();
    break;
  case IDM_EMPTYLIST:
    OnEmptyList();
    break;
  case IDM_SELECTALL:
    SelectAll1Click();
    break;
  case IDM_SELECTNONE:
    Selectnone1Click();
    break;
  case IDM_OPENLOGFILE:
    Openlogfile1Click();
    break;
  case IDM_CLEANLOGFILE:
    Cleanlogfile1Click();
    break;
  case IDM_CHECKFORUPDATE:
    Checkforupdate1Click();
    break;
  case IDM_CHANGELOG:
    ChangeLog1Click();
    break;
  case IDM_BUGREPORT:
    BugreportFeaturerequestKnownissues1Click();
    break;
  case IDM_ABOUT:
    About1Click();
    break;
  case IDC_DELETE_BTN:
    OnDelete();
    break;
  case IDM_DELETE: // Ctrl+D, Alt+D: what the button would do, when it may
    if (::IsWindowEnabled(deleteBtn_))
      OnDelete();
    break;
  case IDOK:
    PressFocusedButton();
    break;
  case IDM_TRYFAILEDAGAIN:
    OnTryFailedAgain();
    break;
  case IDM_ERASEATSIGNIN:
    OnEraseAtNextSignIn();
    break;
  case IDC_DRIVERS_BTN:
    drivers_btnClick();
    break;
  default:
    break;
  }
}

void TMainDlg::PressFocusedButton() {
  const HWND focus = ::GetFocus();
  if ((focus == deleteBtn_ || focus == driversBtn_) && ::IsWindowEnabled(focus))
    ::SendMessageW(focus, BM_CLICK, 0, 0);
}

void TMainDlg::Close1Click() { ::PostMessageW(handle_, WM_CLOSE, 0, 0); }

void TMainDlg::About1Click() {
  if (aboutDlg_)
    aboutDlg_->Execute();
}

void TMainDlg::Openlogfile1Click() {
  if (log_ && log_->WritesFile())
    log_->Log().OpenInViewer();
}

void TMainDlg::Cleanlogfile1Click() {
  // The lines stay: the next save writes the file anew, and with it this
  // line when the erase failed, so that the old text is not taken for gone.
  if (log_ && !log_->EraseFile())
    WriteLog(L"Log file not wiped : " + log_->FileName(), LogLevel::Error);
}

void TMainDlg::Checkforupdate1Click() {
  if (!updater_ || UpdateCheckRunning() || !UpdateCheckAllowed(policies_))
    return;
  EnableUpdateCheckItem(false);
  WriteLog(L"Self update check...", LogLevel::Info);
  try {
    // The completion runs inside the HTTP client's: it only posts the answer,
    // and the window procedure asks the question with nothing of the client
    // on the stack. A window gone meanwhile took its updater, and its
    // completion, with it.
    updater_->CheckForUpdate(WideToAnsi(exePath_), [this](TTallixLite &updater) {
      updateAnswerPending_ =
          ::PostMessageW(handle_, kMsgUpdateChecked, static_cast<WPARAM>(updater.Answer()), 0) != 0;
    });
  } catch (const std::exception &error) {
    // No HTTP client could be made (no window, no Winsock): no check runs,
    // so nothing will report; the item is usable again at once.
    WriteLog(L"Self update check not started : " + AnsiToWide(error.what()), LogLevel::Error);
    EnableUpdateCheckItem(true);
    silentCheck_ = false;
  }
}

bool TMainDlg::UpdateCheckRunning() const {
  return updater_ && (updater_->CheckRunning() || updateAnswerPending_);
}

void TMainDlg::UpdateCheckDone(UpdateAnswer answer) {
  updateAnswerPending_ = false;
  // The question may stay open for long, while an erase run goes on and the
  // window could even be closed under it.
  if (answer == UpdateAnswer::kNewer) {
    WriteLog(L"New version of Vanix is detected", LogLevel::Info);
    if (AskYesNo(handle_, "A new version of Vanix is available. Do you want to download update now ?") ==
        IDYES)
      OfferDownload();
  } else if (answer == UpdateAnswer::kUpToDate) {
    WriteLog(L"Vanix is already up to date.", LogLevel::Info);
    if (!silentCheck_)
      ShowSimpleMessage(handle_, kAppTitle, "Vanix is already up to date.");
  }
  // A failed check shows nothing: the updater has logged why.
  EnableUpdateCheckItem(true);
  silentCheck_ = false;
}

void TMainDlg::EnableUpdateCheckItem(bool enabled) {
  // A window closed under the question took its menu with it.
  if (!handle_)
    return;
  enabled = enabled && UpdateCheckAllowed(policies_);
  ::EnableMenuItem(mainMenu_, IDM_CHECKFORUPDATE, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void TMainDlg::OpenWebPage(const std::string &path, bool withOwner) {
  const std::string address = BaseUrl() + path;
  ShellOpen(AnsiToWide(address), withOwner ? handle_ : nullptr);
}

void TMainDlg::ChangeLog1Click() { OpenWebPage(kChangeLogPage, true); }

void TMainDlg::BugreportFeaturerequestKnownissues1Click() { OpenWebPage(kIssueListPage, true); }

void TMainDlg::OfferDownload() { OpenWebPage(kDownloadPage, false); }

void TMainDlg::Addfiles1Click() {
  // Room for many names: the dialog answers a folder and bare names, and a
  // selection that does not fit would be lost.
  std::wstring buffer(kOpenFileNamesUnits, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = handle_;
  dialog.lpstrFilter = L"All Files\0*.*\0";
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  // A typed name is taken as it is, without a test that the file exists. The
  // current folder stays as it was: a folder chosen here would otherwise stay
  // open as this process's current folder, and could not be removed.
  dialog.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  if (!::GetOpenFileNameW(&dialog)) {
    if (::CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
      WriteLog(L"Add files : too many files selected at once, nothing added", LogLevel::Error);
    return;
  }
  std::vector<std::wstring> files;
  for (const std::wstring &name : SplitOpenFileNames(buffer)) {
    // The dialog answers full paths; they are normalised as on every other
    // way in, without the system trimming a name's trailing dots or spaces.
    const std::optional<std::wstring> path = AbsolutePathHere(name);
    if (!path) {
      WriteLog(L"File selected, not an absolute path : " + name, LogLevel::Info);
      continue;
    }
    WriteLog(L"File selected : " + *path, LogLevel::Info);
    files.push_back(*path);
  }
  AddFiles(files);
}

void TMainDlg::Addfolder1Click() {
  // The system's folder picker; several folders may be chosen at once.
  Microsoft::WRL::ComPtr<IFileOpenDialog> dialog;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog))))
    return;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_ALLOWMULTISELECT | FOS_FORCEFILESYSTEM |
                     FOS_NOCHANGEDIR | FOS_PATHMUSTEXIST);
  dialog->SetTitle(L"Add folder");
  Microsoft::WRL::ComPtr<IShellItemArray> chosen;
  if (FAILED(dialog->Show(handle_)) || FAILED(dialog->GetResults(&chosen)))
    return;
  DWORD count = 0;
  chosen->GetCount(&count);
  for (DWORD index = 0; index < count; ++index) {
    Microsoft::WRL::ComPtr<IShellItem> item;
    wchar_t *name = nullptr;
    if (FAILED(chosen->GetItemAt(index, &item)) || FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)))
      continue;
    const CoTaskMemory nameOwner(name);
    const std::wstring picked = name;
    const std::optional<std::wstring> path = AbsolutePathHere(picked);
    if (!path || !WideDirectoryExists(*path)) {
      WriteLog(L"Folder selected, not found : " + picked, LogLevel::Info);
      continue;
    }
    WriteLog(L"Folder selected : " + *path, LogLevel::Info);
    AddPath(*path);
  }
}

void TMainDlg::OnEraseRecycleBin() {
  if (!Commands().rowCommands)
    return; // the question before a run must count what it erases
  PurgeErasedRows();
  operation_.AddRecycleBinItems(ListCurrentUserRecycleBin());
  runOffered_ = runOffered_ || queue_.Count() > 0;
  ApplyMode();
}

void TMainDlg::drivers_btnClick() {
  const std::string path = DiskCleanerLocation();
  if (!path.empty() && FileHasContent(AnsiToWide(path)))
    ShellOpen(AnsiToWide(path));
  else
    OpenWebPage(kDiskCleanerPage, false);
}

} // namespace vanix
