#include <gtest/gtest.h>

#include <ostream>

#include "app/WindowMode.h"

namespace vanix {

// Read by the test's failure messages (found beside the record).
std::ostream &operator<<(std::ostream &out, const WindowCommands &c) {
  return out << "{stop " << c.deleteReadsStop << ", delete " << c.deleteEnabled << ", rows " << c.rowCommands
             << ", wipe " << c.wipeFreeSpace << "}";
}

namespace {

const char *Name(WindowMode mode) {
  switch (mode) {
  case WindowMode::Idle:
    return "Idle";
  case WindowMode::Listing:
    return "Listing";
  case WindowMode::Running:
    return "Running";
  case WindowMode::Wiping:
    return "Wiping";
  case WindowMode::Stopping:
    return "Stopping";
  }
  return "?";
}

TEST(WindowMode, FollowsTheWorkObjectsAWipeBeforeAListing) {
  struct Case {
    WindowWork work;
    WindowMode mode;
  };
  const Case cases[] = {
      {{}, WindowMode::Idle},
      {{.listing = true}, WindowMode::Listing},
      {{.running = true}, WindowMode::Running},
      {{.running = true, .runStopping = true}, WindowMode::Stopping},
      // A stop left over from the run before says nothing once no run is on.
      {{.runStopping = true}, WindowMode::Idle},
      {{.wiping = true}, WindowMode::Wiping},
      {{.wiping = true, .wipeStopAsked = true}, WindowMode::Stopping},
      // Folders dropped during a wipe are listed beside it: Delete stays its Stop.
      {{.wiping = true, .listing = true}, WindowMode::Wiping},
      {{.wiping = true, .wipeStopAsked = true, .listing = true}, WindowMode::Stopping},
      {{.wipeStopAsked = true, .listing = true}, WindowMode::Listing},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(Name(c.mode));
    EXPECT_EQ(ModeOf(c.work), c.mode);
  }
}

TEST(WindowMode, SetsEveryCommandFromTheModeAndTheOffer) {
  struct Case {
    WindowFacts facts;
    WindowCommands commands; // stop, delete, row commands, wipe
  };
  const Case cases[] = {
      {{WindowMode::Idle, false, true}, {false, false, true, true}}, // at start, and after a run
      {{WindowMode::Idle, true, true}, {false, true, true, true}},   // rows came in
      {{WindowMode::Idle, true, false}, {false, true, true, false}}, // the wipe turned off by policy
      {{WindowMode::Listing, true, true}, {false, false, true, true}},
      {{WindowMode::Running, false, true}, {true, true, false, false}},
      {{WindowMode::Running, true, true}, {true, true, false, false}},
      {{WindowMode::Wiping, true, true}, {true, true, true, false}},
      {{WindowMode::Wiping, false, false}, {true, true, true, false}},
      {{WindowMode::Stopping, true, true}, {true, false, false, false}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(Name(c.facts.mode)) + (c.facts.runOffered ? ", run offered" : "") +
                 (c.facts.freeSpaceWipeAllowed ? "" : ", no wipe by policy"));
    EXPECT_EQ(CommandsFor(c.facts), c.commands);
  }
}

TEST(WindowMode, ProgressIsShownWhileARunOrAWipeGoesOnOrStops) {
  for (const WindowMode mode : {WindowMode::Idle, WindowMode::Listing})
    EXPECT_FALSE(ShowsProgress(mode)) << Name(mode);
  for (const WindowMode mode : {WindowMode::Running, WindowMode::Wiping, WindowMode::Stopping})
    EXPECT_TRUE(ShowsProgress(mode)) << Name(mode);
}

} // namespace
} // namespace vanix
