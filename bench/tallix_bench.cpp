// What identifying one executable costs with the full rule tables: for every
// file given, GetDisplayedFileInfo followed by GetProductVersionText (as the
// update check asks), against reading the file's version resource alone
// (ReadFileVersionInfo), both repeated and measured in this run on the same
// files. Prints the time per file and the ratio.
//   tallix_bench file.exe...   (default: this program itself)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "update/SystemTallixHost.h"
#include "update/U_TallixFct.h"

namespace {

double Now() {
  LARGE_INTEGER now, frequency;
  ::QueryPerformanceCounter(&now);
  ::QueryPerformanceFrequency(&frequency);
  return double(now.QuadPart) / double(frequency.QuadPart);
}

// Median seconds of one call of f over several rounds.
template <class F> double MedianSeconds(int rounds, F f) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const double start = Now();
    f();
    times.push_back(Now() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
  std::vector<std::string> files(argv + 1, argv + argc);
  if (files.empty()) {
    char self[MAX_PATH];
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    files.push_back(self);
  }
  constexpr int kRounds = 15;
  vanix::TallixHost &host = vanix::SystemTallixHost();
  double sumFull = 0, sumRead = 0;
  std::printf("%-40s %12s %12s %8s  %s\n", "file", "read (ms)", "identify (ms)", "ratio", "result");
  for (const std::string &file : files) {
    const double read = MedianSeconds(kRounds, [&] { (void)vanix::ReadFileVersionInfo(host, file); });
    vanix::TDisplayedFileInfo info;
    std::string version;
    const double full = MedianSeconds(kRounds, [&] {
      info = vanix::GetDisplayedFileInfo(host, file);
      version = vanix::GetProductVersionText(host, file, "", "", false);
    });
    sumFull += full;
    sumRead += read;
    const std::string shortName = file.substr(file.find_last_of("\\/") + 1);
    std::printf("%-40s %12.3f %12.3f %8.1f  %s | %s | %s\n", shortName.c_str(), read * 1000, full * 1000,
                read > 0 ? full / read : 0.0, info.ProductName.c_str(), info.Company.c_str(),
                version.c_str());
  }
  std::printf("%-40s %12.3f %12.3f %8.1f\n", "mean per file", sumRead * 1000 / double(files.size()),
              sumFull * 1000 / double(files.size()), sumRead > 0 ? sumFull / sumRead : 0.0);
  return 0;
}
