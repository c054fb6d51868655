#include "erase/engine/OverwritePasses.h"

#include <vector>

#include "erase/engine/ByHandle.h"
#include "erase/engine/EraseNames.h"

namespace vanix {
std::string WriteOverwritePasses(HANDLE file, const OverwritePlan &plan, const EraseFileCalls &calls) {
  if (plan.Passes == 0)
    return {};
  // One buffer, no larger than the file needs: a 4 KiB file fills 4 KiB.
  std::vector<std::uint8_t> pattern(NextChunkSize(0, plan.Length));
  for (std::size_t pass = 0; pass < plan.Passes; ++pass) {
    std::fill(pattern.begin(), pattern.end(), plan.ValueOf(pass));
    std::uint64_t position = 0;
    while (const std::size_t chunk = NextChunkSize(position, plan.Length)) {
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(position);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      DWORD written = 0;
      if (!calls.Write(file, pattern.data(), static_cast<DWORD>(chunk), &written, &at))
        return WithCode("could not overwrite", ::GetLastError());
      if (written != chunk)
        return "could not overwrite (the device took fewer bytes than written)";
      position += written;
      if (plan.OnWritten)
        plan.OnWritten(written);
    }
    if (!calls.Flush(file))
      return WithCode("could not flush the overwrite to the device", ::GetLastError());
    if (plan.OnPassDone)
      plan.OnPassDone(pass);
  }
  return {};
}

} // namespace vanix
