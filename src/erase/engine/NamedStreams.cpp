#include "erase/engine/NamedStreams.h"

#include "erase/engine/ByHandle.h"
#include "erase/engine/EraseNames.h"
#include "erase/engine/OverwritePasses.h"
#include "erase/engine/StreamNames.h"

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
  if (const std::optional<std::uint8_t> fixed = FixedPassByte(pass, passes))
    return *fixed;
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

namespace {

struct OpenedStream {
  FileHandle Handle;
  std::uint64_t Size = 0;
};

// One listed stream, opened for its erase: exclusively (nobody reads or
// writes it meanwhile), not following a link, and only when it is a data
// stream of the file `owner` names. An empty handle with the failure (and the
// system's code for a refused open) otherwise.
OpenedStream OpenStream(const std::wstring &longPath, const FileIdentity &owner, const ListedStream &listed,
                        std::string &failure, DWORD &openError) {
  OpenedStream opened;
  const std::string named = StreamReasonPrefix(listed.Name);
  if (!IsOpenableStreamName(listed.Name)) {
    failure = named + " has a name that is not opened";
    return opened;
  }
  FileHandle stream(::CreateFileW(StreamPathOf(longPath, listed.Name).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!stream) {
    openError = ::GetLastError();
    failure = named + " " + OpenFailureReason(openError);
    return opened;
  }
  FileIdentity reached;
  HandleFacts facts;
  if (!ReadFileIdentity(stream.get(), reached) || !ReadHandleFacts(stream.get(), facts)) {
    failure = named + " " + WithCode("cannot be examined", ::GetLastError());
    return opened;
  }
  // A path "file:name" that reached another file (a file of that name where
  // the drive keeps no streams) is never written.
  if (!(reached == owner) || (facts.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    failure = named + " is not a stream of this file";
    return opened;
  }
  opened.Handle = std::move(stream);
  opened.Size = facts.Size;
  return opened;
}

// Every pass over the stream's whole length, forced to the device, then the
// cut to 0. Empty, or what failed.
std::string OverwriteStream(const OpenedStream &stream, const std::wstring &name,
                            const StreamOverwrite &overwrite, const EraseFileCalls &calls) {
  OverwritePlan plan;
  plan.Length = stream.Size;
  plan.Passes = overwrite.Passes;
  plan.ValueOf = overwrite.ValueOf;
  plan.OnWritten = overwrite.OnWritten;
  const std::string failure = WriteOverwritePasses(stream.Handle.get(), plan, calls);
  if (!failure.empty())
    return StreamReasonPrefix(name) + " " + failure;
  FILE_END_OF_FILE_INFO end{};
  if (!calls.SetInfo(stream.Handle.get(), FileEndOfFileInfo, &end, sizeof end) ||
      !calls.Flush(stream.Handle.get()))
    return StreamReasonPrefix(name) + " " + WithCode("could not be cut to length 0", ::GetLastError());
  return {};
}

} // namespace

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
  // Overwrites the streams in listing order, each as `openNext` hands it.
  auto overwriteEach = [&](const std::function<OpenedStream(std::size_t)> &openNext) {
    for (std::size_t index = 0; index < listing.Streams.size(); ++index) {
      const OpenedStream stream = openNext(index);
      if (!stream.Handle)
        return false;
      result.Failure = OverwriteStream(stream, listing.Streams[index].Name, overwrite, calls);
      if (!result.Failure.empty())
        return false;
      result.Erased += 1;
      result.Bytes += stream.Size;
    }
    return true;
  };
  auto open = [&](std::size_t index) {
    return OpenStream(longPath, owner, listing.Streams[index], result.Failure, result.OpenError);
  };

  // Every stream opened before any is written, while the file stays held: a
  // stream that another program holds leaves them all whole.
  std::vector<OpenedStream> opened;
  for (std::size_t index = 0; index < listing.Streams.size(); ++index) {
    opened.push_back(open(index));
    if (!opened.back().Handle)
      break;
  }
  if (result.Failure.empty()) {
    overwriteEach([&](std::size_t index) { return std::move(opened[index]); });
    return result;
  }
  opened.clear();
  if (result.OpenError != ERROR_SHARING_VIOLATION)
    return result;

  // Refused while the file is held: by our own handle where the file system
  // shares per file, or by another program. Without the file's handle each
  // stream is tried once before any is written (one at a time: where sharing
  // is per file, two streams cannot be open together), then erased; a swap of
  // the file meanwhile is caught by the identity checks.
  file.reset();
  result.Failure.clear();
  result.OpenError = ERROR_SUCCESS;
  for (std::size_t index = 0; index < listing.Streams.size(); ++index)
    if (!open(index).Handle)
      return result;
  if (!overwriteEach(open))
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
