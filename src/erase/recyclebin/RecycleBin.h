#pragma once

// The current user's Recycle Bin on every local drive, as items to erase:
// X:\$Recycle.Bin\<the user's SID>\ holds, per deleted item, a "$R" file or
// folder with the content and a "$I" file with the original path. Only the
// bin of the SID in the process token is read: other users' bins are never
// listed. The window adds each item's files as rows (a "$R" folder through
// the folder lister) and, after the run, calls NotifyRecycleBinChanged.
#include <cstdint>
#include <string>
#include <vector>

namespace vanix {

// The parsing name of the Recycle Bin in the shell's namespace: the argument
// of the verb on the desktop's Recycle Bin ("vanix.exe ::{645FF040-...}").
inline constexpr wchar_t kRecycleBinParsingName[] = L"::{645FF040-5081-101B-9F08-00AA002F954E}";

struct RecycleBinItem {
  // The original path (or, when the "$I" file cannot be read, the path of the
  // "$R" entry) followed by " (Recycle Bin)".
  std::wstring displayName;
  // The content: a file, or a folder whose files are listed like any added
  // folder's. Empty when the item has only its "$I" file left.
  std::wstring contentPath;
  bool contentIsFolder = false;
  // The "$I" file; empty when it is missing.
  std::wstring infoPath;
  // The size the "$I" file gives (0 when it could not be read).
  std::uint64_t originalSize = 0;
};

// The SID of the process token's user as text ("S-1-5-21-..."); empty when
// the token cannot be read.
std::wstring CurrentUserSid();

// The roots ("C:\") of the drives that may hold a bin: fixed, removable and
// RAM disks (DriveUse::RecycleBin).
std::vector<std::wstring> LocalDriveRoots();

// The bin folders of `sid` on `roots` that exist and are real folders (a bin
// reached through a link is left alone).
std::vector<std::wstring> RecycleBinFolders(const std::vector<std::wstring> &roots, const std::wstring &sid);

// The items of the bin folders of `sid` on `roots`, drive by drive.
std::vector<RecycleBinItem> ListRecycleBin(const std::vector<std::wstring> &roots, const std::wstring &sid);

// The current user's items on every local drive; none when the SID cannot be read.
std::vector<RecycleBinItem> ListCurrentUserRecycleBin();

// Tells the shell that the bins changed, so that open bin windows and the
// desktop's Recycle Bin icon show what is left.
void NotifyRecycleBinChanged();

} // namespace vanix
