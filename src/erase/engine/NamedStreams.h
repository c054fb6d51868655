#pragma once

// The named data streams of a file or folder, for the wipe engine: their
// listing behind a narrow seam, and their erase, each through a handle of its
// own that is opened exclusively through the file's own path, follows no
// link and is refused unless it belongs to the very file the engine checked.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "erase/engine/EraseFileCalls.h"
#include "shell/Handles.h"

namespace vanix {

struct ListedStream {
  std::wstring Name;      // bare, without colons or type
  std::uint64_t Size = 0; // as listed; the erase writes the length its handle has
};

struct StreamListing {
  // Empty when the listing is complete; else why not, in the log's words.
  std::string Failure;
  std::vector<ListedStream> Streams;
};

// Lists the named data streams of the file or folder at `longPath` ("\\?\"
// form), which `handle` holds (opened without following a link).
using StreamLister = std::function<StreamListing(const std::wstring &longPath, HANDLE handle)>;

// FindFirstStreamW/FindNextStreamW. ERROR_HANDLE_EOF at the first call is the
// system's "no named stream" (Wine answers it for every file: it lists none);
// a volume without named streams (FAT) has none whatever the call says; any
// other failure, and a name the engine does not open, is a failed listing.
StreamListing ListStreamsOfSystem(const std::wstring &longPath, HANDLE handle);

// The lister every engine and folder removal of this process starts with:
// the system's. A test program that makes streams the platform cannot list
// puts its own in place before anything is erased, and only then.
const StreamLister &ProcessStreamLister();
void SetProcessStreamLister(StreamLister lister);

// Which file a handle reaches: its volume and file index. A named stream's
// handle answers the index of the file it belongs to.
struct FileIdentity {
  DWORD Volume = 0;
  DWORD IndexHigh = 0;
  DWORD IndexLow = 0;
  bool operator==(const FileIdentity &) const = default;
};
bool ReadFileIdentity(HANDLE handle, FileIdentity &identity);

struct StreamOverwrite {
  std::size_t Passes = 0; // 0: the streams are cut only
  std::function<std::uint8_t(std::size_t pass)> ValueOf;
  std::function<void(std::uint64_t)> OnWritten;
};

// The byte value of each pass of `passes`: the engine's patterns, the last
// one random, drawn when its pass begins.
std::uint8_t PassValue(std::size_t pass, std::size_t passes);

struct StreamEraseResult {
  std::size_t Erased = 0;  // streams overwritten and cut
  std::uint64_t Bytes = 0; // their lengths, once each
  std::string Failure;     // empty when every stream was erased
  // The system's code when the failed stream could not be opened.
  DWORD OpenError = ERROR_SUCCESS;
};

// The named streams of the file that the engine holds exclusively through
// `file` (checked to be the listed file): listed, `onListed` told their
// listed bytes before anything is written, then erased while the file stays
// held. Each stream is opened exclusively as "longPath:name" without
// following a link and is refused unless it belongs to the held file; every
// pass over its whole length is forced to the device, then it is cut to 0.
// NTFS keeps share access per stream, so the streams open beside the file's
// own exclusive handle; a file system that keeps it per file (ntfs-3g under
// Wine: every stream is the file's inode) refuses them even to the file's
// holder. Then the file's handle is let go, each stream is still bound to the
// file's identity, and `reopen` opens and checks the file again, which must be
// the same file. A stream that fails stops the erase with its name in the
// failure; where a stream is held by another program, none is written. Empty
// failure: the streams are erased (or there are none) and `file` holds the
// file.
StreamEraseResult EraseStreamsOfHeldFile(const std::wstring &longPath, FileHandle &file,
                                         const StreamLister &lister,
                                         const std::function<void(std::uint64_t)> &onListed,
                                         const StreamOverwrite &overwrite, const EraseFileCalls &calls,
                                         const std::function<FileHandle(std::string &reason)> &reopen);

// After the file itself was refused as in use: the name of a listed stream
// that is refused too (another program holds it), empty when none is or the
// streams cannot be listed. Nothing is written.
std::wstring HeldStreamName(const std::wstring &longPath, const StreamLister &lister);

} // namespace vanix
