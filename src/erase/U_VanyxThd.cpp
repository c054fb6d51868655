#include "erase/U_VanyxThd.h"

namespace vanix {

TVanyxThd::TVanyxThd(HWND notifyWindow, UINT completionMessage, UINT endedMessage)
    : notifyWindow_(notifyWindow), completionMessage_(completionMessage), endedMessage_(endedMessage) {}

TVanyxThd::~TVanyxThd() { Join(); }

void TVanyxThd::Execute() {
  TAmnesia engine;
  engine.RenameFirst = true;
  Report = engine.Erase(FilePath, kEraseThreeTimes, true);
}

DWORD WINAPI TVanyxThd::ThreadEntry(void *parameter) {
  auto *self = static_cast<TVanyxThd *>(parameter);
  try {
    self->Execute();
  } catch (...) {
    // Out of memory inside the engine: the job counts as failed, the run
    // goes on.
    self->Report.Erased = false;
    self->Report.Reason = "the erase could not run";
  }
  ::SendMessageW(self->notifyWindow_, self->completionMessage_, 0, reinterpret_cast<LPARAM>(self));
  ::PostMessageW(self->notifyWindow_, self->endedMessage_, static_cast<WPARAM>(self->Serial), 0);
  return 0;
}

bool TVanyxThd::Start() {
  if (thread_)
    return false;
  thread_.reset(::CreateThread(nullptr, 0, ThreadEntry, this, 0, nullptr));
  return thread_.valid();
}

void TVanyxThd::Join() {
  if (!thread_)
    return;
  ::WaitForSingleObject(thread_.get(), INFINITE);
  thread_.reset();
}

void TVanyxThd::WaitPumpingSentMessages() {
  if (!thread_)
    return;
  const HANDLE handle = thread_.get();
  while (::MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  thread_.reset();
}

} // namespace vanix
