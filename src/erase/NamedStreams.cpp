#include "erase/NamedStreams.h"

#include "erase/ByHandle.h"
#include "erase/EraseNames.h"
#include "erase/OverwritePasses.h"
#include "erase/StreamNames.h"

namespace vanix {
namespace {

bool VolumeKeepsNamedStreams(HANDLE handle) {
  DWORD flags = 0;
  if (!::GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
    return true; // unknown: the listing's failure stands
  return (flags & FILE_NAMED_STREAMS) != 0;
}

// Adds one listed entry; false (with the failure set) for a name the engine
// does not open.
bool TakeListed(const WIN32_FIND_STREAM_DATA &data, StreamListing &listing) {
  std::wstring name;
  switch (ClassifyListedStream(data.cStreamName, name)) {
  case ListedStreamKind::Unnamed:
    return true;
  case ListedStreamKind::Named:
    listing.Streams.push_back({name, static_cast<std::uint64_t>(data.StreamSize.QuadPart)});
    return true;
  case ListedStreamKind::Refused:
    break;
  }
  listing.Failure = StreamReasonPrefix(data.cStreamName) + " has a name that is not opened";
  return false;
}

StreamLister &CurrentLister() {
  static StreamLister lister = ListStreamsOfSystem;
  return lister;
}

} // namespace

std::uint8_t PassValue(std::size_t pass, std::size_t passes) {
  if (pass + 1 < passes)
    return pass == 0 ? kFirstPatternByte : kSecondPatternByte;
  return WithProcessRandom([](PseudoRandom &random) { return DrawPatternByteWith(random); });
}

StreamListing ListStreamsOfSystem(const std::wstring &longPath, HANDLE handle) {
  StreamListing listing;
  WIN32_FIND_STREAM_DATA data{};
  FindHandle find(::FindFirstStreamW(longPath.c_str(), FindStreamInfoStandard, &data, 0));
  if (!find) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_HANDLE_EOF && VolumeKeepsNamedStreams(handle))
      listing.Failure = WithCode("its named streams could not be listed", error);
    return listing;
  }
  for (;;) {
    if (!TakeListed(data, listing)) {
      listing.Streams.clear();
      return listing;
    }
    if (!::FindNextStreamW(find.get(), &data))
      break;
  }
  const DWORD error = ::GetLastError();
  if (error != ERROR_HANDLE_EOF) {
    listing.Streams.clear();
    listing.Failure = WithCode("its named streams could not be listed", error);
  }
  return listing;
}

const StreamLister &ProcessStreamLister() { return CurrentLister(); }

void SetProcessStreamLister(StreamLister lister) { CurrentLister() = std::move(lister); }

bool ReadFileIdentity(HANDLE handle, FileIdentity &identity) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info))
    return false;
  identity = FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return true;
}

StreamEraseResult EraseNamedStreams(const std::wstring &longPath, const FileIdentity &owner,
                                    const std::vector<ListedStream> &streams,
                                    const StreamOverwrite &overwrite, const EraseFileCalls &calls) {
  StreamEraseResult result;
  for (const ListedStream &listed : streams) {
    const std::string named = StreamReasonPrefix(listed.Name);
    if (!IsOpenableStreamName(listed.Name)) {
      result.Failure = named + " has a name that is not opened";
      return result;
    }
    // No sharing, as for the file: nobody reads or writes the stream meanwhile.
    FileHandle stream(::CreateFileW(StreamPathOf(longPath, listed.Name).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!stream) {
      result.OpenError = ::GetLastError();
      result.Failure = named + " " + OpenFailureReason(result.OpenError);
      return result;
    }
    FileIdentity reached;
    HandleFacts facts;
    if (!ReadFileIdentity(stream.get(), reached) || !ReadHandleFacts(stream.get(), facts)) {
      result.Failure = named + " " + WithCode("cannot be examined", ::GetLastError());
      return result;
    }
    // A path "file:name" that reached another file (a file of that name
    // where the system keeps no streams) is never written.
    if (!(reached == owner) || (facts.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      result.Failure = named + " is not a stream of this file";
      return result;
    }
    OverwritePlan plan;
    plan.Length = facts.Size;
    plan.Passes = overwrite.Passes;
    plan.ValueOf = overwrite.ValueOf;
    plan.OnWritten = overwrite.OnWritten;
    const std::string failure = WriteOverwritePasses(stream.get(), plan, calls);
    if (!failure.empty()) {
      result.Failure = named + " " + failure;
      return result;
    }
    FILE_END_OF_FILE_INFO end{};
    if (!calls.SetInfo(stream.get(), FileEndOfFileInfo, &end, sizeof end) || !calls.Flush(stream.get())) {
      result.Failure = named + " " + WithCode("could not be cut to length 0", ::GetLastError());
      return result;
    }
    result.Erased += 1;
    result.Bytes += facts.Size;
  }
  return result;
}

StreamEraseResult EraseStreamsOfHeldFile(const std::wstring &longPath, FileHandle &file,
                                         const StreamLister &lister,
                                         const std::function<void(std::uint64_t)> &onListed,
                                         const StreamOverwrite &overwrite, const EraseFileCalls &calls,
                                         const std::function<FileHandle(std::string &reason)> &reopen) {
  StreamEraseResult result;
  const StreamListing listing = lister(longPath, file.get());
  if (!listing.Failure.empty()) {
    result.Failure = listing.Failure;
    return result;
  }
  if (listing.Streams.empty())
    return result;
  std::uint64_t listedBytes = 0;
  for (const ListedStream &stream : listing.Streams)
    listedBytes += stream.Size;
  if (onListed)
    onListed(listedBytes);
  FileIdentity owner;
  if (!ReadFileIdentity(file.get(), owner)) {
    result.Failure = WithCode("cannot be examined", ::GetLastError());
    return result;
  }
  result = EraseNamedStreams(longPath, owner, listing.Streams, overwrite, calls);
  if (result.Failure.empty() || result.OpenError != ERROR_SHARING_VIOLATION)
    return result;

  // Refused while the file is held: by our own handle where the file system
  // shares per file, or by another program. Without the file's handle the
  // open tells which; a swap meanwhile is caught by the identity checks.
  file.reset();
  const std::vector<ListedStream> rest(listing.Streams.begin() + static_cast<std::ptrdiff_t>(result.Erased),
                                       listing.Streams.end());
  const StreamEraseResult retried = EraseNamedStreams(longPath, owner, rest, overwrite, calls);
  result.Erased += retried.Erased;
  result.Bytes += retried.Bytes;
  result.Failure = retried.Failure;
  result.OpenError = retried.OpenError;
  if (!result.Failure.empty())
    return result;
  file = reopen(result.Failure);
  if (!file)
    return result;
  FileIdentity again;
  if (!ReadFileIdentity(file.get(), again) || !(again == owner)) {
    file.reset();
    result.Failure = "was replaced by another file while its streams were erased";
  }
  return result;
}

std::wstring HeldStreamName(const std::wstring &longPath, const StreamLister &lister) {
  // Attributes only: this open conflicts with nobody's sharing.
  const FileHandle probe(::CreateFileW(longPath.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!probe)
    return {};
  const StreamListing listing = lister(longPath, probe.get());
  for (const ListedStream &listed : listing.Streams) {
    if (!IsOpenableStreamName(listed.Name))
      continue;
    const FileHandle stream(::CreateFileW(StreamPathOf(longPath, listed.Name).c_str(), GENERIC_READ, 0,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!stream && ::GetLastError() == ERROR_SHARING_VIOLATION)
      return listed.Name;
  }
  return {};
}

} // namespace vanix
