#include "support/SmallFileSystem.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "shell/WidePath.h"

namespace vanix::test {

SmallFileSystem FindSmallFileSystem() {
  SmallFileSystem found;
  const char *unixFolder = std::getenv("VANIX_SMALLFS");
  if (!unixFolder || !*unixFolder) {
    found.skipReason = "smallfs: no small file system";
    return found;
  }
  std::wstring folder = L"Z:" + Utf8ToWide(unixFolder);
  std::replace(folder.begin(), folder.end(), L'/', L'\\');
  if (folder.back() != L'\\')
    folder += L'\\';
  if (::GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
    found.skipReason = "smallfs: small file system not mounted";
    return found;
  }
  // The script makes the folder only for the mount and removes it when the
  // mount fails; a folder without the marker is some other disk.
  if (::GetFileAttributesW((folder + kSmallFileSystemMarker).c_str()) == INVALID_FILE_ATTRIBUTES) {
    found.refusal =
        WideToUtf8(folder) + " holds no small file system marker: not the mounted small file system";
    return found;
  }
  ULARGE_INTEGER available{}, total{}, free{};
  if (!::GetDiskFreeSpaceExW(folder.c_str(), &available, &total, &free)) {
    found.refusal = "the size of " + WideToUtf8(folder) + " cannot be read";
    return found;
  }
  if (total.QuadPart > kSmallFileSystemMostBytes || free.QuadPart > kSmallFileSystemMostBytes) {
    found.refusal = WideToUtf8(folder) + " is " + std::to_string(total.QuadPart) + " bytes with " +
                    std::to_string(free.QuadPart) + " free: not a small file system";
    return found;
  }
  found.folder = folder;
  return found;
}

} // namespace vanix::test
