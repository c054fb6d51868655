// Takes the README's screenshots from the program as a user starts it: runs
// vanix.exe as a process of its own, lists a few files through its command
// line, starts an erase run and opens the About window from the menu; given
// a drive, it wipes that drive's free space from the menu as well (a small
// image: scripts/screenshots mounts one). Each picture is copied from the
// screen over the window into a 24-bit BMP file; scripts/screenshots turns
// them into PNG files in docs/.
//   window_shots <vanix.exe> <output folder> [name suffix [drive to wipe]]
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "resource.h"
#include "shell/Handles.h"
#include "support/GuiDriver.h"
#include "support/RemoteListView.h"
#include "ShotSteps.h"

namespace {

// A limit on every wait, so that a run that went wrong ends.
constexpr DWORD kLimitMs = 600000;

bool WaitFor(const std::function<bool()> &done) { return vanix::shots::WaitFor(done, kLimitMs); }

void WriteFileOfSize(const std::wstring &path, std::size_t size) {
  const vanix::FileHandle file(
      ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  std::vector<char> chunk(1024 * 1024, 'v');
  while (size > 0) {
    const DWORD part = static_cast<DWORD>(size < chunk.size() ? size : chunk.size());
    DWORD written = 0;
    if (!::WriteFile(file.get(), chunk.data(), part, &written, nullptr))
      return;
    size -= part;
  }
}

// A visible top-level window of the process, of the class.
HWND FindShown(DWORD processId, const wchar_t *className) {
  return vanix::test::TopLevelWindowOf(processId, className, true);
}

bool Shoot(HWND window, const std::string &path) { return vanix::shots::Shoot(window, path, kLimitMs); }

using vanix::shots::Start;

std::wstring StatusText(HWND status) {
  wchar_t text[256] = {};
  ::GetWindowTextW(status, text, 256);
  return text;
}

bool StatusStartsWith(HWND status, const std::wstring &start) {
  return StatusText(status).rfind(start, 0) == 0;
}

// File > Wipe free space on `drive`: the drive list, then the wipe under way
// in its second pass. Only ever a small image's drive.
bool ShootFreeSpaceWipe(DWORD processId, HWND window, const std::wstring &drive, const std::string &out) {
  ULARGE_INTEGER available{}, total{}, totalFree{};
  if (!::GetDiskFreeSpaceExW((drive + L"\\").c_str(), &available, &total, &totalFree) ||
      totalFree.QuadPart > (1ull << 30)) {
    std::fprintf(stderr, "refused: the drive to wipe must be a small image with at most 1 GiB free\n");
    return false;
  }
  ::PostMessageW(window, WM_COMMAND, IDM_WIPEFREESPACE, 0);
  HWND picker = nullptr;
  if (!WaitFor([&] { return (picker = FindShown(processId, L"#32770")) != nullptr; }))
    return false;
  const HWND list = ::GetDlgItem(picker, IDC_DRIVE_LIST);
  const auto count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
  const std::wstring wanted = drive + L"\t";
  int row = -1;
  for (int item = 0; item < count && row < 0; ++item) {
    wchar_t line[128] = {};
    if (::SendMessageW(list, LB_GETTEXTLEN, item, 0) < 127)
      ::SendMessageW(list, LB_GETTEXT, item, reinterpret_cast<LPARAM>(line));
    if (std::wstring_view(line).substr(0, wanted.size()) == wanted)
      row = item;
  }
  if (row < 0) {
    ::PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
    return false;
  }
  ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  bool ok = Shoot(picker, out + "wipe-drives.bmp");
  ::PostMessageW(picker, WM_COMMAND, IDOK, 0);
  // The question names the drive chosen: Yes.
  HWND question = nullptr;
  if (!WaitFor([&] {
        question = FindShown(processId, L"#32770");
        return question && question != picker && ::GetDlgItem(question, IDYES);
      }))
    return false;
  ::PostMessageW(question, WM_COMMAND, IDYES, 0);
  const HWND status = ::GetDlgItem(window, IDC_STATUS);
  const std::wstring wiping = L"Wiping the free space of " + drive + L" ";
  ok = WaitFor([&] {
         const std::wstring shown = StatusText(status);
         return shown.rfind(wiping, 0) == 0 && shown.find(L"pass 2 of 3") != std::wstring::npos;
       }) &&
       Shoot(window, out + "free-space-wipe.bmp") && ok;
  ok = WaitFor([&] { return StatusStartsWith(status, L"Free space wiped : " + drive); }) && ok;
  if (!ok)
    std::fprintf(stderr, "the wipe was not shot; the status line reads: %ls\n", StatusText(status).c_str());
  return ok;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_shots <vanix.exe> <output folder> [name suffix]\n");
    return 2;
  }
  const std::wstring program = argv[1];
  std::string out;
  for (const wchar_t *c = argv[2]; *c; ++c)
    out += static_cast<char>(*c);
  if (out.back() != '\\')
    out += '\\';
  std::string suffix;
  for (const wchar_t *c = argc > 3 ? argv[3] : L""; *c; ++c)
    suffix += static_cast<char>(*c);

  // A folder in the prefix's own drive, with a subfolder; the large file
  // takes long enough for its erase to be under way when the picture is taken.
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"Quarterly report";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  ::CreateDirectoryW((folder + L"\\Scans").c_str(), nullptr);
  const struct {
    const wchar_t *name;
    std::size_t size;
  } files[] = {
      {L"\\draft-notes.txt", 1536},
      {L"\\customer-list.csv", 48 * 1024},
      {L"\\meeting-recording.mp4", 1280u << 20},
      {L"\\budget-2026.xlsx", 230 * 1024},
      {L"\\Scans\\signed-contract.pdf", 2411724},
      {L"\\Scans\\passport.jpg", 812 * 1024},
  };
  for (const auto &file : files)
    WriteFileOfSize(folder + file.name, file.size);

  // The folder on the command line, as from the Explorer verb.
  DWORD processId = 0;
  const vanix::KernelHandle process = Start(program, {folder}, &processId);
  HWND window = nullptr;
  if (!process || !WaitFor([&] { return (window = FindShown(processId, L"TMainDlg")) != nullptr; }))
    return 1;
  const HWND list = ::FindWindowExW(window, nullptr, WC_LISTVIEWW, nullptr);
  WaitFor([&] { return vanix::test::RemoteListColumn(list, 0).size() == std::size(files); });
  ::SetWindowPos(window, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  bool ok = Shoot(window, out + "main-window" + suffix + ".bmp");

  // Delete asks once for a run over folders.
  ::PostMessageW(window, WM_COMMAND, IDC_DELETE_BTN, 0);
  HWND question = nullptr;
  ok = WaitFor([&] { return (question = FindShown(processId, L"#32770")) != nullptr; }) &&
       Shoot(question, out + "confirm-folder" + suffix + ".bmp") && ok;
  ::PostMessageW(question, WM_COMMAND, IDYES, 0);

  // The run, shot while the large file (the fourth by name) is being erased;
  // the box at its end is answered as it comes.
  const HWND status = ::GetDlgItem(window, IDC_STATUS);
  {
    vanix::test::BoxAnswerer boxes(::GetWindowThreadProcessId(window, nullptr));
    ok = WaitFor([&] { return StatusStartsWith(status, L"3 of 6 files"); }) &&
         Shoot(window, out + "erase-run" + suffix + ".bmp") && ok;
    ok = WaitFor([&] { return boxes.Count() > 0; }) && ok;
  }
  if (argc > 4)
    ok = ShootFreeSpaceWipe(processId, window, argv[4], out) && ok;

  ::PostMessageW(window, WM_COMMAND, IDM_ABOUT, 0);
  HWND about = nullptr;
  ok = WaitFor([&] { return (about = FindShown(processId, L"TAboutDlg")) != nullptr; }) &&
       Shoot(about, out + "about-dialog" + suffix + ".bmp") && ok;
  ::PostMessageW(about, WM_COMMAND, IDOK, 0);
  WaitFor([&] { return ::IsWindowEnabled(window) != FALSE; });
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  if (::WaitForSingleObject(process.get(), kLimitMs) != WAIT_OBJECT_0)
    ::TerminateProcess(process.get(), 1);
  return ok ? 0 : 1;
}
