// What identifying one executable costs with the full rule tables: for every
// file given, GetDisplayedFileInfo followed by GetProductVersionText (as the
// update check asks), against reading the file's version resource alone
// (ReadFileVersionInfo), both repeated and measured in this run on the same
// files; and the rule tables alone (every block once on the file's record,
// with a host that finds nothing). Prints the times per file and the ratio.
//   tallix_bench file.exe...   (default: this program itself)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "util/OrmandText.h"
#include "identify/SystemTallixHost.h"
#include "identify/TallixRuleEngine.h"
#include "identify/TallixRules.h"
#include "identify/U_TallixFct.h"
#include "identify/TallixReaders.h"
#include "BenchClock.h"

namespace {

// A host that finds nothing: what the rule tables cost without the files,
// registry entries and programs they may look at.
class EmptyHost : public vanix::TallixHost {
public:
  bool IsWindows64() override { return true; }
  bool RunsUnderWow64() override { return false; }
  std::string SystemFolder() override { return {}; }
  bool FileExists(const std::string &) override { return false; }
  bool FileHasContent(const std::string &) override { return false; }
  std::unique_ptr<vanix::FileBytes> OpenFile(const std::string &) override { return nullptr; }
  std::string FileVersionText(const std::string &) override { return {}; }
  std::vector<std::string> ListSubfolders(const std::string &) override { return {}; }
  std::unique_ptr<vanix::RegistryKeyReader> OpenRegistryKey(vanix::RegistryHive,
                                                            const std::string &) override {
    return nullptr;
  }
};

// Every rule block once, as one identification runs them, on a record.
void RunAllBlocks(vanix::TallixHost &host, const std::string &path, const vanix::FileVersionInfoRec &rec) {
  using namespace vanix;
  const std::string folder = FolderUpToBackslash(path), base = FileNameWithoutExtension(path);
  std::string name = rec.ProductName;
  NameRuleContext n{host, path, folder, base, rec, 2, 2, name};
  if (!ApplyFinalNameRules(n)) {
    NameRuleBlock1(n);
    NameRuleBlock2(n);
    NameRuleBlock3(n);
    NameRuleBlock4(n);
    NameRuleBlock5(n);
    NameRuleBlock6(n);
  }
  std::string company = rec.CompanyName;
  CompanyPreRuleContext pre{host, path, folder, base, rec, company};
  ApplyCompanyPreRules(pre);
  CompanyRuleContext c{host, path, folder, base, name, company};
  CompanyRuleBlock1(c);
  CompanyRuleBlock2(c);
  CompanyRuleBlock3(c);
  CompanyRuleBlock4(c);
  CompanyRuleBlock5(c);
  CompanyRuleBlock6(c);
  std::string v = rec.FileVersion;
  VersionRuleContext r{host, path, folder, base, name, company, rec, v};
  VersionRuleBlock1(r);
  VersionRuleBlock2(r);
  VersionRuleBlock3(r);
  VersionRuleBlock4(r);
  VersionRuleRefinementStart(r);
  VersionRuleAfterBothTexts(r, false, v);
  VersionRuleBeforeOneZeroChecks(r);
  VersionRuleBlock5(r);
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
  EmptyHost empty;
  double sumFull = 0, sumRead = 0, sumTables = 0;
  std::printf("%-28s %10s %10s %12s %8s  %s\n", "file", "read (ms)", "tables (ms)", "identify (ms)",
              "id/read", "result");
  for (const std::string &file : files) {
    const double read = MedianSeconds(kRounds, [&] { (void)vanix::ReadFileVersionInfo(host, file); });
    const vanix::FileVersionInfoRec rec = vanix::ReadFileVersionInfo(host, file);
    const double tables = MedianSeconds(kRounds * 10, [&] { RunAllBlocks(empty, file, rec); });
    vanix::TDisplayedFileInfo info;
    std::string version;
    const double full = MedianSeconds(kRounds, [&] {
      info = vanix::GetDisplayedFileInfo(host, file);
      version = vanix::GetProductVersionText(host, file, "", "", false);
    });
    sumFull += full;
    sumRead += read;
    sumTables += tables;
    const std::string shortName = file.substr(file.find_last_of("\\/") + 1);
    std::printf("%-28s %10.3f %10.3f %12.3f %8.1f  %s | %s | %s\n", shortName.c_str(), read * 1000,
                tables * 1000, full * 1000, read > 0 ? full / read : 0.0, info.ProductName.c_str(),
                info.Company.c_str(), version.c_str());
  }
  const double count = double(files.size());
  std::printf("%-28s %10.3f %10.3f %12.3f %8.1f\n", "mean per file", sumRead * 1000 / count,
              sumTables * 1000 / count, sumFull * 1000 / count, sumRead > 0 ? sumFull / sumRead : 0.0);
  return 0;
}
