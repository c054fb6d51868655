#pragma once

// What became of one file that the engine was asked to erase: the one record
// the engine fills and the run, the window and vanixc read.
#include <cstdint>
#include <string>
#include <vector>

#include "erase/engine/OverwriteReach.h"

namespace vanix {

struct EraseReport {
  // True only when every pass wrote and flushed the whole length, the cut and
  // the delete succeeded, and the file exists under neither of its names.
  bool erased = false;
  // Why not, in words for the log ("in use by another program", "is a link").
  std::string reason;
  // Where the file is when it is still there: its own path, unless a step
  // after the move to the random name failed and it could not be moved back.
  std::wstring remainingPath;
  // Further hard links of the file: they shared its content, which is erased.
  std::uint32_t otherNames = 0;
  // A step that failed without making the erase fail (the move to a random
  // name): said in the log.
  std::string note;
  // What the overwrite in place could not reach for this file (compressed,
  // encrypted, on a share): an erased file with caveats is not plainly OK.
  std::vector<Caveat> caveats;
  // Named data streams of the file overwritten and cut before it (each
  // through its own exclusive handle), and their bytes, once each.
  std::uint32_t streamsErased = 0;
  std::uint64_t streamBytes = 0;
  // What the passes wrote, all passes counted.
  std::uint64_t bytesWritten = 0;
};

} // namespace vanix
