#include "cli/StopSignal.h"

#include <atomic>
#include <utility>

namespace vanix {
namespace {

std::atomic<bool> stopRequested{false};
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

bool StopSignal::Requested() { return stopRequested.load(); }

const std::atomic<bool> &StopSignal::Flag() { return stopRequested; }

void StopSignal::RunEnded() {
  if (runEnded != nullptr)
    ::SetEvent(runEnded);
}

BOOL WINAPI StopSignal::Handler(DWORD event) {
  stopRequested.store(true);
  if ((event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) &&
      runEnded != nullptr)
    ::WaitForSingleObject(runEnded, kCloseWaitMs);
  return TRUE;
}

} // namespace vanix
