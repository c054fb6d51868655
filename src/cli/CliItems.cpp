#include "cli/CliItems.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <tuple>

#include "cli/CliPaths.h"
#include "cli/Wildcard.h"
#include "shell/EnteringPath.h"
#include "shell/Handles.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

// Letter case as the file system ignores it, beyond ASCII too.
wchar_t FoldAsSystem(wchar_t c) {
  // The call folds the counted buffer in place, so "é" and "É" both end as "É" and compare equal
  // in WildcardMatch.
  wchar_t text[2] = {c, 0};
  ::CharUpperBuffW(text, 1);
  return text[0];
}

std::string AttributeErrorText(DWORD error) {
  switch (error) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_INVALID_NAME:
    return "not found";
  case ERROR_ACCESS_DENIED:
    return "access denied";
  default:
    return "cannot be read (error " + std::to_string(error) + ")";
  }
}

// The reparse flag is tested first because a junction carries the directory flag too and would
// otherwise pass as a folder.
CliItemKind KindOf(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
    return CliItemKind::Link; // never entered: the erase refuses it as a link
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? CliItemKind::Folder : CliItemKind::File;
}

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
// High 1 and low 5 give 4294967301.
std::int64_t SizeOf(DWORD high, DWORD low) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}

// Which file or folder a path reaches on its volume, or nullopt when it
// cannot be opened. `follow`: through a link, as a write to the path would go.
std::optional<std::tuple<DWORD, DWORD, DWORD>> IdentityOf(const std::wstring &path, bool follow) {
  const FileHandle handle(
      ::CreateFileW(ExtendedLengthPath(path).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!handle || !::GetFileInformationByHandle(handle.get(), &info))
    return std::nullopt;
  return std::make_tuple(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
}

class Gatherer {
public:
  explicit Gatherer(bool recursive) : recursive_(recursive) {}

  void Take(const std::wstring &given) {
    if (!result_.usageError.empty())
      return;
    const CliPath resolved = ResolveCliPath(given, AbsolutePathHere);
    if (!resolved.refused.empty())
      return Usage(given, resolved.refused);
    const std::wstring &absolute = resolved.absolute;
    const std::wstring name = WideNameOf(absolute);
    const std::wstring folder = WideFolderOf(absolute);
    if (HasWildcard(name))
      return Expand(absolute, folder, name);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(ExtendedLengthPath(absolute).c_str(), GetFileExInfoStandard, &data)) {
      result_.errors.push_back({absolute, AttributeErrorText(::GetLastError())});
      return;
    }
    const CliItemKind kind = KindOf(data.dwFileAttributes);
    if (kind == CliItemKind::Folder && !recursive_)
      return Usage(given, "is a folder (-r takes folders)");
    result_.items.push_back({absolute, kind, SizeOf(data.nFileSizeHigh, data.nFileSizeLow)});
  }

  CliItems Result() { return std::move(result_); }

private:
  void Usage(const std::wstring &given, const std::string &why) {
    result_.usageError = WideToUtf8(given) + ": " + why;
  }

  void Expand(const std::wstring &pattern, const std::wstring &folder, const std::wstring &name) {
    // Every entry of the folder, matched here: the system's own matching
    // also looks at short names.
    WIN32_FIND_DATAW record;
    // Basic info leaves the short names out of the records, and they are not needed here.
    const FindHandle search(::FindFirstFileExW(ExtendedLengthPath(folder + L"*").c_str(), FindExInfoBasic,
                                               &record, FindExSearchNameMatch, nullptr, 0));
    std::vector<CliItem> matches;
    if (search) {
      do {
        const std::wstring found = record.cFileName;
        if (found == L"." || found == L".." || !WildcardMatch(name, found, FoldAsSystem))
          continue;
        const CliItemKind kind = KindOf(record.dwFileAttributes);
        if (kind == CliItemKind::Folder && !recursive_)
          continue;
        matches.push_back({folder + found, kind, SizeOf(record.nFileSizeHigh, record.nFileSizeLow)});
      } while (::FindNextFileW(search.get(), &record));
    } else if (const DWORD error = ::GetLastError(); error != ERROR_FILE_NOT_FOUND) {
      // Only a real failure is reported with its cause. ERROR_FILE_NOT_FOUND falls through to the
      // "no file matches" error below.
      result_.errors.push_back({pattern, AttributeErrorText(error)});
      return;
    }
    if (matches.empty()) {
      result_.errors.push_back({pattern, "no file matches"});
      return;
    }
    // Sorting makes the order independent of how the file system enumerates. It covers this
    // pattern's matches only, so the order of the arguments is kept.
    std::sort(matches.begin(), matches.end(),
              [](const CliItem &a, const CliItem &b) { return a.path < b.path; });
    result_.items.insert(result_.items.end(), matches.begin(), matches.end());
  }

  bool recursive_;
  CliItems result_;
};

} // namespace

const CliItem *ItemHoldingLog(const std::wstring &log, const std::vector<CliItem> &items) {
  for (const CliItem &item : items)
    if (PathIsOrIsInside(log, item.path, item.kind == CliItemKind::Folder, FoldAsSystem))
      return &item;
  // Another name of the same file or folder: a short name, a hard link, a
  // link to it. The log and every folder above it, as the log's writes reach them.
  std::vector<std::tuple<DWORD, DWORD, DWORD>> logAndFolders;
  for (std::wstring path = log; !path.empty() && path.size() > WideRootOf(path).size();) {
    if (auto identity = IdentityOf(path, true))
      logAndFolders.push_back(*identity);
    path = WideFolderOf(path);
    while (!path.empty() && path.back() == L'\\' && path.size() > WideRootOf(path).size())
      path.pop_back();
  }
  if (logAndFolders.empty())
    return nullptr;
  const auto logItself = IdentityOf(log, true);
  for (const CliItem &item : items) {
    if (item.kind != CliItemKind::Folder && !logItself)
      continue; // a log not yet made is no file's other name
    const auto identity = IdentityOf(item.path, false);
    if (!identity)
      continue;
    if (item.kind == CliItemKind::Folder
            ? std::find(logAndFolders.begin(), logAndFolders.end(), *identity) != logAndFolders.end()
            : logItself == identity)
      return &item;
  }
  return nullptr;
}

CliItems GatherCliItems(const std::vector<std::wstring> &paths, bool recursive) {
  Gatherer gatherer(recursive);
  for (const std::wstring &path : paths)
    gatherer.Take(path);
  return gatherer.Result();
}

} // namespace vanix
