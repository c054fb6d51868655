#include "cli/CliPaths.h"

#include <vector>

#include "shell/WidePath.h"

namespace vanix {
namespace {

constexpr char kDevice[] = "is a device or volume path, not a file";
constexpr char kBareDrive[] = "is a drive, not a file (a bare drive letter is never taken)";
constexpr char kDriveRoot[] = "is the root folder of a drive, which is never taken";
constexpr char kShareRoot[] = "is the root folder of a share, which is never taken";

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && SameAsciiTextWide(text.substr(0, prefix.size()), prefix);
}

bool IsBareDrive(std::wstring_view path) {
  return path.size() == 2 && IsAsciiLetter(path[0]) && path[1] == L':';
}

bool OnlySeparators(std::wstring_view text) {
  for (const wchar_t c : text)
    if (!IsSeparator(c))
      return false;
  return true;
}

std::wstring WithBackslashes(std::wstring_view path) {
  std::wstring normal(path);
  for (wchar_t &c : normal)
    if (c == L'/')
      c = L'\\';
  return normal;
}

// The path as the file calls will see it once its "\\?\" prefix is off:
// "\\?\D:\x" is "D:\x", "\\?\UNC\s\share\x" is "\\s\share\x"; nullopt for
// every other "\\?\" form, which names a device or a volume.
std::optional<std::wstring> WithoutExtendedPrefix(const std::wstring &normal) {
  if (!StartsWithNoCase(normal, L"\\\\?\\"))
    return normal;
  const std::wstring_view rest = std::wstring_view(normal).substr(4);
  if (StartsWithNoCase(rest, L"UNC\\"))
    return L"\\\\" + std::wstring(rest.substr(4));
  if (rest.size() >= 2 && IsAsciiLetter(rest[0]) && rest[1] == L':' && (rest.size() == 2 || rest[2] == L'\\'))
    return std::wstring(rest);
  return std::nullopt;
}

// The name the system would see in one part of a path: before a stream's
// colon, without the trailing dots and spaces it strips.
std::wstring_view NameTheSystemSees(std::wstring_view part) {
  std::wstring_view name = part.substr(0, part.find(L':'));
  while (!name.empty() && (name.back() == L'.' || name.back() == L' '))
    name.remove_suffix(1);
  return name;
}

std::vector<std::wstring_view> PartsOf(std::wstring_view rest) {
  std::vector<std::wstring_view> parts;
  std::size_t at = 0;
  while (at < rest.size()) {
    std::size_t end = rest.find(L'\\', at);
    if (end == std::wstring_view::npos)
      end = rest.size();
    if (end > at)
      parts.push_back(rest.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

} // namespace

std::string RefusedPathReason(std::wstring_view given) {
  if (given.empty())
    return "an empty path";
  // The system reads a slash as a backslash in these prefixes too.
  const std::wstring normal = WithBackslashes(given);
  if (StartsWithNoCase(normal, L"\\\\.\\") || StartsWithNoCase(normal, L"\\??\\"))
    return kDevice;
  const std::optional<std::wstring> plain = WithoutExtendedPrefix(normal);
  if (!plain)
    return kDevice;
  if (IsBareDrive(*plain))
    return kBareDrive;
  const std::wstring_view root = WideRootOf(*plain);
  const bool share = plain->size() >= 2 && IsSeparator((*plain)[0]) && IsSeparator((*plain)[1]);
  if (share && root.empty())
    return "is not a complete share path (\\\\server\\share\\...)";
  if (!root.empty() && OnlySeparators(std::wstring_view(*plain).substr(root.size())))
    return share ? kShareRoot : kDriveRoot;
  return {};
}

std::string RefusedAbsolutePathReason(std::wstring_view absolute) {
  const std::wstring_view root = WideRootOf(absolute);
  if (root.empty())
    return "cannot be made an absolute path";
  const bool share = IsSeparator(absolute[0]);
  const std::vector<std::wstring_view> parts = PartsOf(absolute.substr(root.size()));
  if (parts.empty())
    return share ? kShareRoot : kDriveRoot;
  for (const std::wstring_view part : parts) {
    const std::wstring_view name = NameTheSystemSees(part);
    if (name.empty() || name.find_first_not_of(L'.') == std::wstring_view::npos)
      return "has a part that names no file or folder of its own ('" + WideToUtf8(part) + "')";
  }
  for (std::size_t k = 0; k + 1 < parts.size(); ++k)
    if (HasWildcard(parts[k]))
      return "wildcards are taken in the last part of a path only";
  if (parts.size() == 1 && HasWildcard(parts[0]))
    return share ? "takes the root folder of a share through a wildcard, which is never done"
                 : "takes the root folder of a drive through a wildcard, which is never done";
  return {};
}

CliPath ResolveCliPath(std::wstring_view given, const AbsoluteMaker &makeAbsolute) {
  CliPath resolved;
  resolved.refused = RefusedPathReason(given);
  if (!resolved.refused.empty())
    return resolved;
  // Made absolute in its plain form, so that "." and ".." of a "\\?\" path
  // are resolved as well: the guard judges what the path names.
  const std::optional<std::wstring> plain = WithoutExtendedPrefix(WithBackslashes(given));
  const std::optional<std::wstring> absolute = plain ? makeAbsolute(*plain) : std::nullopt;
  if (!absolute || !IsAbsoluteWidePath(*absolute) || absolute->starts_with(L"\\\\?\\")) {
    resolved.refused = "cannot be made an absolute path";
    return resolved;
  }
  resolved.refused = RefusedAbsolutePathReason(*absolute);
  if (resolved.refused.empty())
    resolved.absolute = *absolute;
  return resolved;
}

bool PathIsOrIsInside(std::wstring_view path, std::wstring_view item, bool itemIsFolder, CharFold fold) {
  while (!item.empty() && item.back() == L'\\')
    item.remove_suffix(1);
  if (path.size() < item.size())
    return false;
  for (std::size_t i = 0; i < item.size(); ++i)
    if (fold(path[i]) != fold(item[i]))
      return false;
  if (path.size() == item.size())
    return true;
  return itemIsFolder && path[item.size()] == L'\\';
}

} // namespace vanix
