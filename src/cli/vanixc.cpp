// vanixc: the console program. Erases the files and folders of its command
// line with the window's engine and says exactly what happened, in its
// output and in its exit code (see CliTexts.h).
#include <windows.h>

#include <string>
#include <vector>

#include "cli/VanixcMain.h"
#include "shell/DllSearchPath.h"
#include "version.h"

int wmain(int argc, wchar_t **argv) {
  vanix::RemoveCurrentFolderFromDllSearch();
  const std::vector<std::wstring> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return vanix::RunVanixc(arguments, VANIX_VERSION_TEXT);
}
