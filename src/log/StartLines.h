#pragma once

// The lines every start of a program writes first into its activity log, in
// their order: what runs, on what, how, and under which policies. The
// programs gather the facts (each knows a different set); the words and the
// order are here, once, free of platform calls.
#include <optional>
#include <string>
#include <vector>

#include "log/LogFormat.h"

namespace vanix {

// One line to write: its message and its level.
struct LogEntry {
  std::wstring text;
  LogLevel level = LogLevel::Info;
  bool operator==(const LogEntry &) const = default;
};

// What a program knows of itself when it starts. A fact left empty is a line
// that program does not write (the console has no caption, for one).
struct StartFacts {
  std::wstring executable;
  std::optional<std::wstring> caption;
  std::wstring windowsVersion;
  std::optional<bool> windows64;
  // Why the kernel could not say whether it is 64-bit: an error line before
  // the "No" that windows64 then holds.
  std::optional<std::wstring> windows64Unknown;
  std::optional<bool> administrator;
  bool portable = false;
  std::optional<std::wstring> firstArgument;
  std::optional<std::wstring> openSsl;
  // What failed before the log existed.
  std::vector<std::wstring> earlyProblems;
  // The organisation's policies in force, and what was wrong with any of them.
  std::vector<std::wstring> policyLines;
  std::vector<std::wstring> policyProblems;
};

// "Starting", the executable, the caption, the system, the mode, the first
// argument, the TLS library; then the early problems and the policies.
std::vector<LogEntry> StartLines(const StartFacts &facts);

} // namespace vanix
