#pragma once

// Questions about the machine the program runs on, asked afresh on every call.
#include "probes/ProbeRules.h"
#include "shell/Wow64Redirection.h" // DisableWow64Redirection, Wow64RedirectionOff
#include "probes/versionhelpers.h"

#include <string>
#include <string_view>
#include <vector>

namespace vanix {

// True on 64-bit Windows. Throws std::system_error when the kernel query fails.
bool IsWindows64();
// True on the Windows 95 family and on NT versions before 6.0, from the
// system's version query.
bool IsWindowsBeforeVista();
// The Windows version for the log, such as "6.1 (Seven)" or "4.10 (98SE)".
std::string GetWindowsVersionText();
// CurrentBuildNumber of the Windows NT key, or the empty string.
std::string GetWindowsBuildNumber();
// The groups of the thread's (else the process's) token hold the local
// Administrators group, not for deny only. Always true on the Windows 95 family.
bool IsAdministrator();

// The uninstall entries of the current user and the machine (both views),
// with a header line per source; unreadable keys go to errors.
void ListInstalledPrograms(std::vector<std::string> &names, std::vector<std::string> &errors);
// Some uninstall entry's name begins with the prefix, ignoring ASCII case.
bool IsProgramInstalled(std::string_view displayNamePrefix);

} // namespace vanix
