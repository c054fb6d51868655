#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vanix {

// A program that has a file open, as the system names it.
struct HoldingProgram {
  std::wstring Name; // what the user sees: a window title's program name or a service's display name
  std::uint32_t ProcessId = 0;
  bool IsService = false;
};

// The reason of a row whose file another program holds, in the log's words:
//   "in use by Notepad (1234)"
//   "in use by Notepad (1234) and the service Print Spooler (812)"
//   "in use by A (1), B (2), C (3) and 2 other programs"
// With no holder known it is the plain "in use by another program". The names
// come from other processes: control characters become '?' and a long name is
// cut, so that a name cannot forge a log line or flood a row.
std::string InUseReason(const std::vector<HoldingProgram> &holders);
// Whether a reason is one of those: another program held the file.
bool IsInUseReason(std::string_view reason);
// Whether it also names who.
bool NamesHolders(std::string_view reason);

// Runs `query` on a thread of its own and waits at most `bound` for its
// answer; nothing when it takes longer (the thread then ends on its own), when
// it throws, or when no thread can be had.
std::optional<std::vector<HoldingProgram>>
AnswerWithin(std::function<std::optional<std::vector<HoldingProgram>>()> query,
             std::chrono::milliseconds bound);

} // namespace vanix
