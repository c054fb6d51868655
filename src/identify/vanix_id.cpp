// vanix-id: prints what the identification makes of executables, one line per
// path given: the path, the product name, the company and the version (as the
// update check sends it), separated by tabs, in the ANSI code page.
#include "shell/U_UnicodeUtils.h"
#include "identify/Cp1252.h"
#include "identify/SystemTallixHost.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The identification's Windows-1252 texts, for the console's ANSI code page.
std::string ForOutput(const std::string &text) {
  const std::u16string wide = vanix::Cp1252ToUtf16(text);
  return vanix::WideToAnsi(std::wstring(wide.begin(), wide.end()));
}

} // namespace

int wmain(int argc, wchar_t **argv) {
  if (argc < 2) {
    std::fputs("usage: vanix-id <executable>...\n", stderr);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string path = vanix::WideToAnsi(argv[i]);
    try {
      const vanix::TDisplayedFileInfo info = vanix::GetDisplayedFileInfo(path);
      const std::string version = vanix::GetProductVersionText(path, "", "", false);
      std::printf("%s\t%s\t%s\t%s\n", path.c_str(), ForOutput(info.ProductName).c_str(),
                  ForOutput(info.Company).c_str(), ForOutput(version).c_str());
    } catch (const std::exception &error) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), error.what());
      std::printf("%s\t\t\t\n", path.c_str());
    }
  }
  return 0;
}
