// vanixc with the named streams a test made: Wine lists no stream of a file
// (FindFirstStreamW answers ERROR_HANDLE_EOF for every one), so this program
// adds the streams named in a file to what the system lists, then runs the
// console program unchanged.
//   vanixc_given_streams STREAMS-FILE VANIXC-ARGUMENTS...
// STREAMS-FILE holds one "X:\path:name" per line (UTF-8); the name follows
// the last colon.
#include <windows.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/VanixcMain.h"
#include "erase/engine/NamedStreams.h"
#include "shell/Handles.h"
#include "shell/WidePath.h"

namespace {

using Given = std::vector<std::pair<std::wstring, std::wstring>>; // long path, stream name

bool SamePath(const std::wstring &a, const std::wstring &b) {
  return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

std::uint64_t StreamSize(const std::wstring &streamPath) {
  const vanix::FileHandle stream(::CreateFileW(
      streamPath.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  LARGE_INTEGER size{};
  return stream && ::GetFileSizeEx(stream.get(), &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
  if (argc < 2)
    return 2;
  std::ifstream in(vanix::ExtendedLengthPath(argv[1]).c_str());
  if (!in)
    return 2;
  Given given;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    const std::wstring entry = vanix::Utf8ToWide(line);
    const std::size_t colon = entry.rfind(L':');
    if (colon == std::wstring::npos || colon < 3)
      continue;
    given.emplace_back(vanix::ExtendedLengthPath(entry.substr(0, colon)), entry.substr(colon + 1));
  }
  vanix::SetProcessStreamLister([given](const std::wstring &longPath, HANDLE handle) {
    vanix::StreamListing listing = vanix::ListStreamsOfSystem(longPath, handle);
    if (!listing.Failure.empty())
      return listing;
    for (const auto &[path, name] : given)
      if (SamePath(path, longPath))
        listing.Streams.push_back({name, StreamSize(path + L":" + name)});
    return listing;
  });
  return vanix::RunVanixc(std::vector<std::wstring>(argv + 2, argv + argc), "test");
}
