// Runs one free-space wipe from the command line, for the raw-image tests and
// the free-space benchmark (never the user's program):
//   free_space_wipe DRIVE --max-free-mib N [--passes 3|1|0]
//                   [--stop-after-mib N] [--hold-after-mib N]
//   free_space_wipe --clean-up
// It refuses a drive with more free space than --max-free-mib: the tests wipe
// small images only, never the machine's own disk.
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <stop_token>
#include <string>

#include "erase/freespace/FreeSpaceWipe.h"
#include "erase/engine/U_Amnesia.h"
#include "shell/WidePath.h"

namespace {

void PrintLine(const std::wstring &line) {
  std::printf("%s\n", vanix::WideToUtf8(line).c_str());
  // Standard output is fully buffered when it goes to a pipe, so without this flush a reader would
  // not see a line as it is printed, and a process killed while holding would lose it.
  std::fflush(stdout);
}

// Mebibytes to bytes: "64" gives 64 << 20 = 67108864. Text that doesn't start with a number gives
// 0.
std::uint64_t Mib(const wchar_t *text) { return std::wcstoull(text, nullptr, 10) << 20; }

} // namespace

int wmain(int argc, wchar_t **argv) {
  if (argc == 2 && std::wstring(argv[1]) == L"--clean-up") {
    for (const std::wstring &line : vanix::RemoveLeftoverFillsAtStart())
      PrintLine(line);
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: free_space_wipe DRIVE --max-free-mib N [--passes 3|1|0] "
                         "[--stop-after-mib N] [--hold-after-mib N] | --clean-up\n");
    return 2;
  }
  vanix::FreeSpaceRequest request;
  request.Drive = argv[1];
  request.OtherFolders = vanix::UserFillFolders();
  std::uint64_t maxFree = 0, stopAfter = ~0ull, holdAfter = ~0ull;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::wstring option = argv[i];
    if (option == L"--max-free-mib")
      maxFree = Mib(argv[i + 1]);
    else if (option == L"--passes")
      request.Method = std::wstring(argv[i + 1]) == L"3"   ? vanix::kEraseThreeTimes
                       : std::wstring(argv[i + 1]) == L"1" ? vanix::kEraseOnce
                                                           : vanix::kEraseNoOverwrite;
    else if (option == L"--stop-after-mib")
      stopAfter = Mib(argv[i + 1]);
    else if (option == L"--hold-after-mib")
      holdAfter = Mib(argv[i + 1]);
  }
  ULARGE_INTEGER available{}, total{}, totalFree{};
  const std::wstring root = request.Drive.substr(0, 2) + L"\\";
  if (maxFree == 0 ||
      (::GetDiskFreeSpaceExW(root.c_str(), &available, &total, &totalFree) && available.QuadPart > maxFree)) {
    std::fprintf(stderr, "refused: the drive has more free space than --max-free-mib allows\n");
    return 3;
  }

  std::stop_source stop;
  vanix::FreeSpaceWipe wipe;
  wipe.OnLog = PrintLine;
  wipe.OnProgress = [&](const vanix::FreeSpaceProgress &progress) {
    if (progress.BytesDone >= stopAfter)
      stop.request_stop();
    if (progress.BytesDone >= holdAfter) {
      PrintLine(L"holding");
      ::Sleep(INFINITE); // until the test kills this process
    }
  };
  const vanix::FreeSpaceResult result = wipe.Run(request, stop.get_token());
  PrintLine(vanix::FreeSpaceResultText(result));
  if (!result.Note.empty())
    PrintLine(vanix::Utf8ToWide(result.Note));
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof memory);
  std::printf("seconds %.2f records_seconds %.2f peak_working_set_kib %llu peak_private_kib %llu\n",
              result.Seconds, result.RecordSeconds,
              static_cast<unsigned long long>(memory.PeakWorkingSetSize / 1024),
              static_cast<unsigned long long>(memory.PeakPagefileUsage / 1024));
  return result.Wiped ? 0 : 1;
}
