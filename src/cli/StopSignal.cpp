#include "cli/StopSignal.h"

#include <utility>

namespace vanix {
namespace {

// Asked from the system's handler thread; its state is safe to share.
std::stop_source stopSource;
// Set when the run has ended; a close, log-off or shut-down waits for it.
HANDLE runEnded = nullptr;

// The system ends the process a few seconds after a close event whatever the
// handler does; waiting a little less lets the running file finish first.
constexpr DWORD kCloseWaitMs = 4500;

} // namespace

StopSignal::StopSignal() {
  runEnded = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  ::SetConsoleCtrlHandler(Handler, TRUE);
}

StopSignal::~StopSignal() {
  ::SetConsoleCtrlHandler(Handler, FALSE);
  if (runEnded != nullptr)
    ::CloseHandle(std::exchange(runEnded, nullptr));
}

bool StopSignal::Requested() { return stopSource.stop_requested(); }

std::stop_token StopSignal::Token() { return stopSource.get_token(); }

void StopSignal::RunEnded() {
  if (runEnded != nullptr)
    ::SetEvent(runEnded);
}

BOOL WINAPI StopSignal::Handler(DWORD event) {
  stopSource.request_stop();
  if ((event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) &&
      runEnded != nullptr)
    ::WaitForSingleObject(runEnded, kCloseWaitMs);
  return TRUE;
}

} // namespace vanix
