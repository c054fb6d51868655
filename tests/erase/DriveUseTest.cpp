#include "erase/engine/DriveUse.h"

#include <gtest/gtest.h>

#include "erase/freespace/FreeSpaceFill.h"

namespace vanix {
namespace {

TEST(DriveUse, EachUseTakesItsKindsOfDrive) {
  struct Case {
    DriveKind kind;
    bool recycleBin;
    bool freeSpaceWipe;
  } const cases[] = {
      {DriveKind::Fixed, true, true},     {DriveKind::Removable, true, true},
      {DriveKind::RamDisk, true, false},  {DriveKind::Network, false, false},
      {DriveKind::Optical, false, false}, {DriveKind::Missing, false, false},
      {DriveKind::Unknown, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(DriveServes(c.kind, DriveUse::RecycleBin), c.recycleBin);
    EXPECT_EQ(DriveServes(c.kind, DriveUse::FreeSpaceWipe), c.freeSpaceWipe);
    // The wipe's list offers exactly the drives the wipe then accepts.
    EXPECT_EQ(DriveRefusal(c.kind).empty(), c.freeSpaceWipe);
  }
}

} // namespace
} // namespace vanix
