#pragma once

// Opening a document, program or web address with its default handler.
#include <windows.h>

#include <string>

namespace vanix {

// Failures are ignored. Without an owner the shell's own error dialogs stay
// away and environment variables in the target are expanded; with an owner
// the shell may show its error dialog over it.
void ShellOpen(const std::wstring &target, HWND owner = nullptr);

} // namespace vanix
