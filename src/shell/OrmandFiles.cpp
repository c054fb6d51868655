/*
 * Answers size and version questions about single files and walks folders, using the W or the A
 * calls as WideApiAvailable says. ForEachEntry does the enumeration for each folder search,
 * SearchTree adds the recursion, and the public functions supply the test that decides what is
 * appended. They create Wow64RedirectionOff before the walk starts, since the helpers do not do it
 * themselves. A folder that cannot be listed adds nothing and raises no error.
 */
#include "shell/OrmandFiles.h"

#include "shell/Wow64Redirection.h"
#include "shell/Handles.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"

#include <windows.h>

#include <functional>

namespace vanix {
namespace {

// The high half is widened before the shift, because shifting a 32-bit DWORD by 32 is undefined.
// High 1 and low 5 give 4294967301.
std::int64_t JoinSize(DWORD high, DWORD low) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}

// Both calls fill the same structure, as it holds no name; only the path needs converting for the
// ANSI call.
bool StandardAttributes(const std::wstring &path, WIN32_FILE_ATTRIBUTE_DATA &data) {
  if (WideApiAvailable) {
    return ::GetFileAttributesExW(FileCallPath(path).c_str(), GetFileExInfoStandard, &data) != FALSE;
  }
  return ::GetFileAttributesExA(WideToAnsi(path).c_str(), GetFileExInfoStandard, &data) != FALSE;
}

// A search's folder with a backslash at its end; an empty one is the root of
// the current drive, as it has always been.
std::wstring WithTrailingBackslash(const std::wstring &folder) {
  return folder.empty() ? std::wstring(L"\\") : WithTrailingBackslashUnlessEmpty(folder);
}

// The next entry of a search started by WideFindFirstFile, on the same road.
bool FindNextName(HANDLE search, std::wstring &name) {
  // A search handle must be continued by the same family of calls that opened it. False stands for
  // the end of the listing and for an error alike.
  if (WideApiAvailable) {
    WIN32_FIND_DATAW record;
    if (!::FindNextFileW(search, &record))
      return false;
    name = record.cFileName;
    return true;
  }
  WIN32_FIND_DATAA record;
  if (!::FindNextFileA(search, &record))
    return false;
  name = AnsiToWide(record.cFileName); // the ANSI road's names are ANSI
  return true;
}

// Calls visit with the full path and the name of every entry of the folder
// (which ends with a backslash), "." and ".." left out, in listing order.
void ForEachEntry(const std::wstring &folder,
                  const std::function<void(const std::wstring &path, const std::wstring &name)> &visit) {
  WIN32_FIND_DATAW first;
  // The owner closes the search even when visit throws. During a recursive walk the searches of
  // the parent folders stay open.
  const FindHandle search(WideFindFirstFile(folder + L"*", first));
  if (!search)
    return;
  std::wstring name = first.cFileName;
  // Opening the search has already delivered the first entry, so it is visited before the next one
  // is fetched.
  do {
    // Besides being no real entries, these would send SearchTree back into the same folder or up
    // to its parent.
    if (name != L"." && name != L"..")
      visit(folder + name, name);
  } while (FindNextName(search.get(), name));
}

// The extension as the last dot and what follows it; empty without a dot.
std::wstring ExtensionOf(const std::wstring &name) {
  // "a.tar.gz" gives ".gz", ".config" gives the whole name and "name." gives a single dot.
  const auto dot = name.rfind(L'.');
  return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

// Depth first through the subfolders; a folder is searched, never matched.
void SearchTree(const std::wstring &folder, const std::function<bool(const std::wstring &name)> &matches,
                std::vector<std::wstring> &list) {
  // Matches from a subfolder go into the list at the point where the subfolder itself was met,
  // between those of its neighbours.
  ForEachEntry(WithTrailingBackslash(folder), [&](const std::wstring &path, const std::wstring &name) {
    if (WideDirectoryExists(path))
      SearchTree(path, matches, list);
    else if (matches(name))
      list.push_back(path);
  });
}

} // namespace

std::int64_t WideFileSize(const std::wstring &path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (StandardAttributes(path, data))
    return JoinSize(data.nFileSizeHigh, data.nFileSizeLow);
  // The attribute query can fail for a file that is locked, while its directory entry still
  // carries the size.
  WIN32_FIND_DATAW record;
  const FindHandle search(WideFindFirstFile(path, record));
  if (search)
    return JoinSize(record.nFileSizeHigh, record.nFileSizeLow);
  return 0;
}

bool WideFileHasContent(const std::wstring &path) {
  const Wow64RedirectionOff redirectionOff;
  // The existence test keeps folders out; a size of 0 alone would not tell an empty file from a
  // missing one.
  return WideFileExists(path) && WideFileSize(path) > 0;
}

std::wstring GetFileVersionText(const std::wstring &path) {
  if (!WideFileExists(path))
    return L"File not found";
  DWORD handle = 0;
  const DWORD size = WideGetFileVersionInfoSize(path.c_str(), &handle);
  if (size == 0)
    return {};
  std::vector<unsigned char> buffer(size);
  if (!WideGetFileVersionInfo(path.c_str(), handle, size, buffer.data()))
    return {};
  void *block = nullptr;
  UINT length = 0;
  // The backslash asks for the root block, the fixed version data that is independent of language.
  // The pointer returned leads into buffer and lives no longer than it.
  if (!::VerQueryValueW(buffer.data(), L"\\", &block, &length) || block == nullptr || length == 0)
    return {};
  if (length < sizeof(VS_FIXEDFILEINFO))
    return {};
  const auto *info = static_cast<const VS_FIXEDFILEINFO *>(block);
  const DWORD ms = info->dwFileVersionMS;
  const DWORD ls = info->dwFileVersionLS;
  return std::to_wstring(HIWORD(ms)) + L'.' + std::to_wstring(LOWORD(ms)) + L'.' +
         std::to_wstring(HIWORD(ls)) + L'.' + std::to_wstring(LOWORD(ls));
}

void FindFilesByExtension(const std::wstring &folder, const std::wstring &extension,
                          std::vector<std::wstring> &list) {
  const Wow64RedirectionOff redirectionOff;
  // An extension given without its dot matches nothing, since ExtensionOf returns either an empty
  // string or text that starts with a dot.
  SearchTree(
      folder,
      [&extension](const std::wstring &name) { return SameAsciiTextWide(ExtensionOf(name), extension); },
      list);
}

void ListFilesInFolder(const std::wstring &folder, std::vector<std::wstring> &list) {
  const Wow64RedirectionOff redirectionOff;
  ForEachEntry(WithTrailingBackslash(folder), [&list](const std::wstring &path, const std::wstring &) {
    if (WideFileExists(path))
      list.push_back(path);
  });
}

void ListSubfolders(const std::wstring &folder, std::vector<std::wstring> &list) {
  const Wow64RedirectionOff redirectionOff;
  ForEachEntry(WithTrailingBackslash(folder), [&list](const std::wstring &path, const std::wstring &) {
    if (WideDirectoryExists(path))
      list.push_back(path);
  });
}

// The name is compared as literal text after listing everything, so wildcards in it are not
// expanded.
void FindFilesByName(const std::wstring &folder, const std::wstring &name, std::vector<std::wstring> &list) {
  const Wow64RedirectionOff redirectionOff;
  ForEachEntry(WithTrailingBackslash(folder), [&](const std::wstring &path, const std::wstring &entry) {
    if (WideFileExists(path) && SameAsciiTextWide(entry, name))
      list.push_back(path);
  });
}

void FindFilesByNameRecursive(const std::wstring &folder, const std::wstring &name,
                              std::vector<std::wstring> &list) {
  const Wow64RedirectionOff redirectionOff;
  SearchTree(
      folder, [&name](const std::wstring &entry) { return SameAsciiTextWide(entry, name); }, list);
}

} // namespace vanix
