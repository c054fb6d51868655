#pragma once

// The WOW64 file-system redirection of the calling thread: the program's file
// calls that must see the real System32 of 64-bit Windows turn it off.

namespace vanix {

// off = true turns the WOW64 file-system redirection off for the calling
// thread, off = false turns it on (never back to an earlier state). Does
// nothing where the system has no WOW64. Always true.
bool DisableWow64Redirection(bool off);

// Redirection off for the lifetime of the object, back on at its end.
class Wow64RedirectionOff {
public:
  Wow64RedirectionOff() { DisableWow64Redirection(true); }
  ~Wow64RedirectionOff() { DisableWow64Redirection(false); }
  Wow64RedirectionOff(const Wow64RedirectionOff &) = delete;
  Wow64RedirectionOff &operator=(const Wow64RedirectionOff &) = delete;
};

} // namespace vanix
