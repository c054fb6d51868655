// What the main window is doing and the one place that sets its commands
// from it. The mode is not stored: it is read from the run, the wipe and the
// lister each time, so that it cannot disagree with them.
#include "app/U_MainDlg.h"

#include <string_view>

#include "erase/freespace/FreeSpaceWipeThread.h"
#include "resource.h"
#include "settings/MachinePolicy.h"

namespace vanix {

namespace {

constexpr UINT kSelectionMenuPosition = 1; // File, Selection, ?

} // namespace

WindowMode TMainDlg::Mode() const {
  return ModeOf({.wiping = wipe_ != nullptr,
                 .wipeStopAsked = wipe_ && wipe_->StopAsked(),
                 .running = run_.Active(),
                 .runStopping = run_.Stopping(),
                 .listing = Listing()});
}

WindowCommands TMainDlg::Commands() const {
  return CommandsFor({Mode(), runOffered_, FreeSpaceWipeAllowed(policies_)});
}

void TMainDlg::ApplyMode() {
  const WindowCommands commands = Commands();
  const wchar_t *const deleteText = commands.deleteReadsStop ? L"Stop" : L"Delete";
  wchar_t shown[16] = {};
  ::GetWindowTextW(deleteBtn_, shown, 16);
  if (std::wstring_view(shown) != deleteText)
    ::SetWindowTextW(deleteBtn_, deleteText);
  ::EnableWindow(deleteBtn_, commands.deleteEnabled ? TRUE : FALSE);
  // The menu bar is drawn again only when its Selection item really changes:
  // rows arrive in many batches, and a redraw each time costs more than a
  // small file's erase.
  const UINT previous = ::EnableMenuItem(mainMenu_, kSelectionMenuPosition,
                                         MF_BYPOSITION | (commands.rowCommands ? MF_ENABLED : MF_GRAYED));
  const bool wasEnabled = previous != static_cast<UINT>(-1) && !(previous & (MF_GRAYED | MF_DISABLED));
  if (previous == static_cast<UINT>(-1) || wasEnabled != commands.rowCommands)
    ::DrawMenuBar(handle_);
  ::EnableMenuItem(mainMenu_, IDM_ERASERECYCLEBIN,
                   MF_BYCOMMAND | (commands.rowCommands ? MF_ENABLED : MF_GRAYED));
  ::EnableMenuItem(mainMenu_, IDM_WIPEFREESPACE,
                   MF_BYCOMMAND | (commands.wipeFreeSpace ? MF_ENABLED : MF_GRAYED));
}

} // namespace vanix
