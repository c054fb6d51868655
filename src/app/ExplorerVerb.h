#pragma once

// The Explorer context-menu verb for all file types, for folders and for the
// desktop's Recycle Bin, under the classes root.
#include <string>

namespace vanix {

inline constexpr wchar_t kExplorerVerbKey[] = L"*\\shell\\Delete with Vanix";
inline constexpr wchar_t kExplorerVerbCommandKey[] = L"*\\shell\\Delete with Vanix\\command";
inline constexpr wchar_t kFolderVerbKey[] = L"Directory\\shell\\Delete with Vanix";
inline constexpr wchar_t kFolderVerbCommandKey[] = L"Directory\\shell\\Delete with Vanix\\command";
// On the Recycle Bin the verb starts the program with the bin's parsing name
// (erase/RecycleBin.h), which the program takes as "the user's Recycle Bin".
inline constexpr wchar_t kRecycleBinVerbKey[] =
    L"CLSID\\{645FF040-5081-101B-9F08-00AA002F954E}\\shell\\Delete with Vanix";
inline constexpr wchar_t kRecycleBinVerbCommandKey[] =
    L"CLSID\\{645FF040-5081-101B-9F08-00AA002F954E}\\shell\\Delete with Vanix\\command";
// The verb's earlier name, removed whenever the verb is written or removed.
inline constexpr wchar_t kLegacyExplorerVerbKey[] = L"*\\shell\\Delete with Vanyx";
inline constexpr wchar_t kExplorerVerbText[] = L"Delete with Vanix";

// "exe" "%1": both quoted, so paths with blanks stay one argument.
std::wstring ExplorerVerbCommand(const std::wstring &executablePath);
// "exe" "::{645FF040-...}": the Recycle Bin's verb names the bin itself.
std::wstring RecycleBinVerbCommand(const std::wstring &executablePath);

// Removes the verb keys, then writes the verb for files, for folders and for
// the Recycle Bin. Failures
// (no rights on the classes root) are silent and leave the keys absent.
void RegisterExplorerVerb(const std::wstring &executablePath);
// Removes the legacy and the current verbs with everything below them.
void UnregisterExplorerVerb();

} // namespace vanix
