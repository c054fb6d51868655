#pragma once

// The removal of a folder that an erase run emptied, on one handle that did
// not follow a link.
#include <cstddef>
#include <string>

#include "erase/engine/EraseFileCalls.h"
#include "erase/engine/NamedStreams.h"

namespace vanix {

struct FolderRemovalResult {
  bool Removed = false;
  // Why not, in the words of the log ("is a link", "is not empty").
  std::string Reason;
  // Where the folder is when it is still there: its own path, unless it could
  // not be moved back from its random name.
  std::wstring RemainingPath;
  // A step that failed without stopping the removal (the move to a random
  // name): said in the log.
  std::string Note;
  // The folder's own named data streams that were erased before it.
  std::uint32_t StreamsErased = 0;
  std::uint64_t StreamBytes = 0;
};

// Removes the empty folder `path` (absolute). It is opened without following
// a link and refused when it is a link or junction itself, or when the path
// the handle reached differs from `path` in any part (a link on the way).
// Then, through that handle, it is moved to a random name in its parent (so
// that its name leaves the parent's listing first) and deleted; a folder that
// cannot be deleted (not empty) goes back to its own name. The folder's own
// named data streams are erased first, as a file's are (`streamPasses`, the
// run's method); one that fails keeps the folder. Nothing outside the folder itself is ever touched.
FolderRemovalResult RemoveEmptiedFolder(const std::wstring &path,
                                        const EraseFileCalls &calls = SystemEraseFileCalls(),
                                        const StreamLister &lister = ProcessStreamLister(),
                                        std::size_t streamPasses = 3);

} // namespace vanix
