// Files another program holds, erased at the next sign-in: the window's
// command for the rows that failed so, and at its start what the sign-in did.
#include "app/U_MainDlg.h"

#include "app/U_MsgDlg.h"
#include "erase/run/RunProgress.h"
#include "erase/run/SignInStore.h"
#include "settings/SettingsStore.h"
#include "shell/WidePath.h"

namespace vanix {

void TMainDlg::OnEraseAtNextSignIn() {
  if (!Commands().rowCommands)
    return; // the rows belong to the run until it ends
  // The selected rows when some are, else the whole list.
  const bool anySelected = ListView_GetSelectedCount(lst_) > 0;
  std::vector<int> rows;
  for (int row = 0; row < queue_.Count(); ++row)
    if ((!anySelected || RowSelected(row)) && FailedInUse(queue_.At(row)))
      rows.push_back(row);
  if (rows.empty()) {
    SetStatusText("No file in the list failed because another program holds it");
    return;
  }
  // The console program beside this one runs at the sign-in (the setups
  // install both); a portable copy leaves nothing in the registry.
  const std::wstring vanixc = programFolder_ + L"vanixc.exe";
  if (!ProgramIsInstalled()) {
    SetStatusText("Erasing at the next sign-in needs an installed Vanix");
    return;
  }
  const std::string files = CountedText(static_cast<long long>(rows.size()), "file", "files");
  if (AskYesNo(handle_, "Erase " + files +
                            " at your next sign-in?\n\nVanix erases them then, if no program holds them any "
                            "more. Until then they stay as they are, and the next start of Vanix shows what "
                            "became of them.") != IDYES)
    return;
  std::vector<std::wstring> paths;
  for (int row : rows)
    paths.push_back(queue_.At(row).file);
  std::string why;
  if (!SignInStore(ProgramDataFolder(exePath_)).Schedule(paths, vanixc, why)) {
    WriteLog(L"Not listed for the next sign-in : " + Utf8ToWide(why), LogLevel::Error);
    SetStatusText("Not listed for the next sign-in: " + why);
    return;
  }
  for (int row : rows) {
    WriteLog(L"Erase at next sign-in : " + queue_.At(row).file, LogLevel::Info);
    queue_.SetOutcome(row, RowState::Failed, queue_.At(row).reason, "To be erased at the next sign-in");
    ShowRowMessage(row);
  }
  SetStatusText(files + " to be erased at the next sign-in");
}

void TMainDlg::ShowSignInResults() {
  const std::optional<std::vector<SignInResult>> results =
      SignInStore(ProgramDataFolder(exePath_)).TakeResults();
  if (!results || results->empty())
    return;
  for (const SignInResult &result : *results) {
    const bool erased = result.outcome == SignInOutcome::Erased;
    WriteLog((erased ? L"Erased at sign-in : " : L"Not erased at sign-in : ") + result.path +
                 (erased ? L"" : L" : " + Utf8ToWide(result.reason)),
             erased ? LogLevel::Info : LogLevel::Error);
    const RowId id = queue_.Append(result.path, erased ? 0 : SizeOfFile(result.path));
    if (id == 0)
      continue; // listed already, from the command line
    const int index = queue_.IndexOf(id);
    queue_.SetOutcome(index, erased ? RowState::Erased : RowState::Failed, result.reason,
                      SignInRowMessage(result));
    ShowRowMessage(index);
  }
  ShowRowCount();
  SizeColumns();
  runOffered_ = runOffered_ || queue_.Any(RowState::Failed);
  ApplyMode();
  SetStatusText(SignInStatusText(*results));
}

} // namespace vanix
