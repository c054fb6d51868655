#pragma once

// The file calls the wipe engine makes on its open handle, as a table that
// defaults to the system's own. Tests replace single entries to make a step
// fail where the platform cannot be made to fail it (a flush, a cut after the
// move, a delete that reports success and does nothing).
#include <windows.h>

#include <functional>

namespace vanix {

struct EraseFileCalls {
  // WriteFile at an offset (the OVERLAPPED form on a synchronous handle).
  std::function<BOOL(HANDLE, const void *, DWORD, DWORD *, OVERLAPPED *)> Write;
  // FlushFileBuffers.
  std::function<BOOL(HANDLE)> Flush;
  // SetFileInformationByHandle: the move (FileRenameInfo), the cut
  // (FileEndOfFileInfo) and the delete (FileDispositionInfo).
  std::function<BOOL(HANDLE, FILE_INFO_BY_HANDLE_CLASS, void *, DWORD)> SetInfo;
};

// The table of the system's calls.
const EraseFileCalls &SystemEraseFileCalls();

} // namespace vanix
