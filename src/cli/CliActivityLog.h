#pragma once

// The window's activity log, written by the console program: the same file
// (%APPDATA%\Trelvik\Vanix\Vanix.log), the same lines, the same LogMode
// setting, and at the end what the window does when it closes: the file is
// erased with the engine and left empty; a portable copy (no installed one)
// removes its data folder too and never writes the registry.
//
// A running window owns that file: while one runs, the console keeps its
// lines to itself and does not touch the file.
#include <memory>
#include <string>
#include <string_view>

#include "erase/run/EraseRun.h"
#include "log/U_Log.h"
#include "settings/MachinePolicy.h"

namespace vanix {

class CliActivityLog {
public:
  // The policies fix the mode and may turn the file off (the lines then
  // stay in memory).
  explicit CliActivityLog(const Policies &policies);
  // Erases and empties the file as the window's close does.
  ~CliActivityLog();
  CliActivityLog(const CliActivityLog &) = delete;
  CliActivityLog &operator=(const CliActivityLog &) = delete;

  void Write(std::wstring_view message, LogLevel level);
  void Write(const RunLine &line);
  // False while a window runs: the file is not ours then.
  bool WritesFile() const { return !fileName_.empty(); }
  // A portable copy (no installed Vanix): it never writes the registry.
  bool Portable() const { return portable_; }

private:
  bool portable_ = false;
  std::wstring exePath_;
  std::wstring fileName_;
  std::unique_ptr<TVexLog> log_;
};

// True when a Vanix window runs in this session.
bool VanixWindowRuns();

} // namespace vanix
