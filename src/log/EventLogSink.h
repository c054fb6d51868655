#pragma once

// Writes the trail's events to the system's Application event log under the
// source "Vanix" (registered by the installers, with vanix.exe as its
// message file). The insertion strings go to the log as they are: the
// message table's template is filled by whoever reads the event, and a "%1"
// inside a file name stays text.
#include <windows.h>

#include <vector>

#include "log/EventTrail.h"

namespace vanix {

inline constexpr wchar_t kEventSourceName[] = L"Vanix";

class EventLogSink {
public:
  EventLogSink();
  ~EventLogSink();
  EventLogSink(const EventLogSink &) = delete;
  EventLogSink &operator=(const EventLogSink &) = delete;

  // False when the log could not be opened or refused the event; the run is
  // not affected by it (the caller logs nothing more than it would).
  bool Report(const TrailEvent &event);
  // How many of the events were written.
  std::size_t Report(const std::vector<TrailEvent> &events);
  bool Open() const { return source_ != nullptr; }

private:
  HANDLE source_ = nullptr;
  std::vector<BYTE> userSid_; // the user the events are recorded for
};

// Windows' event type for the trail's.
WORD EventLogType(TrailEventType type);

} // namespace vanix
