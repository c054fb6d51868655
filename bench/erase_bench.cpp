// Erases every file named on standard input with the wipe engine, set up as
// the programs set it up for a run (RunEngine.h: three passes, the move
// to a random name, cut, delete, the volume's answers cached), and prints the
// seconds spent, measured inside the process so that Wine's start-up is left
// out.
// With --record=FOLDER the engine keeps the record of the file in hand in
// FOLDER, as the window and vanixc do in their data folder. With --operation
// the files go through the one erase operation as vanixc drives it (its
// worker's thread, a wait for its notifies on this one), without a window.
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "erase/run/EraseOperation.h"
#include "erase/run/EraseRecordFile.h"
#include "shell/OrmandFiles.h"
#include "shell/WidePath.h"
#include "RunEngine.h"

namespace {

// Counts what the operation tells; the run's end stops the wait.
class Counter : public vanix::EraseObserver {
public:
  std::size_t erased = 0, failed = 0;
  bool ended = false;

private:
  void Logged(const vanix::RunLine &) override {}
  void RowsAdded(int, int) override {}
  void FolderNotListed(const std::wstring &, const std::string &) override {}
  void ListingEnded() override {}
  void RowStarted(int) override {}
  void RowEnded(const vanix::RowEnd &end) override { (end.report.erased ? erased : failed)++; }
  void FolderTried(const std::wstring &, const vanix::FolderTry &) override {}
  void RunEnded(const vanix::TEraseRun::RunEnd &) override { ended = true; }
};

} // namespace

int main(int argc, char **argv) {
  std::unique_ptr<vanix::TEraseRecordFile> record;
  bool throughOperation = false;
  const std::string recordOption = "--record=";
  for (int index = 1; index < argc; ++index) {
    const std::string option = argv[index];
    if (option.rfind(recordOption, 0) == 0)
      record = std::make_unique<vanix::TEraseRecordFile>(
          vanix::Utf8ToWide(option.substr(recordOption.size())) + L"\\");
    else if (option == "--operation")
      throughOperation = true;
  }
  std::vector<std::pair<std::wstring, std::int64_t>> files;
  for (std::string path; std::getline(std::cin, path);)
    if (!path.empty())
      files.emplace_back(vanix::Utf8ToWide(path),
                         throughOperation ? vanix::WideFileSize(vanix::Utf8ToWide(path)) : 0);
  std::size_t erased = 0, failed = 0;
  LARGE_INTEGER frequency, start, end;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&start);
  if (throughOperation) {
    vanix::TEraseQueue queue;
    vanix::NotifyWait wait;
    Counter counter;
    vanix::EraseOperation operation(queue, wait.Notifier(), counter);
    operation.settings.witness = record.get();
    operation.AddFiles(files);
    operation.Start(::GetTickCount64());
    while (!counter.ended) {
      wait.Wait(std::chrono::milliseconds(100));
      operation.Pump();
    }
    erased = counter.erased;
    failed = counter.failed;
  } else {
    RunEngine engine;
    for (const auto &file : files)
      (engine.Erase(file.first, record.get()).erased ? erased : failed)++;
  }
  ::QueryPerformanceCounter(&end);
  std::printf("%.3f %zu %zu\n", double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart), erased,
              failed);
  return failed == 0 ? 0 : 1;
}
