/*
 * Turns each path of the command line into an absolute item with its kind and size, or expands a
 * wildcard in the last part into the matching entries of its folder. GatherCliItems feeds the
 * paths in their given order to one Gatherer, which sorts outcomes three ways: items, errors that
 * leave the other paths alone, and a usage error that makes each later Take return at once. The
 * result is moved out, so it is fetched once, after the last path.
 */
#include "cli/CliItems.h"

#include <windows.h>

#include <algorithm>

#include "cli/CliArguments.h"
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

class Gatherer {
public:
  explicit Gatherer(bool recursive) : recursive_(recursive) {}

  void Take(const std::wstring &given) {
    if (!result_.usageError.empty())
      return;
    if (const std::string refused = RefusedPathReason(given); !refused.empty())
      return Usage(given, refused);
    std::optional<std::wstring> absolute = AbsolutePathHere(given);
    if (!absolute)
      return Usage(given, "cannot be made an absolute path");
    // "dir\" names the folder "dir".
    while (absolute->size() > 3 && absolute->back() == L'\\' && RefusedPathReason(*absolute).empty())
      absolute->pop_back();
    // Checked a second time because resolving against the current folder and trimming backslashes
    // can produce a path that the text as typed did not show.
    if (const std::string refused = RefusedPathReason(*absolute); !refused.empty())
      return Usage(given, refused);
    const std::wstring name = WideNameOf(*absolute);
    const std::wstring folder = WideFolderOf(*absolute);
    if (HasWildcard(folder))
      return Usage(given, "wildcards are taken in the last part of a path only");
    if (HasWildcard(name))
      return Expand(*absolute, folder, name);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(ExtendedLengthPath(*absolute).c_str(), GetFileExInfoStandard, &data)) {
      result_.errors.push_back({*absolute, AttributeErrorText(::GetLastError())});
      return;
    }
    const CliItemKind kind = KindOf(data.dwFileAttributes);
    if (kind == CliItemKind::Folder && !recursive_)
      return Usage(given, "is a folder (-r takes folders)");
    result_.items.push_back({*absolute, kind, SizeOf(data.nFileSizeHigh, data.nFileSizeLow)});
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

CliItems GatherCliItems(const std::vector<std::wstring> &paths, bool recursive) {
  Gatherer gatherer(recursive);
  for (const std::wstring &path : paths)
    gatherer.Take(path);
  return gatherer.Result();
}

} // namespace vanix
