#pragma once

// Paths where they enter the program (command line, hand-over, file dialog,
// drop) made absolute and normalised without the system's path rules, so the
// name stays the one the user gave: GetFullPathNameW strips trailing dots and
// spaces and would name another file.
#include <optional>
#include <string>

namespace vanix {

// This process's current folder.
std::wstring CurrentFolder();

// The path made absolute against this process's current folder, "." and ".."
// resolved. Nullopt when that cannot be done without changing a name (a
// drive-relative "E:x" whose name ends in a dot or a space).
std::optional<std::wstring> AbsolutePathHere(const std::wstring &path);

// For paths from another process, whose current folder is not ours: an
// absolute path normalised, anything else nullopt.
std::optional<std::wstring> AbsolutePathOnly(const std::wstring &path);

} // namespace vanix
