#include "cli/SignInCommands.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "cli/CliActivityLog.h"
#include "cli/CliItems.h"
#include "cli/CliRun.h"
#include "erase/run/RunProgress.h"
#include "erase/run/SignInStore.h"
#include "settings/SettingsStore.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

SignInStore StoreOfThisProgram() { return SignInStore(ProgramDataFolder(WideModuleFileName(nullptr))); }

} // namespace

CliExit ScheduleAtNextSignIn(const CliOptions &options, const Policies &policies, ConsoleStream &out,
                             ConsoleStream &err) {
  const CliItems gathered = GatherCliItems(options.paths, false);
  if (!gathered.usageError.empty()) {
    err.Write(UsageErrorText(gathered.usageError));
    return CliExit::Usage;
  }
  CliActivityLog log(policies);
  if (log.Portable()) {
    err.Write(UsageErrorText("erasing at the next sign-in needs an installed Vanix: a portable copy leaves "
                             "nothing behind in the registry"));
    return CliExit::Usage;
  }
  for (const CliItemError &error : gathered.errors)
    err.Write(FailureLine(error.path, error.reason));
  std::vector<std::wstring> files;
  for (const CliItem &item : gathered.items) {
    if (item.kind == CliItemKind::File)
      files.push_back(item.path);
    else
      err.Write(FailureLine(item.path, item.kind == CliItemKind::Link ? "is a link" : "is a folder"));
  }
  const long long refused =
      static_cast<long long>(gathered.items.size() - files.size() + gathered.errors.size());
  if (files.empty())
    return CliExit::Failed;
  std::string why;
  const std::optional<std::size_t> listed =
      StoreOfThisProgram().Schedule(files, WideModuleFileName(nullptr), why);
  if (!listed) {
    log.Write(L"Not listed for the next sign-in : " + Utf8ToWide(why), LogLevel::Error);
    err.Write(std::wstring(kCliName) + L": " + Utf8ToWide(why) + L"\n");
    return CliExit::Failed;
  }
  for (const std::wstring &file : files)
    log.Write(L"Erase at next sign-in : " + file, LogLevel::Info);
  if (!options.quiet)
    out.Write(Utf8ToWide(CountedText(static_cast<long long>(files.size()), "file", "files")) +
              L" will be erased at the next sign-in (" + std::to_wstring(*listed) + L" listed in all)\n");
  return refused > 0 ? CliExit::Failed : CliExit::Ok;
}

CliExit RunAtSignIn(const std::string &listSha256, const Policies &policies, ConsoleStream &out,
                    ConsoleStream &err) {
  const SignInStore store = StoreOfThisProgram();
  std::string why;
  const std::optional<std::vector<std::wstring>> files = store.TakeList(listSha256, why);
  if (!files) {
    {
      CliActivityLog log(policies);
      log.Write(L"Erase at sign-in refused : " + Utf8ToWide(why), LogLevel::Error);
    }
    err.Write(std::wstring(kCliName) + L": the files listed for this sign-in were not erased: " +
              Utf8ToWide(why) + L"\n");
    return CliExit::Failed;
  }
  // The files through the same run as any other command line: a file still
  // held is left as it is and reported.
  CliOptions options;
  options.quiet = true;
  options.paths = *files;
  std::vector<SignInResult> results;
  const CliExit exit =
      files->empty() ? CliExit::Ok : RunCli(options, policies, out, err, [&](const JsonRecord &record) {
        // Only the listed files: the run also names others (an erase a killed
        // run left), which are not the sign-in's.
        if (record.kind == "file" && record.result != "interrupted" &&
            std::find(files->begin(), files->end(), record.path) != files->end())
          results.push_back(SignInResultOf(record.path, record.result == "erased", record.reason));
      });
  if (!store.WriteResults(results)) {
    err.Write(std::wstring(kCliName) + L": the results of this sign-in could not be kept for Vanix\n");
    return CliExit::Failed;
  }
  return exit;
}

} // namespace vanix
