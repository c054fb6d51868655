#pragma once

// What the main window is doing, and what each of its commands offers then:
// one rule, without a Windows call, that the window applies to its button and
// menus whenever what it does or what its list holds changes.

namespace vanix {

// A wipe may run beside a listing (folders dropped meanwhile): the window is
// then Wiping. A run never runs beside either. Stopping is a run or a wipe
// asked to stop: the running file, or the removal of the fill, finishes first.
enum class WindowMode { Idle, Listing, Running, Wiping, Stopping };

// What the window's work objects say; the mode follows from them alone, so
// that it never disagrees with them.
struct WindowWork {
  bool wiping = false;        // a free-space wipe has started and not ended
  bool wipeStopAsked = false; // and was asked to stop
  bool running = false;       // an erase run has started and not ended
  bool runStopping = false;   // and was asked to stop
  bool listing = false;       // folders are being listed
};
WindowMode ModeOf(const WindowWork &work);

// Whether the window shows the progress of a run or a wipe (its status line
// is then read to screen readers every few seconds, not at every change).
bool ShowsProgress(WindowMode mode);

// What besides the mode decides a command.
struct WindowFacts {
  WindowMode mode = WindowMode::Idle;
  // Rows came in since the last run ended (added, listed, made to wait
  // again, or left failed by an erase cut short or by the sign-in): Delete
  // offers a run. The end of a run takes the offer back; emptying the list
  // does not.
  bool runOffered = false;
  // The organisation's policy lets the user wipe free space.
  bool freeSpaceWipeAllowed = true;
};

struct WindowCommands {
  // The Delete button reads "Stop" while a run or a wipe is under way.
  bool deleteReadsStop = false;
  bool deleteEnabled = false;
  // The Selection menu and the commands that change rows (Erase Recycle Bin,
  // Try failed again, Erase at next sign-in): not while a run has the rows,
  // nor while anything stops (a stop lands in a moment, and the mode does not
  // say whether a run or a wipe is stopping).
  bool rowCommands = true;
  // Wipe free space: one wipe at a time, never beside a run.
  bool wipeFreeSpace = true;
  bool operator==(const WindowCommands &) const = default;
};
WindowCommands CommandsFor(const WindowFacts &facts);

} // namespace vanix
