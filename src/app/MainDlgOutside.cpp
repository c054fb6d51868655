// Files that reach the window from outside it: the drop target, the first
// command-line argument (with the Explorer verb's two command words) and the
// arguments handed over by later starts of the program.
#include "app/U_MainDlg.h"

#include "app/ExplorerVerb.h"
#include "app/SingleInstance.h"
#include "dialogs/U_about.h"
#include "shell/U_DragDrop.h"
#include "shell/U_UnicodeUtils.h"

namespace vanix {

void TMainDlg::CreateAboutDialog() {
  aboutDlg_ = std::make_unique<TAboutDlg>(handle_, kAppTitle, WideModuleFileName(nullptr), AboutLinksFor(BaseUrl()));
}

void TMainDlg::RegisterDropTarget() {
  // The registration keeps the target; it is revoked when the window goes.
  RegisterWideDropTarget(
      handle_, &DropList, [this](TMyWideDropTarget &) { FilesDropped(); }, nullptr);
}

void TMainDlg::ProcessCommandLine() {
  const std::vector<std::wstring> arguments = CommandLineArguments();
  const std::wstring first = arguments.empty() ? std::wstring() : arguments.front();
  if (WideFileExists(first)) {
    WriteLog("File added (command line) : " + WideToAnsi(first), 1);
    AddFile(first);
  } else if (first == L"register") {
    RegisterExplorerVerb(WideModuleFileName(nullptr));
    Close1Click();
  } else if (first == L"unregister") {
    UnregisterExplorerVerb();
    Close1Click();
  }
  // Anything else (a folder, a missing file, another word) is only in the
  // log header.
}

void TMainDlg::JvAppInstancesCmdLineReceived(const std::vector<std::wstring> &lines) {
  for (const std::wstring &line : lines) {
    if (!WideFileExists(line))
      continue;
    WriteLog("File added (remote command line) : " + WideToAnsi(line), 1);
    AddFile(line);
  }
}

LRESULT TMainDlg::HandOverReceived(LPARAM data) {
  const auto lines = ReadHandOver(reinterpret_cast<const COPYDATASTRUCT *>(data));
  if (!lines)
    return FALSE;
  // Before the set-up the log does not exist yet: the lines wait for it.
  if (!commandLineDone_)
    pendingHandOver_.insert(pendingHandOver_.end(), lines->begin(), lines->end());
  else
    JvAppInstancesCmdLineReceived(*lines);
  return TRUE;
}

} // namespace vanix
