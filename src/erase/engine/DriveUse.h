#pragma once

// Which drives each part of the program looks at, without the platform: the
// kind the system gives a drive letter, and one rule for each use of the
// drive list (LocalDrives.h asks the system).
#include <cstdint>

namespace vanix {

enum class DriveKind : std::uint8_t { Missing, Fixed, Removable, Network, Optical, RamDisk, Unknown };

enum class DriveUse : std::uint8_t {
  // Looked for on every local disk, RAM disks included: what was deleted
  // there stays readable until the disk goes.
  RecycleBin,
  // Fixed and removable drives only: a RAM disk's contents vanish when the
  // computer stops, and the fill would only crowd its memory (DriveRefusal
  // says why the others are not wiped).
  FreeSpaceWipe,
};

// True when a drive of this kind is listed for this use.
bool DriveServes(DriveKind kind, DriveUse use);

} // namespace vanix
