// Files that reach the window from outside it: the drop target, the
// command-line arguments (with the Explorer verb's two command words) and the
// arguments handed over by later starts of the program. Paths stay wide and
// are made absolute where they enter.
#include "app/U_MainDlg.h"

#include <optional>

#include "app/ExplorerVerb.h"
#include "app/SingleInstance.h"
#include "dialogs/U_about.h"
#include "erase/recyclebin/RecycleBin.h"
#include "probes/OrmandProbes.h"
#include "shell/EnteringPath.h"
#include "wingui/U_DragDrop.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"

namespace vanix {

void TMainDlg::CreateAboutDialog() {
  aboutDlg_ =
      std::make_unique<TAboutDlg>(handle_, kAppTitle, WideModuleFileName(nullptr), AboutLinksFor(BaseUrl()));
}

void TMainDlg::RegisterDropTarget() {
  // The registration keeps the target; it is revoked when the window goes.
  RegisterWideDropTarget(
      handle_, [this](TMyWideDropTarget &, TWideStringList names) { FilesDropped(std::move(names)); },
      nullptr);
}

void TMainDlg::ProcessCommandLine() {
  const std::vector<std::wstring> arguments = CommandLineArguments();
  if (arguments.empty())
    return;
  // The command words count only where no file of that name is meant.
  const std::wstring &first = arguments.front();
  const std::optional<std::wstring> firstPath = AbsolutePathHere(first);
  if (!(firstPath && (WideFileExists(*firstPath) || WideDirectoryExists(*firstPath)))) {
    if (first == L"register" || first == L"unregister") {
      if (!ExplorerVerbRegistrationAllowed(policies_, IsAdministrator()))
        WriteLog(L"Explorer verb left as it is (" + first + L") : " + AnsiToWide(kFixedByPolicy),
                 LogLevel::Error);
      else if (first == L"register")
        RegisterExplorerVerb(WideModuleFileName(nullptr));
      else
        UnregisterExplorerVerb();
      Close1Click();
      return;
    }
  }
  // Every argument that names a file or a folder is added, made absolute in
  // this process's current folder. Anything else (a missing file, another
  // word) is only in the log header.
  for (const std::wstring &argument : arguments) {
    if (argument == kRecycleBinParsingName) { // the verb on the desktop's Recycle Bin
      OnEraseRecycleBin();
      continue;
    }
    const std::optional<std::wstring> path = AbsolutePathHere(argument);
    if (!path) {
      WriteLog(L"Path ignored (command line, cannot be made absolute) : " + argument, LogLevel::Info);
      continue;
    }
    AddArgument(*path, "command line");
  }
}

void TMainDlg::AddArgument(const std::wstring &path, const char *source) {
  if (WideFileExists(path)) {
    WriteLog(L"File added (" + AnsiToWide(source) + L") : " + path, LogLevel::Info);
    AddFile(path);
  } else {
    AddPath(path); // a folder, or nothing
  }
}

void TMainDlg::JvAppInstancesCmdLineReceived(const std::vector<std::wstring> &lines) {
  for (const std::wstring &line : lines) {
    if (line == kRecycleBinParsingName) {
      OnEraseRecycleBin();
      continue;
    }
    // The sender made its arguments absolute in its own current folder; a
    // relative one would be resolved in ours and name another file.
    const std::optional<std::wstring> path = AbsolutePathOnly(line);
    if (!path) {
      if (!line.empty())
        WriteLog(L"Path ignored (remote command line, not absolute) : " + line, LogLevel::Info);
      continue;
    }
    AddArgument(*path, "remote command line");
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
