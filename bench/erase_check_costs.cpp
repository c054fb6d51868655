// What each step of one erase costs under this system, per call, in a folder
// of the size given: the exclusive open, the handle's information, the
// path the handle reached (the link check), the listing of its named streams,
// a 4 KiB pass with its flush, the move by handle to a new name, the lookup of
// a missing name (the check after the delete), what the file system says of
// the file before the open and of its volume (where an overwrite cannot
// reach), and the record of the file in hand that the window and vanixc keep
// (written in hand, once moved, and zeroed at the outcome). Run in folders of
// two sizes, it shows which steps grow with the folder.
//   erase_check_costs <folder holding the files> <file in it> <rounds>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "erase/engine/ByHandle.h"
#include "erase/engine/NamedStreams.h"
#include "erase/run/EraseRecordFile.h"
#include "erase/engine/U_Amnesia.h"
#include "shell/Handles.h"
#include "shell/WidePath.h"
#include "BenchClock.h"

namespace {

void Report(const char *what, int rounds, const std::function<bool()> &step) {
  bool ok = true;
  const double start = Now();
  for (int i = 0; i < rounds; ++i)
    ok = step() && ok;
  std::printf("  %-44s %9.1f us%s\n", what, (Now() - start) * 1e6 / rounds, ok ? "" : " (a call failed)");
}

} // namespace

int wmain(int argc, wchar_t **argv) {
  if (argc < 4)
    return 2;
  const std::wstring folder = vanix::ExtendedLengthPath(argv[1]);
  const std::wstring file = vanix::ExtendedLengthPath(argv[2]);
  const int rounds = static_cast<int>(std::wcstol(argv[3], nullptr, 10));
  auto open = [&] {
    return vanix::FileHandle(::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  };
  Report("exclusive open and close", rounds, [&] { return open().valid(); });
  vanix::FileHandle handle = open();
  BY_HANDLE_FILE_INFORMATION info{};
  Report("GetFileInformationByHandle (asks the volume)", rounds,
         [&] { return ::GetFileInformationByHandle(handle.get(), &info); });
  vanix::HandleFacts facts;
  Report("the handle's basic and standard information", rounds,
         [&] { return vanix::ReadHandleFacts(handle.get(), facts); });
  Report("the path it reached (the link check)", rounds,
         [&] { return !vanix::ReachedAnotherPath(handle.get(), file, facts); });
  Report("the listing of its named streams", rounds, [&] {
    const vanix::StreamListing listing = vanix::ListStreamsOfSystem(file, handle.get());
    return listing.Failure.empty();
  });
  std::vector<std::uint8_t> block(4096, 0xAA);
  Report("a 4 KiB pass and its flush", rounds, [&] {
    OVERLAPPED at{};
    DWORD written = 0;
    return ::WriteFile(handle.get(), block.data(), 4096, &written, &at) && ::FlushFileBuffers(handle.get());
  });
  const vanix::EraseFileCalls &calls = vanix::SystemEraseFileCalls();
  Report("a move by handle to a new name and back", rounds, [&] {
    const std::wstring other = folder + L"\\" + vanix::WidenAscii(vanix::TAmnesia::MakeRandomName());
    return vanix::RenameByHandle(calls, handle.get(), other) &&
           vanix::RenameByHandle(calls, handle.get(), file);
  });
  Report("the lookup of a missing name", rounds, [&] {
    return vanix::NameGone(folder + L"\\" + vanix::WidenAscii(vanix::TAmnesia::MakeRandomName()));
  });
  const vanix::ReachCalls &reach = vanix::SystemReachCalls();
  Report("the directory entry before the open", rounds, [&] { return reach.ReadPath(file).Known; });
  Report("the volume's file system and drive type", rounds,
         [&] { return reach.ReadVolume(handle.get(), std::wstring(argv[2])).Known; });
  vanix::VolumeFactsCache volumes;
  const vanix::ReachCalls cached = volumes.Calls();
  Report("the same, kept for the run", rounds,
         [&] { return cached.ReadVolume(handle.get(), std::wstring(argv[2])).Known; });
  vanix::TEraseRecordFile record(folder + L"\\");
  const std::wstring moved =
      std::wstring(argv[1]) + L"\\" + vanix::WidenAscii(vanix::TAmnesia::MakeRandomName());
  Report("the record of the file in hand, per file", rounds, [&] {
    record.InHand(argv[2]);
    record.MovedTo(moved);
    record.Released();
    return !record.FilePath().empty();
  });
  return 0;
}
