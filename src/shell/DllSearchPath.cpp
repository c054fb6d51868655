#include "shell/DllSearchPath.h"

#include <windows.h>

namespace vanix {

namespace {

using SetDllDirectoryFn = BOOL(WINAPI *)(LPCWSTR);
using SetDefaultDllDirectoriesFn = BOOL(WINAPI *)(DWORD);

template <class Fn> Fn Lookup(HMODULE module, const char *name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void *>(::GetProcAddress(module, name)));
}

} // namespace

void RemoveCurrentFolderFromDllSearch() {
  // Looked up: neither exists on every system the program runs on.
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  if (!kernel)
    return;
  // The empty string removes the current folder from the standard search.
  if (const auto setDllDirectory = Lookup<SetDllDirectoryFn>(kernel, "SetDllDirectoryW"))
    setDllDirectory(L"");
  // Where available: the application folder, System32 and added folders only,
  // so PATH is out as well.
  if (const auto setDefault = Lookup<SetDefaultDllDirectoriesFn>(kernel, "SetDefaultDllDirectories"))
    setDefault(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

} // namespace vanix
