#pragma once

// The names of a file's named data streams, without a Windows call. A stream
// name comes from outside (anybody who may write the file may name its
// streams), and the engine opens "file:name" for writing: a name that could
// make that path reach anything but a data stream of this very file is never
// opened.
#include <string>
#include <string_view>

namespace vanix {

enum class ListedStreamKind {
  Named,   // a named data stream: erase it
  Unnamed, // "::$DATA", the file's own data: erased by the file's passes
  Refused, // not a name the engine opens (another type, a separator, empty)
};

// A listing's entry (":name:$DATA", as the system lists streams) and the
// bare name in it for Named.
ListedStreamKind ClassifyListedStream(std::wstring_view listed, std::wstring &name);

// True for a bare stream name that may follow "file:" in a path: not empty,
// no path separator, no further colon (a type or another stream), no
// character below 32 (NUL ends the path early).
bool IsOpenableStreamName(std::wstring_view name);

// The path of a named stream of the file at `filePath` ("\\?\" form kept).
std::wstring StreamPathOf(const std::wstring &filePath, std::wstring_view name);

// How a reason names a stream: stream "Zone.Identifier".
std::string StreamReasonPrefix(std::wstring_view name);

} // namespace vanix
