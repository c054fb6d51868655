#pragma once

// Removes one folder that a run has emptied, in the run's terms: through one
// handle that followed no link, moved to a random name first, deleted only
// when empty (erase/FolderRemoval does the work).
#include <cstddef>
#include <string>

#include "erase/run/EraseRun.h"

namespace vanix {

struct FolderTry {
  FolderOutcome outcome = FolderOutcome::Failed;
  // Why it stays, for Failed ("is a link", "could not be deleted (error 5)").
  std::string reason;
  // Its own named streams erased before it (also when it stays).
  std::uint32_t streamsErased = 0;
  std::uint64_t streamBytes = 0;
};

// `streamPasses`: the run's passes, for the folder's own named streams.
FolderTry RemoveEmptyFolder(const std::wstring &folder, std::size_t streamPasses = 3);

} // namespace vanix
