/*
 * Looks up the size, content and version of single files and collects paths by walking folders.
 * The folder functions share ForEachEntry, which runs one search and hands the entries to a
 * visitor; SearchTree calls itself through that visitor for subfolders and uses a predicate to
 * pick files. Found paths are appended to the caller's list, which is not cleared first. Single
 * files are named by wide paths, while the folder functions take and return ANSI strings.
 */
#include "util/OrmandFiles.h"

#include "util/OrmandProbes.h"
#include "util/OrmandText.h"
#include "util/TextAndPath.h"
#include "shell/Handles.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"

#include <windows.h>

#include <functional>

namespace vanix {
namespace {

// The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
// High 1 and low 5 give 4294967301.
std::int64_t JoinSize(DWORD high, DWORD low) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}

bool StandardAttributes(const std::wstring &path, WIN32_FILE_ATTRIBUTE_DATA &data) {
  if (WideApiAvailable) {
    // A relative path is passed on as it is, so that it still resolves against the current
    // directory.
    const std::wstring target = IsAbsoluteWidePath(path) ? ExtendedLengthPath(path) : path;
    return ::GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &data) != FALSE;
  }
  return ::GetFileAttributesExA(WideToAnsi(path).c_str(), GetFileExInfoStandard, &data) != FALSE;
}

// The next entry of a search started by WideFindFirstFile, on the same road.
bool FindNextName(HANDLE search, std::string &name) {
  if (WideApiAvailable) {
    WIN32_FIND_DATAW record;
    if (!::FindNextFileW(search, &record))
      return false;
    name = WideToAnsi(record.cFileName);
    return true;
  }
  WIN32_FIND_DATAA record;
  if (!::FindNextFileA(search, &record))
    return false;
  name = record.cFileName;
  return true;
}

// Calls visit with the full path and the name of every entry of the folder
// (which ends with a backslash), "." and ".." left out, in listing order.
void ForEachEntry(const std::string &folder,
                  const std::function<void(const std::string &path, const std::string &name)> &visit) {
  WIN32_FIND_DATAW first;
  const FindHandle search(WideFindFirstFile(AnsiToWide(folder + "*"), first));
  if (!search)
    return;
  std::string name = WideToAnsi(first.cFileName);
  do {
    // Without this test SearchTree would enter the same folder and its parent again and again.
    if (name != "." && name != "..")
      visit(folder + name, name);
  } while (FindNextName(search.get(), name));
}

// The extension as the last dot and what follows it; empty without a dot.
std::string ExtensionOf(const std::string &name) {
  // "a.tar.gz" gives ".gz", and ".profile" gives the whole name.
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The ANSI file-existence test: an existing entry that is not a folder.
bool AnsiFileExists(const std::string &path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Depth first through the subfolders; a folder is searched, never matched.
void SearchTree(const std::string &folder, const std::function<bool(const std::string &name)> &matches,
                std::vector<std::string> &list) {
  // The matches of a subfolder land in the list at the place where the subfolder stands in its
  // parent's listing.
  ForEachEntry(WithTrailingBackslash(folder), [&](const std::string &path, const std::string &name) {
    if (WideDirectoryExists(AnsiToWide(path)))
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
  // A search reads the entry from the parent folder, so it can still answer when the query on the
  // file itself is refused. If both fail the result is 0, the same as for an empty file.
  WIN32_FIND_DATAW record;
  const FindHandle search(WideFindFirstFile(path, record));
  if (search)
    return JoinSize(record.nFileSizeHigh, record.nFileSizeLow);
  return 0;
}

bool WideFileHasContent(const std::wstring &path) {
  // Lives across both calls, so that existence and size are asked under the same redirection
  // state.
  const Wow64RedirectionOff redirectionOff;
  return WideFileExists(path) && WideFileSize(path) > 0;
}

// Gives one of three results: the text "File not found", an empty string when no version data can
// be read, or four numbers joined by dots.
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
  if (!::VerQueryValueW(buffer.data(), L"\\", &block, &length) || block == nullptr || length == 0)
    return {};
  if (length < sizeof(VS_FIXEDFILEINFO))
    return {};
  // The block lies inside buffer, so info is valid only as long as buffer is.
  const auto *info = static_cast<const VS_FIXEDFILEINFO *>(block);
  const DWORD ms = info->dwFileVersionMS;
  const DWORD ls = info->dwFileVersionLS;
  return std::to_wstring(HIWORD(ms)) + L'.' + std::to_wstring(LOWORD(ms)) + L'.' +
         std::to_wstring(HIWORD(ls)) + L'.' + std::to_wstring(LOWORD(ls));
}

// The extension must include its dot: ".txt" finds "A.TXT", "txt" finds nothing. An empty
// extension finds the files without a dot.
void FindFilesByExtension(const std::string &folder, const std::string &extension,
                          std::vector<std::string> &list) {
  const Wow64RedirectionOff redirectionOff;
  SearchTree(
      folder, [&extension](const std::string &name) { return SameText(ExtensionOf(name), extension); }, list);
}

void ListFilesInFolder(const std::string &folder, std::vector<std::string> &list) {
  const Wow64RedirectionOff redirectionOff;
  ForEachEntry(WithTrailingBackslash(folder), [&list](const std::string &path, const std::string &) {
    if (WideFileExists(AnsiToWide(path)))
      list.push_back(path);
  });
}

void ListSubfolders(const std::string &folder, std::vector<std::string> &list) {
  const Wow64RedirectionOff redirectionOff;
  ForEachEntry(WithTrailingBackslash(folder), [&list](const std::string &path, const std::string &) {
    if (WideDirectoryExists(AnsiToWide(path)))
      list.push_back(path);
  });
}

void FindFilesByName(const std::string &folder, const std::string &name, std::vector<std::string> &list) {
  const Wow64RedirectionOff redirectionOff;
  ForEachEntry(WithTrailingBackslash(folder), [&](const std::string &path, const std::string &entry) {
    if (AnsiFileExists(path) && SameText(entry, name))
      list.push_back(path);
  });
}

void FindFilesByNameRecursive(const std::string &folder, const std::string &name,
                              std::vector<std::string> &list) {
  const Wow64RedirectionOff redirectionOff;
  SearchTree(
      folder, [&name](const std::string &entry) { return SameText(entry, name); }, list);
}

} // namespace vanix
