// The console's way to the free-space wipe: on this thread, its progress on
// the rewritten line, Ctrl+C as its stop.
#include <windows.h>

#include "cli/CliRun.h"
#include "cli/StopSignal.h"
#include "erase/freespace/FreeSpaceWipe.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

constexpr std::uint64_t kProgressEveryMs = 250;

} // namespace

FreeSpaceResult WipeFreeSpace(const std::wstring &drive, std::uint8_t method, ProgressLine &progress,
                              const std::function<void(const std::wstring &)> &log) {
  FreeSpaceRequest request;
  request.Drive = drive;
  request.Method = method;
  request.OtherFolders = UserFillFolders();
  const std::uint64_t startMs = ::GetTickCount64();
  std::uint64_t shownMs = 0;
  FreeSpaceWipe wipe;
  wipe.OnLog = [&](const std::wstring &line) {
    progress.Clear();
    log(line);
  };
  wipe.OnProgress = [&](const FreeSpaceProgress &done) {
    const std::uint64_t now = ::GetTickCount64();
    if (now - shownMs < kProgressEveryMs)
      return;
    shownMs = now;
    const double seconds = static_cast<double>(now - startMs) / 1000.0;
    progress.Show(FreeSpaceStatusText(drive, done, seconds));
  };
  FreeSpaceResult result = wipe.Run(request, StopSignal::Token());
  progress.Clear();
  return result;
}

} // namespace vanix
