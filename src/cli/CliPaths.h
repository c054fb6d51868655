#pragma once

// Which paths of the command line the console program takes, decided without
// any system call. A path is judged after it is made absolute and normalised
// ("C:\foo\..\*", "C:.", "\*" and "*" in a root all name the root), so that no
// spelling of a drive's or share's root, with or without a wildcard, gets
// past the guard; device and volume forms are refused as they are given.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cli/Wildcard.h"

namespace vanix {

// Why a path as given is refused before it is made absolute, or empty:
// device and volume paths ("\\.\...", "\??\...", and every "\\?\" form
// that is neither "\\?\X:\..." nor "\\?\UNC\server\share\...": PhysicalDrive,
// HarddiskVolume, CdRom, GLOBALROOT, Volume{...}, pipe\), a bare drive
// ("D:"), a share path without its share, and the root folder of a drive or
// share. Slashes count as backslashes.
std::string RefusedPathReason(std::wstring_view path);

// Why an absolute, normalised path ("X:\..." or "\\server\share\...",
// backslashes only, no "." or ".." parts) is refused, or empty: the root of a
// drive or share, a wildcard in the root ("E:\*", "\\s\share\*.*"), a wildcard
// in a folder part, and a part that names nothing of its own (only dots and
// spaces, which the system strips, or a folder's stream such as
// "E:\:x" or "E:\dir\.::$INDEX_ALLOCATION").
std::string RefusedAbsolutePathReason(std::wstring_view absolute);

// A path of the command line, resolved: `absolute` is the path the file calls
// get (the "\\?\" prefix taken off, "/" read as "\", "." and ".." resolved),
// or `refused` says why it is not taken.
struct CliPath {
  std::wstring absolute;
  std::string refused;
};
// `makeAbsolute` makes a path absolute as the program sees it (against its
// current folder, and the system's current folder of another drive for a
// drive-relative "D:x"); nullopt when it cannot.
using AbsoluteMaker = std::function<std::optional<std::wstring>(const std::wstring &)>;
CliPath ResolveCliPath(std::wstring_view given, const AbsoluteMaker &makeAbsolute);

// True when `path` is `item` itself, or lies inside it when `item` is a
// folder; both absolute and normalised, letters compared after `fold`.
bool PathIsOrIsInside(std::wstring_view path, std::wstring_view item, bool itemIsFolder, CharFold fold);

} // namespace vanix
