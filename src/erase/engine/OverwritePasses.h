#pragma once

// The write path of the wipe engine, for any open handle: the passes over a
// file's own data and over each of its named streams. The free-space fill
// writes its own way (erase/freespace/FreeSpaceFill.h).
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "erase/engine/EraseFileCalls.h"

namespace vanix {

struct OverwritePlan {
  // Bytes from offset 0 that each pass covers.
  std::uint64_t Length = 0;
  // How many passes, and the byte value of each (asked when its pass begins,
  // so that a random value is drawn only then).
  std::size_t Passes = 0;
  std::function<std::uint8_t(std::size_t pass)> ValueOf;
  // Called after every block written, with its size (a run's progress).
  std::function<void(std::uint64_t)> OnWritten;
  // Called once a pass has reached the device, before the next one begins.
  std::function<void(std::size_t pass)> OnPassDone;
};

// Writes the passes of the plan over `file` (opened for writing, synchronous
// I/O, buffered). Each pass writes the whole length in blocks of
// kPatternBufferSize at explicit offsets, then FlushFileBuffers, which returns
// only once the file's data is on the device: a pass can never be dropped from
// the cache by the next pass or by a later cut, so every pass reaches the
// device before the next begins. Empty on success, else what failed, in the
// words of the log ("could not overwrite ...", "could not flush ..."); the
// file is then partly overwritten. A write the device took only in part
// (a full disk) is a failure too.
std::string WriteOverwritePasses(HANDLE file, const OverwritePlan &plan,
                                 const EraseFileCalls &calls = SystemEraseFileCalls());

} // namespace vanix
