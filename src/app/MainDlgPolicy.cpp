// What the organisation's policies do to the window: read once at start-up,
// shown in the log header, the greyed menu items that say why (a screen
// reader reads the item's text) and the status line; and the event trail of
// each run and wipe, which the policies govern.
#include "app/U_MainDlg.h"

#include "log/EventLogSink.h"
#include "resource.h"
#include "settings/PolicyStore.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"

namespace vanix {

void TMainDlg::ReadMachinePolicies() {
  policies_ = ReadPolicies();
  trailLevel_ = EventTrailWith(policies_, !ProgramIsInstalled());
}

void TMainDlg::FixMenuItem(UINT id) {
  wchar_t text[256] = {};
  if (::GetMenuStringW(mainMenu_, id, text, 256, MF_BYCOMMAND) <= 0)
    return;
  const std::wstring label = text;
  const std::size_t tab = label.find(L'\t');
  const std::wstring fixed = label.substr(0, tab) + L" (" + AnsiToWide(kFixedByPolicy) + L")" +
                             (tab == std::wstring::npos ? L"" : label.substr(tab));
  ::ModifyMenuW(mainMenu_, id, MF_BYCOMMAND | MF_STRING | MF_GRAYED, id, fixed.c_str());
}

void TMainDlg::ShowFixedSettings() {
  if (!UpdateCheckAllowed(policies_))
    FixMenuItem(IDM_CHECKFORUPDATE);
  if (!FreeSpaceWipeAllowed(policies_))
    FixMenuItem(IDM_WIPEFREESPACE);
  if (!LogFileAllowed(policies_)) {
    FixMenuItem(IDM_OPENLOGFILE);
    FixMenuItem(IDM_CLEANLOGFILE);
  }
  ::DrawMenuBar(handle_);
  const std::string text = FixedSettingsText(policies_);
  if (!text.empty())
    SetStatusText(text);
}

void TMainDlg::WritePolicyTrail() {
  // Said once, at start-up, as the log header does: the user's own setting
  // stands for each.
  WriteTrail(PolicyProblemEvents(kTrailWindowProgram, trailLevel_, policies_.problems));
}

void TMainDlg::WriteTrail(const std::vector<TrailEvent> &events) {
  if (events.empty())
    return;
  if (trailHook_)
    trailHook_(events);
  EventLogSink sink;
  const std::size_t written = sink.Report(events);
  if (written < events.size())
    WriteLog(L"Event log : " + std::to_wstring(events.size() - written) + L" of " +
                 std::to_wstring(events.size()) + L" events not written",
             LogLevel::Error);
}

void TMainDlg::TrailItemFailed(const std::wstring &path, const std::string &reason) {
  if (runTrail_)
    runTrail_->ItemFailed(path, reason);
}

void TMainDlg::EndRunTrail(bool stopped) {
  if (!runTrail_)
    return;
  trailCounts_.filesErased = run_.FilesErased();
  trailCounts_.filesFailed = run_.FilesFailed();
  trailCounts_.filesNotRun = 0;
  for (int row = 0; row < queue_.Count(); ++row)
    if (queue_.At(row).state == RowState::Stopped)
      ++trailCounts_.filesNotRun;
  trailCounts_.stopped = stopped;
  const std::unique_ptr<RunTrail> trail = std::move(runTrail_);
  WriteTrail(trail->End(trailCounts_));
}

} // namespace vanix
