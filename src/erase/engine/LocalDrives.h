#pragma once

// The one list of this computer's drives: every letter is asked (the mask of
// GetLogicalDrives can lag behind a drive that was just attached), and each
// use keeps the kinds DriveServes gives it.
#include <string>
#include <vector>

#include "erase/engine/DriveUse.h"

namespace vanix {

// The kind the system gives a drive's root ("D:\").
DriveKind DriveKindOf(const std::wstring &root);

struct DriveOfKind {
  std::wstring Root; // "D:\"
  DriveKind Kind = DriveKind::Missing;
};
// The drives that serve `use`, from A: to Z:.
std::vector<DriveOfKind> DrivesFor(DriveUse use);

} // namespace vanix
