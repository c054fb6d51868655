#pragma once

// What the platform says of a file, its volume and its drive, for the
// decisions of OverwriteReach: narrow calls that a test can replace.
#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "erase/engine/OverwriteReach.h"

namespace vanix {

struct ReachCalls {
  // The directory entry of a file ("\\?\" form), read without opening it.
  std::function<PathFacts(const std::wstring &longPath)> ReadPath;
  // The volume of an open file; `path` is its listed path.
  std::function<VolumeFacts(HANDLE file, const std::wstring &path)> ReadVolume;
};
const ReachCalls &SystemReachCalls();

// The volume's answers kept per drive for one run: asking them costs more
// than a small file's pass (a third of a millisecond under Wine). A path
// through a folder a volume is mounted on is refused as a link, so a drive's
// files share its volume. One thread at a time.
class VolumeFactsCache {
public:
  // The system's calls, with ReadVolume answered from the cache.
  ReachCalls Calls();

private:
  std::map<std::wstring, VolumeFacts> volumes_;
};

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
