#pragma once

// The record an erase leaves in the data folder while it has a file in hand:
// the file's path and, once the file was moved, its random name. A process
// that is killed in the middle of an erase leaves it behind, and the next
// start names the file again. A record file is outside input (anybody who can
// write the data folder can plant one): it is parsed here without a Windows
// call, every field checked, and a record only ever makes a file be listed
// for the user, never erased by itself.
//
// The file is UTF-16LE text, so that a name in any script (a lone surrogate
// too) comes back exactly, readable in any editor:
//   <BOM>Vanix erase record\n
//   path=<the file as listed>\n
//   moved=<the random name in the same folder>\n     (once moved)
//   check=<FNV-1a of the bytes above, 8 hex digits>\n
// followed by zero bytes up to the file's end. All zero bytes (or none) is a
// record with no file in hand. The check makes a record that was cut short
// or mixed with an older one (a power cut) read as malformed, never as
// another path.
#include <cstddef>
#include <string>
#include <string_view>

namespace vanix {

struct EraseRecord {
  std::wstring path;
  std::wstring movedTo; // empty until the file is moved to its random name
  bool operator==(const EraseRecord &) const = default;
};

enum class EraseRecordState { Empty, Valid, Malformed };

struct ParsedEraseRecord {
  EraseRecordState state = EraseRecordState::Malformed;
  EraseRecord record; // only when Valid
};

// A record file larger than this is not read (two paths of 32,767 UTF-16
// units each fit well within it).
inline constexpr std::size_t kMaxEraseRecordBytes = 256 * 1024;

// The reason said for a file whose erase a record shows as cut short.
inline constexpr char kInterruptedEraseReason[] =
    "the last erase of this file was interrupted: it may be partly overwritten";

// The reason for a file found through its record, in UTF-8, naming where the
// file is now when that is not its own path: "<kInterruptedEraseReason>
// (the file is now <where>)".
std::string InterruptedEraseReason(std::wstring_view path, std::wstring_view where);

// The bytes of the record file for `record`.
std::string FormatEraseRecord(const EraseRecord &record);
// What a record file's bytes say; Malformed for anything this program would
// not have written, including a path it would not erase (relative, a device,
// "." or ".." parts, wildcards, control characters) and a random name that is
// not one of this program's in the file's own folder.
ParsedEraseRecord ParseEraseRecord(std::string_view bytes);

// Whether a path names a file plainly: an absolute drive or share path (or
// its "\\?\" form) whose every part is a plain name (no "." or "..", no
// wildcard, stream, device or control character). What a record names, and
// what the list of files for the next sign-in may hold.
bool IsPlainFilePath(std::wstring_view path);

// The root of a path ParseEraseRecord took ("X:\", "\\server\share\",
// their "\\?\" forms), so that a caller can tell a file that is gone from
// a drive that is not there now; empty for any other path.
std::wstring RecordedPathRoot(std::wstring_view path);

// "Erasing-<random name>.txt": the record file of one process.
std::wstring EraseRecordFileName(std::string_view randomName);
// True for a name EraseRecordFileName makes (no other file of the data folder
// is ever read or removed as a record).
bool IsEraseRecordFileName(std::wstring_view name);

} // namespace vanix
