// vanixc: the console program. Erases the files and folders of its command
// line with the window's engine and says exactly what happened, in its
// output and in its exit code (see CliTexts.h).
#include <windows.h>

#include <string>
#include <vector>

#include "cli/CliArguments.h"
#include "cli/CliRun.h"
#include "cli/CliTexts.h"
#include "cli/ConsoleOutput.h"
#include "settings/PolicyStore.h"
#include "shell/DllSearchPath.h"
#include "shell/WidePath.h"
#include "version.h"

int wmain(int argc, wchar_t **argv) {
  vanix::RemoveCurrentFolderFromDllSearch();
  vanix::ConsoleStream out(STD_OUTPUT_HANDLE);
  vanix::ConsoleStream err(STD_ERROR_HANDLE);
  try {
    const std::vector<std::wstring> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const vanix::CliParse parse = vanix::ParseCliArguments(arguments);
    if (!parse.ok()) {
      err.Write(vanix::UsageErrorText(parse.error));
      return static_cast<int>(vanix::CliExit::Usage);
    }
    // The organisation's policies: read once, before anything is touched.
    const vanix::Policies policies = vanix::ReadPolicies();
    if (parse.options.help) {
      out.Write(vanix::HelpText(policies));
      return static_cast<int>(vanix::CliExit::Ok);
    }
    if (parse.options.version) {
      out.Write(vanix::VersionText(VANIX_VERSION_TEXT));
      return static_cast<int>(vanix::CliExit::Ok);
    }
    const std::string refusal = vanix::PolicyRefusal(
        vanix::CliOptionsView{parse.options.passes, parse.options.freeSpaceDrive.has_value()}, policies);
    if (!refusal.empty()) {
      err.Write(vanix::UsageErrorText(refusal));
      return static_cast<int>(vanix::CliExit::Usage);
    }
    return static_cast<int>(vanix::RunCli(parse.options, policies, out, err));
  } catch (const std::exception &error) {
    // Nothing is reported as done that was not: the run ends as failed.
    err.Write(L"vanixc: stopped by an internal error: " + vanix::Utf8ToWide(error.what()) + L"\n");
    return static_cast<int>(vanix::CliExit::Failed);
  }
}
