/*
 * Writes trail events to the Windows event log through one source handle, registered at
 * construction and released at destruction. The SID of the process's user is read once at the same
 * time and goes with each event. Without a source every report returns false; without a SID the
 * events are still written, just with no user.
 */
#include "log/EventLogSink.h"

#include "VanixEvents.h"
#include "shell/Handles.h"

namespace vanix {

// The message table and the trail number the events alike.
static_assert(VANIX_EVENT_RUN_COMPLETE == kEventRunComplete);
static_assert(VANIX_EVENT_RUN_INCOMPLETE == kEventRunIncomplete);
static_assert(VANIX_EVENT_ITEM_FAILED == kEventItemFailed);
static_assert(VANIX_EVENT_ITEMS_NOT_LISTED == kEventItemsNotListed);
static_assert(VANIX_EVENT_FREE_SPACE_WIPED == kEventFreeSpaceWiped);
static_assert(VANIX_EVENT_FREE_SPACE_NOT_WIPED == kEventFreeSpaceNotWiped);
static_assert(VANIX_EVENT_POLICY_IGNORED == kEventPolicyIgnored);

namespace {

// The SID of the process's user, so that a collector sees who ran it.
std::vector<BYTE> ProcessUserSid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
    return {};
  const KernelHandle owner(token);
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  // The call before this one has no buffer and serves only to learn the size needed; the second
  // call fills the buffer.
  std::vector<BYTE> buffer(size);
  if (size == 0 || !::GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
    return {};
  const PSID sid = reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid;
  // The SID lies inside the token buffer, which is gone on return, so its bytes are copied out.
  std::vector<BYTE> copy(::GetLengthSid(sid));
  if (!::CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid))
    return {};
  return copy;
}

} // namespace

WORD EventLogType(TrailEventType type) {
  switch (type) {
  case TrailEventType::Warning:
    return EVENTLOG_WARNING_TYPE;
  case TrailEventType::Error:
    return EVENTLOG_ERROR_TYPE;
  // Shares the return below with a value outside the enumeration, so the function has a result for
  // each input.
  case TrailEventType::Information:
    break;
  }
  return EVENTLOG_INFORMATION_TYPE;
}

EventLogSink::EventLogSink()
    : source_(::RegisterEventSourceW(nullptr, kEventSourceName)), userSid_(ProcessUserSid()) {}

EventLogSink::~EventLogSink() {
  if (source_)
    ::DeregisterEventSource(source_);
}

bool EventLogSink::Report(const TrailEvent &event) {
  if (!source_)
    return false;
  // These pointers borrow from the event's own strings, which must stay unchanged until
  // ReportEventW returns.
  std::vector<LPCWSTR> strings;
  for (const std::wstring &text : event.strings)
    strings.push_back(text.c_str());
  return ::ReportEventW(source_, EventLogType(event.type), 0, event.id,
                        userSid_.empty() ? nullptr : userSid_.data(), static_cast<WORD>(strings.size()), 0,
                        strings.empty() ? nullptr : strings.data(), nullptr) != FALSE;
}

// A failed event does not stop the later ones. A result below events.size() tells that some were
// not written, but not which.
std::size_t EventLogSink::Report(const std::vector<TrailEvent> &events) {
  std::size_t written = 0;
  for (const TrailEvent &event : events)
    written += Report(event) ? 1 : 0;
  return written;
}

} // namespace vanix
