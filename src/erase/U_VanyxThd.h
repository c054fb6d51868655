#pragma once

// The erase worker: one thread per job. It erases one file with the engine,
// delivers its completion to the main window synchronously (the handler runs
// on the main thread while the worker waits), then tells the window that it
// is ending, so that the window can join it and dispatch the next job at once.
#include <windows.h>

#include <cstdint>
#include <string>

#include "erase/EraseQueue.h"
#include "erase/U_Amnesia.h"
#include "shell/Handles.h"

namespace vanix {

class TVanyxThd {
public:
  // `completionMessage` is sent with the thread object in lParam and answered
  // before the thread goes on; `endedMessage` is posted, with `Serial` in
  // wParam, as the thread's last act. (A serial, not the object's address: a
  // later worker may well be given the address of a freed one.)
  TVanyxThd(HWND notifyWindow, UINT completionMessage, UINT endedMessage);
  ~TVanyxThd();
  TVanyxThd(const TVanyxThd &) = delete;
  TVanyxThd &operator=(const TVanyxThd &) = delete;

  std::wstring FilePath;    // absolute
  RowId Row = 0;            // the row's stable identity (see TEraseQueue)
  EraseReport Report;       // what became of the file; not erased until Execute says so
  std::uint64_t Serial = 0; // names this job in the ended message

  // Starts the thread; false when it cannot be created.
  bool Start();
  // Waits until the thread has ended. Only call once the completion has been
  // handled, or while pumping sent messages (see WaitPumpingSentMessages).
  void Join();
  // Waits for the end while still answering the completion message: for a
  // window that is being destroyed while a job runs.
  void WaitPumpingSentMessages();

protected:
  virtual void Execute();

private:
  static DWORD WINAPI ThreadEntry(void *parameter);

  HWND notifyWindow_;
  UINT completionMessage_;
  UINT endedMessage_;
  KernelHandle thread_;
};

} // namespace vanix
