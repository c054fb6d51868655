#pragma once

// Steps on an open file or folder handle that the wipe engine and the removal
// of emptied folders share: whether the handle reached the listed path, the
// move to another name, and whether a name is gone.
#include <windows.h>

#include <cstdint>
#include <string>

#include "erase/engine/EraseFileCalls.h"

namespace vanix {

// What an erase needs to know of an open handle. Read through the handle's
// basic and standard information: GetFileInformationByHandle also asks the
// volume for its serial number, which takes milliseconds under Wine.
struct HandleFacts {
  DWORD Attributes = 0;
  std::uint64_t Size = 0;
  DWORD Links = 0;
};
bool ReadHandleFacts(HANDLE handle, HandleFacts &facts);

// True when the open handle is not what the listed path names in every part:
// a link or junction anywhere on the way (some systems show a link only this
// way, not as a reparse point), a drive made from a folder, a short 8.3 name,
// or a handle the system cannot name back. Refusing then is the safe side.
// `longPath` is the "\\?\" form of the listed path, `facts` the handle's own.
bool ReachedAnotherPath(HANDLE handle, const std::wstring &longPath, const HandleFacts &facts);

// Moves the open file or folder to another full name ("\\?\" form) in the same
// volume, never over an existing one.
bool RenameByHandle(const EraseFileCalls &calls, HANDLE handle, const std::wstring &newLongPath);

// True when nothing answers to the name any more ("\\?\" form). Under Wine
// the lookup of a missing name reads the whole folder (letter case aside), in
// any form of the call: this check costs one read of the folder.
bool NameGone(const std::wstring &longPath);

// "what (error N)": a step that failed, with the system's code.
std::string WithCode(const char *what, DWORD error);
// Why an open of a file or folder failed, in the words the log uses
// ("not found", "in use by another program", "access denied").
std::string OpenFailureReason(DWORD error);

// ASCII text (a random name) as wide text.
std::wstring WidenAscii(const std::string &ascii);

} // namespace vanix
