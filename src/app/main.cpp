// Program entry: OLE for the shell's objects, then the main window and its
// message loop until the program ends.
#include <windows.h>
#include <ole2.h>

#include "app/U_MainDlg.h"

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
  try {
    OleSession ole;
    vanix::TMainDlg mainDlg(instance);
    if (!mainDlg.Create(showCommand))
      return 1;
    return mainDlg.Run();
  } catch (...) {
    return 1;
  }
}
