#pragma once

// Overwrites a drive's free space, and on NTFS its freed file records: the
// fill goes in one folder of its own and is removed when the wipe ends, on
// Stop and on any failure; a fill left by a killed program is removed at the
// next start. Nothing outside that folder is ever written or removed.
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "erase/freespace/FreeSpaceFill.h"

namespace vanix {

struct FreeSpaceRequest {
  std::wstring Drive;      // "D:"
  std::uint8_t Method = 2; // the erase method: its passes
  // Where the fill may go when the drive's root cannot be written (the
  // user's own folders); only those on the drive are used.
  std::vector<std::wstring> OtherFolders;
};

// The window and the console program both run it on a worker thread: Run is
// synchronous, reports progress by bytes and ends soon after a stop is asked
// through `stop`.
class FreeSpaceWipe {
public:
  std::function<void(const FreeSpaceProgress &)> OnProgress;
  // Where the fill goes, and anything else the log should hold.
  std::function<void(const std::wstring &)> OnLog;

  FreeSpaceResult Run(const FreeSpaceRequest &request, std::stop_token stop);
};

// A drive the wipe can be offered for: fixed and removable ones
// (DriveUse::FreeSpaceWipe).
struct LocalDrive {
  std::wstring Drive; // "D:"
  std::uint64_t FreeBytes = 0;
  std::uint64_t TotalBytes = 0;
};
std::vector<LocalDrive> ListLocalDrives();

// The user's temporary and profile folders: where the fill goes when a
// drive's root cannot be written.
std::vector<std::wstring> UserFillFolders();

// Finds fill folders left by a wipe that did not end (at the root of every
// local drive and in `otherFolders`) and removes them; one log line each.
std::vector<std::wstring> RemoveLeftoverFills(const std::vector<std::wstring> &otherFolders);

// The clean-up every start of the window and of the console program does:
// the leftover fills at every local drive's root and in UserFillFolders.
std::vector<std::wstring> RemoveLeftoverFillsAtStart();

} // namespace vanix
