#include "erase/engine/LocalDrives.h"

#include <windows.h>

namespace vanix {

DriveKind DriveKindOf(const std::wstring &root) {
  switch (::GetDriveTypeW(root.c_str())) {
  case DRIVE_NO_ROOT_DIR:
    return DriveKind::Missing;
  case DRIVE_FIXED:
    return DriveKind::Fixed;
  case DRIVE_REMOVABLE:
    return DriveKind::Removable;
  case DRIVE_REMOTE:
    return DriveKind::Network;
  case DRIVE_CDROM:
    return DriveKind::Optical;
  case DRIVE_RAMDISK:
    return DriveKind::RamDisk;
  default:
    return DriveKind::Unknown;
  }
}

std::vector<DriveOfKind> DrivesFor(DriveUse use) {
  std::vector<DriveOfKind> drives;
  for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
    std::wstring root{letter, L':', L'\\'};
    const DriveKind kind = DriveKindOf(root);
    if (DriveServes(kind, use))
      drives.push_back({std::move(root), kind});
  }
  return drives;
}

} // namespace vanix
