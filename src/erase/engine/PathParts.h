#pragma once

// Whether the path an open handle reached is the path that was listed, part by
// part. Windows-free, so that it is tested natively; the caller supplies how
// one part compares with another (letter case aside, as the file system does).
#include <functional>
#include <string_view>
#include <vector>

namespace vanix {

// The path without its "\\?\", "\??\" or "\\.\" prefix, and without the
// "\\?\UNC\" or "\\" before a server's name; `share` says whether the path
// names a network share ("server\share\..." is then returned).
std::wstring_view WithoutLongPrefix(std::wstring_view path, bool &share);

// The parts between backslashes (or slashes); empty parts are left out.
std::vector<std::wstring_view> PathPartsOf(std::wstring_view path);

enum class PathMatch {
  Same,
  // Every part is the same, but the last one only once the trailing dots and
  // spaces are left aside (some systems name a file without them).
  SameButTrailingDots,
  Different,
};

using PartEqual = std::function<bool(std::wstring_view, std::wstring_view)>;

// Compares the listed path with the path a handle reached (both absolute, in
// any of the prefix forms). Any part that differs means the system went
// somewhere else than the listed path says: a link in the path, a drive made
// from a folder, or a short 8.3 name; the caller refuses the file then.
PathMatch MatchPathParts(std::wstring_view listed, std::wstring_view reached, const PartEqual &equal);

} // namespace vanix
