#pragma once

// The paths of the command line made into the items of a run: absolute,
// wildcards expanded, each known as a file, a folder or a link. A usage
// error is found here, before anything is touched.
#include <cstdint>
#include <string>
#include <vector>

namespace vanix {

enum class CliItemKind { File, Folder, Link };

struct CliItem {
  std::wstring path; // absolute, as the file is named
  CliItemKind kind = CliItemKind::File;
  std::int64_t size = 0;
};

// An item that cannot be taken ("not found", "no file matches"): it fails
// alone, the others are still erased.
struct CliItemError {
  std::wstring path;
  std::string reason;
};

struct CliItems {
  std::vector<CliItem> items;
  std::vector<CliItemError> errors;
  std::string usageError; // "<path>: <why>" (UTF-8); nothing may be touched
};

// Relative paths are taken in the current folder. A folder is taken only with `recursive`;
// without it a folder named is a usage error and one matched by a wildcard
// is passed over, as a file command passes over folders.
CliItems GatherCliItems(const std::vector<std::wstring> &paths, bool recursive);

// The item that the log file (absolute) is, or lies inside when the item is
// a folder: by its path, letter case aside, or as the same file or folder
// reached by another name (a short name, a hard link, a link). Empty when
// none: the log may be written without touching what is to be erased.
const CliItem *ItemHoldingLog(const std::wstring &log, const std::vector<CliItem> &items);

} // namespace vanix
