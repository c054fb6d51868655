#pragma once

// Ctrl+C, Ctrl+Break and the console's close ask the run to stop: the file
// being erased finishes (a file is never left half erased), nothing more is
// started. The handler only asks for the stop; the run reads it between
// files.
#include <windows.h>

#include <stop_token>

namespace vanix {

class StopSignal {
public:
  // Installs the handler for the life of the object. Ctrl+C is taken even
  // when the starting process made this one a process group of its own
  // (which turns Ctrl+C off by default).
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal &) = delete;
  StopSignal &operator=(const StopSignal &) = delete;

  static bool Requested();
  // The same, for work that reads a stop token (the free-space wipe).
  static std::stop_token Token();
  // The run has ended: a console close waiting for it may go on.
  static void RunEnded();

private:
  static BOOL WINAPI Handler(DWORD event);
};

} // namespace vanix
