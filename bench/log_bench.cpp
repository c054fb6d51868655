// Full logging rewrites the whole log file after every line. This measures
// what that costs: 10,000 lines written with full logging on, against writing
// the same final file once (the same log's save, repeated, median taken), both
// in this run on the same disk.
//   log_bench [folder]   (default: the temporary folder)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "log/U_Log.h"
#include "shell/U_UnicodeUtils.h"

namespace {

double Seconds(const LARGE_INTEGER &start, const LARGE_INTEGER &end) {
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return now;
}

} // namespace

int main(int argc, char **argv) {
  constexpr int kLines = 10000;
  char temp[MAX_PATH];
  ::GetTempPathA(MAX_PATH, temp);
  std::string folder = argc > 1 ? argv[1] : temp;
  if (folder.back() != '\\')
    folder += '\\';
  const std::string file = folder + "vanix-log-bench.log";

  vanix::TVexLog log(vanix::AnsiToWide(file), true, kLines); // the folder's name comes from the ANSI side
  const LARGE_INTEGER start = Now();
  for (int i = 1; i <= kLines; ++i)
    log.Write(L"Processing : C:\\Users\\someone\\Documents\\Reports\\file-" + std::to_wstring(i) +
                  L".docx [OK]",
              vanix::LogLevel::Info);
  const double full = Seconds(start, Now());

  std::vector<double> once;
  for (int run = 0; run < 25; ++run) {
    const LARGE_INTEGER begin = Now();
    log.Save();
    once.push_back(Seconds(begin, Now()));
  }
  std::sort(once.begin(), once.end());
  const double baseline = once[once.size() / 2];

  WIN32_FILE_ATTRIBUTE_DATA data{};
  ::GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data);
  ::DeleteFileA(file.c_str());

  const double perLine = full / kLines;
  std::printf("lines written with full logging: %d (final file %lu bytes, %zu lines held)\n", kLines,
              data.nFileSizeLow, log.Lines().size());
  std::printf("all lines: %.3f s, per line: %.3f ms\n", full, perLine * 1000);
  std::printf("final file written once: median of %zu %.3f ms (fastest %.3f ms)\n", once.size(),
              baseline * 1000, once.front() * 1000);
  std::printf("per line / final file once: %.2f\n", perLine / baseline);
  std::printf("all lines / final file once: %.0f\n", full / baseline);
  return 0;
}
