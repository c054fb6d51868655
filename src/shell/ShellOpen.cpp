#include "shell/ShellOpen.h"

#include <shellapi.h>

namespace vanix {

void ShellOpen(const std::wstring &target, HWND owner) {
  if (owner) {
    // A result of 32 or less is a failure, and the shell has said so already.
    ::ShellExecuteW(owner, nullptr, target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return;
  }
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_DOENVSUBST | SEE_MASK_FLAG_NO_UI;
  info.lpFile = target.c_str();
  info.nShow = SW_SHOWNORMAL;
  ::ShellExecuteExW(&info);
}

} // namespace vanix
