/*
 * Reads the NT version from the local workstation information, or from a test's substitute, and
 * joins it with the caller's build number into the version text.
 */
#include "probes/versionhelpers.h"

#include <windows.h>
#include <lm.h>

#include <memory>

namespace vanix {
namespace {

struct NetBufferFree {
  void operator()(void *buffer) const { ::NetApiBufferFree(buffer); }
};

// Shared by the whole process and not synchronised; null means that the system is asked.
WorkstationQuery workstationQueryForTesting = nullptr;

} // namespace

void SetWorkstationQueryForTesting(WorkstationQuery query) { workstationQueryForTesting = query; }

std::optional<WorkstationVersion> ReadWorkstationVersion() {
  if (workstationQueryForTesting)
    return workstationQueryForTesting();
  LPBYTE raw = nullptr;
  const NET_API_STATUS status = ::NetWkstaGetInfo(nullptr, 100, &raw);
  // Takes the buffer before the status is checked, so every return frees it; a null pointer is not
  // passed to the deleter.
  const std::unique_ptr<void, NetBufferFree> owner(raw);
  if (status != NERR_Success || raw == nullptr)
    return std::nullopt;
  const auto *info = reinterpret_cast<const WKSTA_INFO_100 *>(raw);
  return WorkstationVersion{static_cast<int>(info->wki100_ver_major),
                            static_cast<int>(info->wki100_ver_minor)};
}

std::string GetWindowsNtVersionText(int build) {
  return WindowsNtVersionTextFor(ReadWorkstationVersion(), build);
}

} // namespace vanix
