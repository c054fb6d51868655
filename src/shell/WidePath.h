#pragma once

// Wide (UTF-16 on Windows) path and text helpers that need no system call, so
// that they are tested natively as well. File paths stay wide from where they
// enter the program to the file operation: a conversion to the ANSI code page
// is lossy and best-fit ("＼．" becomes "\."), so it could name another file.
#include <optional>
#include <string>
#include <string_view>

namespace vanix {

// UTF-8 for text that leaves the program as bytes (the log file). A lone
// surrogate becomes U+FFFD; a valid pair becomes one four-byte sequence.
std::string WideToUtf8(std::wstring_view text);
// The reverse; malformed bytes become U+FFFD.
std::wstring Utf8ToWide(std::string_view text);

// True for "X:\..." (or "X:/..."), "\\server\share..." and the "\\?\" forms.
bool IsAbsoluteWidePath(std::wstring_view path);

// The root of an absolute path: "C:\" (or "C:/"), "\\server\share\" or
// "\\server\share" when nothing follows; empty when the path has none (it is
// relative, drive-relative, or a share path without its share).
std::wstring_view WideRootOf(std::wstring_view path);

// The path made absolute against `currentFolder` (itself absolute): "." and
// ".." components are resolved lexically, "/" becomes "\", repeated
// separators are folded. Trailing dots and spaces of a name are kept: the file
// is named as the user named it, not as the system would normalise it. Empty
// when the path cannot be resolved without more state (a drive-relative "C:x"
// on another drive than the current folder's, or ".." above the root).
// "\\?\" paths are returned as they are.
std::optional<std::wstring> MakeAbsoluteWidePath(std::wstring_view path, std::wstring_view currentFolder);

// The "\\?\" form of an absolute path, for file operations of any length and
// with names the system would otherwise normalise; a path already in that form
// is returned unchanged, a UNC path becomes "\\?\UNC\server\share\...".
std::wstring ExtendedLengthPath(std::wstring_view absolutePath);
// The path a file call is given: the "\\?\" form of an absolute path, any
// other path as it is (the system resolves it against the current folder).
std::wstring FileCallPath(std::wstring_view path);

// The folder part of a path, up to and including its last backslash ("" when
// there is none), and the name after it.
std::wstring WideFolderOf(std::wstring_view path);
std::wstring WideNameOf(std::wstring_view path);
// The path of `name` inside `folder`, with one backslash between them.
std::wstring WideChildPath(const std::wstring &folder, const std::wstring &name);

// Equal texts, ignoring the case of the ASCII letters only (every other
// character must match exactly, so the result never depends on a locale).
bool SameAsciiTextWide(std::wstring_view a, std::wstring_view b);

// The path with a backslash at its end; an empty path stays empty (no folder,
// not the root).
std::wstring WithTrailingBackslashUnlessEmpty(std::wstring_view path);

} // namespace vanix
