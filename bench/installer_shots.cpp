// Takes the README's pictures of the installer as a user goes through it:
// runs the setup program as a process of its own, waits for each page to show
// and presses Next, then opens the uninstaller's question and cancels it. Each
// picture is copied from the screen over the window into a 24-bit BMP file;
// scripts/screenshots turns them into PNG files in docs/.
//   installer_shots <setup.exe> <output folder>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

#include "shell/Handles.h"
#include "ShotSteps.h"

namespace {

// A limit on every wait, so that a run that went wrong ends.
constexpr ULONGLONG kLimitMs = 120000;

bool WaitFor(const std::function<bool()> &done) { return vanix::shots::WaitFor(done, kLimitMs); }

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  DWORD_PTR length = 0;
  ::SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 5000, &length);
  return text;
}

struct Search {
  const wchar_t *text;
  HWND found;
};

// Callbacks with the system's calling convention (a lambda has another one
// in 32-bit code).
BOOL CALLBACK MatchWizard(HWND window, LPARAM data) {
  auto *search = reinterpret_cast<Search *>(data);
  wchar_t className[64] = {};
  ::GetClassNameW(window, className, 64);
  if (::IsWindowVisible(window) && std::wstring(className) == L"#32770" &&
      TextOf(window).find(search->text) != std::wstring::npos) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK MatchControl(HWND child, LPARAM data) {
  auto *search = reinterpret_cast<Search *>(data);
  if (::IsWindowVisible(child) && TextOf(child).find(search->text) != std::wstring::npos) {
    search->found = child;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK UntickRunVanix(HWND child, LPARAM) {
  if (TextOf(child) == L"Run Vanix")
    ::SendMessageW(child, BM_SETCHECK, BST_UNCHECKED, 0);
  return TRUE;
}

// The installer's visible top-level dialog whose caption holds `caption`.
HWND FindWizard(const wchar_t *caption) {
  Search search{caption, nullptr};
  ::EnumWindows(MatchWizard, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// True when a visible control of the window shows `text`: the page is there.
bool Shows(HWND window, const wchar_t *text) {
  Search search{text, nullptr};
  ::EnumChildWindows(window, MatchControl, reinterpret_cast<LPARAM>(&search));
  return search.found != nullptr;
}

using vanix::shots::Shoot;
using vanix::shots::Start;

// Waits for the page that shows `text`, takes its picture and presses the
// button (IDOK is Next, Install and Finish; IDCANCEL is Cancel).
bool Page(HWND window, const wchar_t *text, const std::string &path, int button) {
  if (!WaitFor([&] { return Shows(window, text); })) {
    std::fprintf(stderr, "page not shown: %ls\n", text);
    return false;
  }
  const bool ok = Shoot(window, path);
  ::PostMessageW(::GetDlgItem(window, button), BM_CLICK, 0, 0);
  return ok;
}

bool Ended(const vanix::KernelHandle &process) {
  return ::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: installer_shots <setup.exe> <output folder>\n");
    return 2;
  }
  std::string out;
  for (const wchar_t *c = argv[2]; *c; ++c)
    out += static_cast<char>(*c);
  if (out.back() != '\\')
    out += '\\';

  const vanix::KernelHandle setup = Start(argv[1]);
  HWND wizard = nullptr;
  if (!setup || !WaitFor([&] { return (wizard = FindWizard(L"Setup")) != nullptr; }))
    return 1;
  bool ok = Page(wizard, L"Welcome to", out + "installer-welcome.bmp", IDOK);
  ok = ok && Page(wizard, L"Choose Install Location", out + "installer-folder.bmp", IDOK);
  ok = ok && Page(wizard, L"Choose Components", out + "installer-components.bmp", IDOK);
  // The finish page: "Run Vanix" is unticked before Finish, so that nothing
  // else starts on this display.
  if (ok && WaitFor([&] { return Shows(wizard, L"Run Vanix"); })) {
    ok = Shoot(wizard, out + "installer-finish.bmp");
    ::EnumChildWindows(wizard, UntickRunVanix, 0);
    ::PostMessageW(::GetDlgItem(wizard, IDOK), BM_CLICK, 0, 0);
  } else {
    ok = false;
  }
  if (!ok || !WaitFor([&] { return Ended(setup); }))
    return 1;

  // The uninstaller starts a copy of itself and ends: its window is found by
  // its caption. It is cancelled at its question, so Vanix stays installed.
  wchar_t programFiles[MAX_PATH] = {};
  ::ExpandEnvironmentStringsW(L"%ProgramW6432%", programFiles, MAX_PATH);
  const vanix::KernelHandle uninstaller =
      Start(std::wstring(programFiles) + L"\\Trelvik\\Vanix\\uninstall.exe");
  HWND question = nullptr;
  if (!uninstaller || !WaitFor([&] { return (question = FindWizard(L"Uninstall")) != nullptr; }))
    return 1;
  ok = Page(question, L"Uninstall Vanix", out + "uninstaller-confirm.bmp", IDCANCEL);
  return ok && WaitFor([&] { return !::IsWindow(question); }) ? 0 : 1;
}
