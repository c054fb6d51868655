#pragma once

// vanixc's use of the activity log session: the window's file and lines, its
// LogMode setting (a portable copy reads it from settings.ini, never through
// the registry), and at the end the session's close, as the window's close
// does it; a portable copy (no installed one) removes its data folder too and
// never writes the registry.
//
// A running window owns that file: while one runs, the console keeps its
// lines to itself and does not touch the file.
#include <string>
#include <string_view>

#include "erase/run/EraseRun.h"
#include "log/ActivityLogSession.h"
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

  void Write(std::wstring_view message, LogLevel level) { session_.Write(message, level); }
  void Write(const RunLine &line);
  // False while a window runs: the file is not ours then.
  bool WritesFile() const { return session_.WritesFile(); }
  // A portable copy (no installed Vanix): it never writes the registry.
  bool Portable() const { return portable_; }

private:
  CliActivityLog(const std::wstring &exePath, bool portable, const Policies &policies);

  bool portable_;
  ActivityLogSession session_;
};

// True when a Vanix window runs in this session.
bool VanixWindowRuns();

} // namespace vanix
