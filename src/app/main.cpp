// Program entry: OLE for the shell's objects, then the main window and its
// message loop until the program ends.
#include <windows.h>
#include <ole2.h>

#include <string>

#include "app/SingleInstance.h"
#include "app/U_MainDlg.h"
#include "shell/DllSearchPath.h"
#include "shell/U_UnicodeUtils.h"

namespace {

// OLE stays initialised for the whole run (taskbar list, drop target).
class OleSession {
public:
  OleSession() : ok_(SUCCEEDED(::OleInitialize(nullptr))) {}
  ~OleSession() {
    if (ok_)
      ::OleUninitialize();
  }
  OleSession(const OleSession &) = delete;
  OleSession &operator=(const OleSession &) = delete;

private:
  bool ok_;
};

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  vanix::RemoveCurrentFolderFromDllSearch();
  try {
    // One instance per program file: a later start hands its arguments to
    // the running one and ends before it has a window. Its arguments are
    // made absolute here, in its own current folder, not the running one's.
    const vanix::InstanceIdentity identity =
        vanix::InstanceIdentityFor(vanix::WideModuleFileName(nullptr), vanix::TMainDlg::kClassName);
    vanix::InstanceClaim claim = vanix::ClaimSingleInstance(identity, vanix::AbsoluteCommandLineArguments());
    if (claim.handedOver)
      return 0;
    OleSession ole;
    vanix::TMainDlg mainDlg(instance);
    if (!mainDlg.Create(showCommand))
      return 1;
    // Starts waiting for the lock find this window from now on.
    vanix::MarkInstanceWindow(mainDlg.Handle(), identity);
    claim.lock.Release();
    return mainDlg.Run();
  } catch (...) {
    // No window or log is left to say what failed; the exit code says it.
    return 1;
  }
}
