#include "erase/engine/DriveUse.h"

namespace vanix {

bool DriveServes(DriveKind kind, DriveUse use) {
  const bool fixedOrRemovable = kind == DriveKind::Fixed || kind == DriveKind::Removable;
  switch (use) {
  case DriveUse::RecycleBin:
    return fixedOrRemovable || kind == DriveKind::RamDisk;
  case DriveUse::FreeSpaceWipe:
    return fixedOrRemovable;
  }
  return false;
}

} // namespace vanix
