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

// Dispatches every message posted to the calling thread up to now: a marker
// posted after them comes back after them all, since posted messages keep
// their order. The bound only keeps a broken test from hanging the run.
inline bool DispatchPostedMessages(DWORD boundMs = 60000) {
  static const UINT marker = ::RegisterWindowMessageW(L"VanixTestPostedMessagesMarker");
  const DWORD thread = ::GetCurrentThreadId();
  MSG message;
  // Makes sure the thread has a queue to post to.
  ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  if (!::PostThreadMessageW(thread, marker, 0, 0))
    return false;
  const DWORD start = ::GetTickCount();
  for (;;) {
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.hwnd == nullptr && message.message == marker)
        return true;
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    if (::GetTickCount() - start > boundMs)
      return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
  }
}

} // namespace vanix::test
