// Erases every file named on standard input with the wipe engine (rename,
// three passes, truncate, delete, as the program does) and prints the seconds
// spent, measured inside the process so that Wine's start-up is left out.
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "erase/U_Amnesia.h"
#include "shell/WidePath.h"

int main() {
  std::string path;
  std::size_t erased = 0, failed = 0;
  LARGE_INTEGER frequency, start, end;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&start);
  while (std::getline(std::cin, path)) {
    if (path.empty())
      continue;
    vanix::TAmnesia engine;
    engine.MoveToRandomName = true;
    (engine.EraseFile(vanix::Utf8ToWide(path), vanix::kEraseThreeTimes, true) ? erased : failed)++;
  }
  ::QueryPerformanceCounter(&end);
  std::printf("%.3f %zu %zu\n", double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart), erased,
              failed);
  return failed == 0 ? 0 : 1;
}
