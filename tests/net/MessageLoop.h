#pragma once

// Runs the calling thread's message loop until a condition holds, as the
// program's main loop would. The bound only keeps a broken test from hanging
// the run; no test depends on how long anything takes.
#include <windows.h>

#include <functional>

namespace vanix::test {

inline bool PumpMessagesUntil(const std::function<bool()> &done, DWORD boundMs = 60000) {
  DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > boundMs)
      return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  return true;
}

} // namespace vanix::test
