#pragma once

// File-system calls on wide (UTF-16) paths. Each has two roads: the wide
// functions where the system has them, the ANSI functions where it does not.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <string_view>

namespace vanix {

// True when a wide-character file search works here. Set once by the probe
// when the program starts; tests may switch it to exercise the ANSI road.
extern bool WideApiAvailable;

// Runs the start-up probe: a wide search of the Windows folder.
bool ProbeWideApi();

// The one pair of conversions between the process's ANSI code page and UTF-16.
// Characters the code page lacks become the platform's replacement character.
std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);

HANDLE WideFindFirstFile(const std::wstring &path, WIN32_FIND_DATAW &record);
bool WideFileExists(const std::wstring &path);
bool WideDirectoryExists(const std::wstring &path);
DWORD WideGetFileVersionInfoSize(const wchar_t *fileName, DWORD *handle);
bool WideGetFileVersionInfo(const wchar_t *fileName, DWORD handle, DWORD length, void *buffer);
UINT WideDragQueryFile(HDROP drop, UINT index, wchar_t *buffer, UINT capacity);
bool WideCreateDirectory(const std::wstring &path, SECURITY_ATTRIBUTES *security);

// A path in the form under which the file system takes two names as the same
// file: upper-cased with the invariant table, letter by letter, as NTFS does.
std::wstring FileSystemPathKey(const std::wstring &path);

// The full path of a module's file (the running program's for null); empty
// when the system cannot tell. Always the wide call, however long the path.
std::wstring WideModuleFileName(HMODULE module);

} // namespace vanix
