#pragma once

// The events a run leaves in the system's Application event log, formed
// without a Windows call: which event, of which type, with which insertion
// strings. The texts around them are the message table's (resources/
// VanixEvents.mc), so that a collector reads the same fields in every
// language; outside data such as a file name is only ever an insertion
// string, never part of a template.
//
// What a trail records is the administrator's choice (EventTrailLevel): run
// summaries carry counts only; a failed item's name is recorded only where a
// policy asks for it, since every user of the machine may read that log.
#include <cstdint>
#include <string>
#include <vector>

#include "settings/MachinePolicy.h"

namespace vanix {

// The event ids, as the message table numbers them.
enum TrailEventId : std::uint32_t {
  kEventRunComplete = 1000,       // Information: every file erased, every folder removed
  kEventRunIncomplete = 1001,     // Warning: a run with failures, or stopped
  kEventItemFailed = 1002,        // Error: one item not erased (path, reason)
  kEventItemsNotListed = 1003,    // Warning: more failed items than are recorded one by one
  kEventFreeSpaceWiped = 1004,    // Information
  kEventFreeSpaceNotWiped = 1005, // Error
  kEventPolicyIgnored = 1006,     // Warning: a policy value of the wrong type or out of range
};

enum class TrailEventType { Information, Warning, Error };

struct TrailEvent {
  std::uint32_t id = 0;
  TrailEventType type = TrailEventType::Information;
  std::vector<std::wstring> strings; // %1, %2, ... of the message
  bool operator==(const TrailEvent &) const = default;
};

// The first insertion string of every event: which program wrote it.
inline constexpr wchar_t kTrailWindowProgram[] = L"vanix.exe";
inline constexpr wchar_t kTrailConsoleProgram[] = L"vanixc.exe";

// Failed items of one run recorded one by one; the rest are counted.
inline constexpr std::size_t kMaxItemEventsPerRun = 100;

// One run of the window or of vanixc, as the trail records it.
class RunTrail {
public:
  // `program`: "vanix.exe" or "vanixc.exe", so that the two are told apart.
  RunTrail(std::wstring program, EventTrailLevel level) : program_(std::move(program)), level_(level) {}

  // A file or folder that was not erased (or not removed), and why.
  void ItemFailed(const std::wstring &path, const std::string &reason);

  struct Counts {
    long long filesErased = 0;
    long long filesFailed = 0;
    long long filesNotRun = 0; // left untouched by a stop
    long long foldersRemoved = 0;
    long long foldersKept = 0;
    std::uint64_t bytesErased = 0;
    std::uint64_t seconds = 0;
    bool stopped = false;
  };
  // The run's events: its failed items (when the level records them), then
  // the summary. Nothing at all when the trail is off.
  std::vector<TrailEvent> End(const Counts &counts) const;

private:
  std::wstring program_;
  EventTrailLevel level_;
  std::vector<TrailEvent> items_;
  long long itemsNotListed_ = 0;
};

// A free-space wipe: %1 program, %2 drive, then bytes, passes and seconds
// (wiped) or the reason (not wiped). Nothing when the trail is off.
std::vector<TrailEvent> FreeSpaceEvents(const std::wstring &program, EventTrailLevel level, bool wiped,
                                        const std::wstring &drive, const std::string &reason,
                                        std::uint64_t bytes, int passes, std::uint64_t seconds);

// A policy value that was ignored (its line from the policies' problems).
std::vector<TrailEvent> PolicyProblemEvents(const std::wstring &program, EventTrailLevel level,
                                            const std::vector<std::string> &problems);

} // namespace vanix
