// Loads the TLS library the way the program does, in a process of its own so
// that each case starts with nothing loaded. The first argument says how:
//   load          the program's loader
//   harden-load   the start-up call of the program, then its loader
//   plain         a load by name through the system's search
//   harden-plain  the start-up call, then a load by name
// Exit code 10: a library was loaded; 11: none was; 2: bad arguments.
#include <windows.h>

#include <string>

#include "shell/DllSearchPath.h"
#include "net/OpenSslApi.h"

int wmain(int argc, wchar_t **argv) {
  if (argc != 2)
    return 2;
  const std::wstring mode = argv[1];
  if (mode.rfind(L"harden-", 0) == 0)
    vanix::RemoveCurrentFolderFromDllSearch();
  bool loaded = false;
  if (mode == L"load" || mode == L"harden-load")
    loaded = vanix::OpenSslLibrary::Instance().Load();
  else if (mode == L"plain" || mode == L"harden-plain")
    loaded = ::LoadLibraryW(sizeof(void *) == 8 ? L"libcrypto-3-x64.dll" : L"libcrypto-3.dll") != nullptr;
  else
    return 2;
  return loaded ? 10 : 11;
}
