#pragma once

// The Explorer context-menu verb for all file types and for folders, under
// the classes root.
#include <string>

namespace vanix {

inline constexpr wchar_t kExplorerVerbKey[] = L"*\\shell\\Delete with Vanix";
inline constexpr wchar_t kExplorerVerbCommandKey[] = L"*\\shell\\Delete with Vanix\\command";
inline constexpr wchar_t kFolderVerbKey[] = L"Directory\\shell\\Delete with Vanix";
inline constexpr wchar_t kFolderVerbCommandKey[] = L"Directory\\shell\\Delete with Vanix\\command";
// The verb's earlier name, removed whenever the verb is written or removed.
inline constexpr wchar_t kLegacyExplorerVerbKey[] = L"*\\shell\\Delete with Vanyx";
inline constexpr wchar_t kExplorerVerbText[] = L"Delete with Vanix";

// "exe" "%1": both quoted, so paths with blanks stay one argument.
std::wstring ExplorerVerbCommand(const std::wstring &executablePath);

// Removes the verb keys, then writes the verb for files and for folders. Failures
// (no rights on the classes root) are silent and leave the keys absent.
void RegisterExplorerVerb(const std::wstring &executablePath);
// Removes the legacy and the current verbs with everything below them.
void UnregisterExplorerVerb();

} // namespace vanix
