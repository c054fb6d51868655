#include "cli/CliStartUp.h"

#include "erase/FreeSpaceWipe.h"

namespace vanix {

void RemoveLeftoverFillsAndSay(ConsoleStream &err) {
  for (const std::wstring &line : RemoveLeftoverFillsAtStart())
    err.Write(L"vanixc: " + line + L"\n");
}

} // namespace vanix
