#pragma once

// The small text and path helpers, each written once. Where callers need
// different edges, the name says which: the separators a folder part stops
// at, what an empty path becomes. ASCII case only, so no result depends on the
// user's locale. The wide path helpers are in shell/WidePath.h.
#include <string>
#include <string_view>

namespace vanix {

constexpr char LowerAsciiChar(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
// The text with A-Z lowered; every other byte unchanged.
std::string LowerAscii(std::string_view text);

// The folder part of a path, up to and including its last separator; empty
// when the path has none. Backslash only: for full paths the system gave.
std::string FolderUpToBackslash(std::string_view path);
// Also a drive's colon, so "C:name" gives "C:".
std::string FolderUpToBackslashOrColon(std::string_view path);
// Also a slash and a drive's colon.
std::string FolderUpToAnySeparator(std::string_view path);

// The path with a backslash at its end; an empty path becomes "\".
std::string WithTrailingBackslash(std::string_view path);
// The same, but an empty path stays empty (no folder, not the root).
std::string WithTrailingBackslashUnlessEmpty(std::string_view path);

} // namespace vanix
