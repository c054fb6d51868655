// Erases every file named on standard input with the wipe engine, set up as
// the programs set it up for a run (ProgramEngine.h: three passes, the move
// to a random name, cut, delete, the volume's answers cached), and prints the
// seconds spent, measured inside the process so that Wine's start-up is left
// out.
// With --record=FOLDER the engine keeps the record of the file in hand in
// FOLDER, as the window and vanixc do in their data folder.
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "erase/run/EraseRecordFile.h"
#include "shell/WidePath.h"
#include "ProgramEngine.h"

int main(int argc, char **argv) {
  std::unique_ptr<vanix::TEraseRecordFile> record;
  const std::string recordOption = "--record=";
  if (argc > 1 && std::string(argv[1]).rfind(recordOption, 0) == 0)
    record = std::make_unique<vanix::TEraseRecordFile>(
        vanix::Utf8ToWide(std::string(argv[1]).substr(recordOption.size())) + L"\\");
  std::string path;
  std::size_t erased = 0, failed = 0;
  LARGE_INTEGER frequency, start, end;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&start);
  ProgramEngine engine;
  while (std::getline(std::cin, path)) {
    if (path.empty())
      continue;
    (engine.Erase(vanix::Utf8ToWide(path), record.get()).erased ? erased : failed)++;
  }
  ::QueryPerformanceCounter(&end);
  std::printf("%.3f %zu %zu\n", double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart), erased,
              failed);
  return failed == 0 ? 0 : 1;
}
