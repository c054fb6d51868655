#include "log/EventTrail.h"

#include "shell/WidePath.h"

namespace vanix {
namespace {

std::wstring Number(std::uint64_t value) { return std::to_wstring(value); }
std::wstring Number(long long value) { return std::to_wstring(value); }

} // namespace

void RunTrail::ItemFailed(const std::wstring &path, const std::string &reason) {
  if (level_ != EventTrailLevel::FailedItems)
    return;
  if (items_.size() >= kMaxItemEventsPerRun) {
    ++itemsNotListed_;
    return;
  }
  items_.push_back(TrailEvent{kEventItemFailed, TrailEventType::Error, {program_, path, Utf8ToWide(reason)}});
}

std::vector<TrailEvent> RunTrail::End(const Counts &counts) const {
  if (level_ == EventTrailLevel::Off)
    return {};
  std::vector<TrailEvent> events = items_;
  if (itemsNotListed_ > 0)
    events.push_back(
        TrailEvent{kEventItemsNotListed,
                   TrailEventType::Warning,
                   {program_, Number(itemsNotListed_), Number(static_cast<long long>(items_.size()))}});
  const bool complete = !counts.stopped && counts.filesFailed == 0 && counts.foldersKept == 0;
  events.push_back(TrailEvent{complete ? kEventRunComplete : kEventRunIncomplete,
                              complete ? TrailEventType::Information : TrailEventType::Warning,
                              {program_, Number(counts.filesErased), Number(counts.filesFailed),
                               Number(counts.filesNotRun), Number(counts.foldersRemoved),
                               Number(counts.foldersKept), Number(counts.bytesErased), Number(counts.seconds),
                               counts.stopped ? L"stopped by the user" : L"ran to its end"}});
  return events;
}

std::vector<TrailEvent> FreeSpaceEvents(const std::wstring &program, EventTrailLevel level, bool wiped,
                                        const std::wstring &drive, const std::string &reason,
                                        std::uint64_t bytes, int passes, std::uint64_t seconds) {
  if (level == EventTrailLevel::Off)
    return {};
  if (wiped)
    return {
        TrailEvent{kEventFreeSpaceWiped,
                   TrailEventType::Information,
                   {program, drive, Number(bytes), Number(static_cast<long long>(passes)), Number(seconds)}}};
  return {TrailEvent{kEventFreeSpaceNotWiped, TrailEventType::Error, {program, drive, Utf8ToWide(reason)}}};
}

std::vector<TrailEvent> PolicyProblemEvents(const std::wstring &program, EventTrailLevel level,
                                            const std::vector<std::string> &problems) {
  std::vector<TrailEvent> events;
  if (level == EventTrailLevel::Off)
    return events;
  for (const std::string &problem : problems)
    events.push_back(
        TrailEvent{kEventPolicyIgnored, TrailEventType::Warning, {program, Utf8ToWide(problem)}});
  return events;
}

} // namespace vanix
