// The console's way to the free-space wipe.
#include "cli/CliRun.h"

namespace vanix {

bool WipeFreeSpace(const std::wstring & /*drive*/, std::string &reason) {
  // The free-space wipe is not part of this build yet: say so, never claim it.
  reason = "the free-space wipe is not available in this build";
  return false;
}

} // namespace vanix
