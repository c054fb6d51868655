// The free-space wipe in the window: a wipe the program could not finish
// (killed, a power cut) leaves its fill folder behind; the next start
// removes it and says so in the log.
#include "app/U_MainDlg.h"
#include "erase/FreeSpaceWipe.h"

namespace vanix {

void TMainDlg::RemoveLeftoverWipes() {
  for (const std::wstring &line : RemoveLeftoverFills(UserFillFolders()))
    WriteLog(line, LogLevel::Info);
}

} // namespace vanix
