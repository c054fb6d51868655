#include "cli/VanixcMain.h"

#include <exception>

#include "cli/CliArguments.h"
#include "cli/CliRun.h"
#include "cli/CliStartUp.h"
#include "cli/CliTexts.h"
#include "cli/ConsoleOutput.h"
#include "cli/SignInCommands.h"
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
    if (parse.options.help) {
      out.Write(HelpText());
      return static_cast<int>(CliExit::Ok);
    }
    if (parse.options.version) {
      out.Write(VersionText(versionText));
      return static_cast<int>(CliExit::Ok);
    }
    if (parse.options.signInRun)
      return static_cast<int>(RunAtSignIn(*parse.options.signInRun, out, err));
    if (parse.options.atNextSignIn)
      return static_cast<int>(ScheduleAtNextSignIn(parse.options, out, err));
    return static_cast<int>(RunCli(parse.options, out, err));
  } catch (const std::exception &error) {
    // Nothing is reported as done that was not: the run ends as failed.
    err.Write(L"vanixc: stopped by an internal error: " + Utf8ToWide(error.what()) + L"\n");
    return static_cast<int>(CliExit::Failed);
  }
}

} // namespace vanix
