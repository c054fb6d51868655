#pragma once

// The steps both screenshot programs take with another process's windows:
// starting it, waiting for a state (polled, nothing to pump here) and taking
// a window's picture once it has drawn what it was asked to.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "shell/CommandLineQuoting.h"
#include "shell/Handles.h"
#include "support/ScreenCapture.h"

namespace vanix::shots {

// Starts the program with the arguments; `processId`, when given, receives
// its process's identifier.
inline KernelHandle Start(const std::wstring &program, const std::vector<std::wstring> &arguments = {},
                          DWORD *processId = nullptr) {
  std::wstring commandLine = QuoteCommandLineArgument(program);
  for (const std::wstring &argument : arguments)
    commandLine += L" " + QuoteCommandLineArgument(argument);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
    return KernelHandle();
  ::CloseHandle(info.hThread);
  if (processId)
    *processId = info.dwProcessId;
  return KernelHandle(info.hProcess);
}

// Polls `done` until it holds; false after `limitMs`.
inline bool WaitFor(const std::function<bool()> &done, ULONGLONG limitMs) {
  const ULONGLONG start = ::GetTickCount64();
  while (!done()) {
    if (::GetTickCount64() - start > limitMs)
      return false;
    ::Sleep(50);
  }
  return true;
}

// Lets the window finish what its last messages asked for, gives the display
// a moment to show it, and writes its picture as a 24-bit BMP file.
inline bool Shoot(HWND window, const std::string &path, UINT settleLimitMs = 5000) {
  DWORD_PTR answer = 0;
  ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, settleLimitMs, &answer);
  ::Sleep(500);
  const bool saved = test::CaptureWindow(window).SaveBmp(path);
  std::printf("%s %s\n", saved ? "wrote" : "could not write", path.c_str());
  return saved;
}

} // namespace vanix::shots
