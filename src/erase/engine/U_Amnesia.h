#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "erase/engine/EraseFileCalls.h"
#include "erase/engine/EraseReport.h"
#include "erase/engine/EraseMethod.h"
#include "erase/engine/OverwriteReachProbe.h"
#include "erase/engine/HolderQuery.h"
#include "erase/engine/NamedStreams.h"

namespace vanix {

// The steps of one erase, in the order they happen; a test can watch them.
enum class EraseStep : std::uint8_t { Pass, Renamed, Truncated, Deleted };

// Told which file an erase has in hand, from just before its first write
// until its outcome is known, and where it is once moved: a record of it then
// outlives a process killed in the middle (see EraseRecordFile.h).
class EraseWitness {
public:
  virtual ~EraseWitness() = default;
  virtual void InHand(const std::wstring &path) = 0;
  virtual void MovedTo(const std::wstring &path) = 0;
  virtual void Released() = 0;
};

// Destroys one file, given by its absolute wide path, on one handle: the file
// is opened once, exclusively and without following a link, and refused when
// the path the handle reached differs from the given one in any part (a link
// or junction anywhere on the way, not only the file's own name); then its whole
// length is overwritten (each pass flushed to the device), it is moved to a
// random name in its folder, cut to length 0 and deleted, all through that
// handle, so nothing can swap the file between the steps. Overwriting comes
// before the move on purpose: the move can relocate a small file's data
// inside the file table, and the old copy would be left unwritten. Each named
// data stream of the file is erased the same way before the file's own data
// (erase/NamedStreams); a stream that cannot be listed, opened or overwritten
// fails the erase before the file is touched. If the file cannot be opened as
// required, nothing is touched. A cloud placeholder or an offline file is not
// even opened (an open or a write would fetch its data).
class TAmnesia {
public:
  // After the passes, move the file to a random name in its folder before it
  // is cut and deleted, so that its name leaves the folder listing first.
  bool MoveToRandomName = false;
  // The calls made on the open handle; tests replace single entries.
  EraseFileCalls Calls = SystemEraseFileCalls();
  // What the file system says of the file and its volume; tests replace them.
  ReachCalls Reach = SystemReachCalls();
  // Who holds a file that another program has open, for the reason of its
  // row ("in use by Notepad (1234)"); tests give answers of their own.
  HoldingProgramsQuery Holders = SystemHoldingProgramsQuery();
  // Called after each step, with the file's path at that moment.
  std::function<void(EraseStep, const std::wstring &)> OnStep;
  // Called after each block an overwrite pass has written, with its size: a
  // run's progress follows the bytes.
  std::function<void(std::uint64_t)> OnWritten;
  // Lists the file's named data streams, which are erased before the file
  // itself; an empty one looks for none.
  StreamLister ListStreams = ProcessStreamLister();
  // Called once the streams are listed and before any pass, with their
  // listed bytes: the run's total grows by them before they are written.
  std::function<void(std::uint64_t)> OnStreamsListed;
  // Told of the file in hand; none when null.
  EraseWitness *Witness = nullptr;

  EraseReport Erase(const std::wstring &path, std::uint8_t method, bool truncate);
  // Erase(...).erased.
  bool EraseFile(const std::wstring &path, std::uint8_t method, bool truncate);

  static std::string MakeRandomName();
};

} // namespace vanix
