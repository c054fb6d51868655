#include "app/WindowMode.h"

namespace vanix {

WindowMode ModeOf(const WindowWork &work) {
  if (work.wiping)
    return work.wipeStopAsked ? WindowMode::Stopping : WindowMode::Wiping;
  if (work.running)
    return work.runStopping ? WindowMode::Stopping : WindowMode::Running;
  return work.listing ? WindowMode::Listing : WindowMode::Idle;
}

bool ShowsProgress(WindowMode mode) {
  return mode == WindowMode::Running || mode == WindowMode::Wiping || mode == WindowMode::Stopping;
}

WindowCommands CommandsFor(const WindowFacts &facts) {
  WindowCommands commands;
  switch (facts.mode) {
  case WindowMode::Idle:
    commands.deleteEnabled = facts.runOffered;
    break;
  case WindowMode::Listing:
    // A run waits for the whole listing: its question counts every file.
    break;
  case WindowMode::Running:
  case WindowMode::Wiping:
    commands.deleteReadsStop = true;
    commands.deleteEnabled = true;
    commands.wipeFreeSpace = false;
    commands.rowCommands = facts.mode == WindowMode::Wiping;
    break;
  case WindowMode::Stopping:
    // Pressed once is enough: the button waits for the stop to land.
    commands.deleteReadsStop = true;
    commands.wipeFreeSpace = false;
    commands.rowCommands = false;
    break;
  }
  commands.wipeFreeSpace = commands.wipeFreeSpace && facts.freeSpaceWipeAllowed;
  return commands;
}

} // namespace vanix
