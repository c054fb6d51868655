#pragma once

// What the platform says of a file, its volume and its drive, for the
// decisions of OverwriteReach: narrow calls that a test can replace.
#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "erase/OverwriteReach.h"

namespace vanix {

struct ReachCalls {
  // The directory entry of a file ("\\?\" form), read without opening it.
  std::function<PathFacts(const std::wstring &longPath)> ReadPath;
  // The volume of an open file; `path` is its listed path.
  std::function<VolumeFacts(HANDLE file, const std::wstring &path)> ReadVolume;
};
const ReachCalls &SystemReachCalls();

// Asks the device of a drive ("D:") through its volume, opened with no access
// rights: seek penalty, TRIM and bus. A network drive is not asked.
DriveMedium QueryDriveMedium(const std::wstring &drive);

// Each drive asked once: a run keeps one for its rows.
class DriveMediumCache {
public:
  std::function<DriveMedium(const std::wstring &drive)> Query = QueryDriveMedium;
  MediumKind KindOf(const std::wstring &drive);

private:
  std::map<std::wstring, MediumKind> kinds_;
};

} // namespace vanix
