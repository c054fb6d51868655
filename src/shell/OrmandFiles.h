#pragma once

// File size, content and version of wide paths, and folder searches that add
// full wide paths to a list the caller owns (never cleared here). Searches and the
// content test run with the WOW64 file-system redirection off.
#include <cstdint>
#include <string>
#include <vector>

namespace vanix {

// The file's size in bytes (the full 64-bit value); 0 when it cannot be found.
std::int64_t WideFileSize(const std::wstring &path);
// An existing file (not a folder) of more than 0 bytes.
bool WideFileHasContent(const std::wstring &path);
// The numeric file version of the version resource as "a.b.c.d"; empty without
// a usable resource; "File not found" when the file does not exist.
std::wstring GetFileVersionText(const std::wstring &path);

// Files below the folder, subfolders included, whose extension (from the last
// dot, dot included, such as ".exe") equals the given one ignoring ASCII case.
void FindFilesByExtension(const std::wstring &folder, const std::wstring &extension,
                          std::vector<std::wstring> &list);
// The files (not folders) of this folder.
void ListFilesInFolder(const std::wstring &folder, std::vector<std::wstring> &list);
// The folders of this folder.
void ListSubfolders(const std::wstring &folder, std::vector<std::wstring> &list);
// Files of this folder whose name equals the given one ignoring ASCII case.
void FindFilesByName(const std::wstring &folder, const std::wstring &name, std::vector<std::wstring> &list);
// As FindFilesByName, subfolders included.
void FindFilesByNameRecursive(const std::wstring &folder, const std::wstring &name,
                              std::vector<std::wstring> &list);

} // namespace vanix
