#include "cli/VanixcMain.h"

#include <exception>

#include "cli/CliArguments.h"
#include "cli/CliRun.h"
#include "cli/CliStartUp.h"
#include "cli/CliTexts.h"
#include "cli/ConsoleOutput.h"
#include "cli/SignInCommands.h"
#include "settings/PolicyStore.h"
#include "shell/WidePath.h"

namespace vanix {

int RunVanixc(const std::vector<std::wstring> &arguments, const char *versionText) {
  ConsoleStream out(STD_OUTPUT_HANDLE);
  ConsoleStream err(STD_ERROR_HANDLE);
  try {
    // Before anything else, whatever the command line: a fill left by a
    // killed wipe keeps its drive full until a start removes it.
    RemoveLeftoverFillsAndSay(err);
    const CliParse parse = ParseCliArguments(arguments);
    if (!parse.ok()) {
      err.Write(UsageErrorText(parse.error));
      return static_cast<int>(CliExit::Usage);
    }
    // The organisation's policies: read once, before anything is touched.
    const Policies policies = ReadPolicies();
    if (parse.options.help) {
      out.Write(HelpText(policies));
      return static_cast<int>(CliExit::Ok);
    }
    if (parse.options.version) {
      out.Write(VersionText(versionText));
      return static_cast<int>(CliExit::Ok);
    }
    const std::string refusal = PolicyRefusal(
        CliOptionsView{parse.options.passes, parse.options.freeSpaceDrive.has_value()}, policies);
    if (!refusal.empty()) {
      err.Write(UsageErrorText(refusal));
      return static_cast<int>(CliExit::Usage);
    }
    if (parse.options.signInRun)
      return static_cast<int>(RunAtSignIn(*parse.options.signInRun, policies, out, err));
    if (parse.options.atNextSignIn)
      return static_cast<int>(ScheduleAtNextSignIn(parse.options, policies, out, err));
    return static_cast<int>(RunCli(parse.options, policies, out, err));
  } catch (const std::exception &error) {
    // Nothing is reported as done that was not: the run ends as failed.
    err.Write(L"vanixc: stopped by an internal error: " + Utf8ToWide(error.what()) + L"\n");
    return static_cast<int>(CliExit::Failed);
  }
}

} // namespace vanix
