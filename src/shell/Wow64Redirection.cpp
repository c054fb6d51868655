/*
 * Switches the calling thread's WOW64 file-system redirection through two kernel32 functions
 * looked up by name at run time, so the program also starts on systems that do not export them.
 */
#include "shell/Wow64Redirection.h"

#include <windows.h>

namespace vanix {
namespace {

using Wow64DisableFn = BOOL(WINAPI *)(PVOID *);
using Wow64EnableFn = BOOLEAN(WINAPI *)(BOOLEAN);

template <class Fn> Fn Lookup(HMODULE module, const char *name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void *>(::GetProcAddress(module, name)));
}

} // namespace

bool DisableWow64Redirection(bool off) {
  // This takes no reference on the module, so there is nothing to release.
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr)
    return true;
  const auto disable = Lookup<Wow64DisableFn>(kernel, "Wow64DisableWow64FsRedirection");
  const auto enable = Lookup<Wow64EnableFn>(kernel, "Wow64EnableWow64FsRedirection");
  if (disable == nullptr || enable == nullptr)
    return true;
  if (off) {
    PVOID previous = nullptr; // not kept: turning it on again never restores a state
    disable(&previous);
  } else {
    enable(TRUE);
  }
  return true;
}

} // namespace vanix
