// The events a run leaves in the system's event log, for each trail level: a
// table of runs and the events (id, type, insertion strings) they must give.
#include "log/EventTrail.h"

#include <gtest/gtest.h>

namespace vanix {

// Events print by id, type and number of strings.
void PrintTo(const TrailEvent &event, std::ostream *out) {
  *out << "{" << event.id << ", type " << static_cast<int>(event.type) << ", " << event.strings.size()
       << " strings}";
}

namespace {

using Type = TrailEventType;
using Level = EventTrailLevel;

// The path is wide and the reason is UTF-8, as ItemFailed takes them. The trail converts the
// reason, which the case with an accented name checks.
struct Failure {
  std::wstring path;
  std::string reason;
};

// `failures` are reported one by one before the run ends with `counts`. `expected` is compared as
// a whole, so the order of the events matters too: failed items first, the summary last.
struct Case {
  const char *what;
  Level level;
  std::vector<Failure> failures;
  RunTrail::Counts counts;
  std::vector<TrailEvent> expected;
};

TEST(EventTrail, ARunGivesItsSummaryAndWhereAskedItsFailedItems) {
  // A name that looks like the message table's own sequences stays text.
  const std::wstring tricky = L"C:\\data\\100% %1 %%2 %n %s %.txt";
  // The summary's strings follow the order of the counts. {3, 0, 0, 1, 0, 4096, 2, false} gives
  // "3", "0", "0", "1", "0", "4096", "2" after the program's name, and the final flag picks "ran
  // to its end" or "stopped by the user". A failed file, a kept folder or a stop each turns the
  // event into the incomplete one, a warning.
  const Case cases[] = {
      {"a complete run",
       Level::Summaries,
       {},
       {3, 0, 0, 1, 0, 4096, 2, false},
       {{kEventRunComplete,
         Type::Information,
         {L"vanix.exe", L"3", L"0", L"0", L"1", L"0", L"4096", L"2", L"ran to its end"}}}},
      {"failures, names not recorded",
       Level::Summaries,
       {{L"C:\\a.txt", "in use by another program"}},
       {2, 1, 0, 0, 0, 10, 0, false},
       {{kEventRunIncomplete,
         Type::Warning,
         {L"vanix.exe", L"2", L"1", L"0", L"0", L"0", L"10", L"0", L"ran to its end"}}}},
      {"failures with their names",
       Level::FailedItems,
       {{L"C:\\a.txt", "in use by another program"}, {tricky, "access denied"}},
       {0, 2, 0, 0, 1, 0, 1, false},
       {{kEventItemFailed, Type::Error, {L"vanix.exe", L"C:\\a.txt", L"in use by another program"}},
        {kEventItemFailed, Type::Error, {L"vanix.exe", tricky, L"access denied"}},
        {kEventRunIncomplete,
         Type::Warning,
         {L"vanix.exe", L"0", L"2", L"0", L"0", L"1", L"0", L"1", L"ran to its end"}}}},
      {"a kept folder alone makes the run incomplete",
       Level::Summaries,
       {},
       {1, 0, 0, 0, 1, 5, 0, false},
       {{kEventRunIncomplete,
         Type::Warning,
         {L"vanix.exe", L"1", L"0", L"0", L"0", L"1", L"5", L"0", L"ran to its end"}}}},
      {"a stopped run",
       Level::FailedItems,
       {},
       {1, 0, 7, 0, 0, 5, 3, true},
       {{kEventRunIncomplete,
         Type::Warning,
         {L"vanix.exe", L"1", L"0", L"7", L"0", L"0", L"5", L"3", L"stopped by the user"}}}},
      {"the trail off", Level::Off, {{L"C:\\a.txt", "access denied"}}, {0, 1, 0, 0, 0, 0, 0, false}, {}},
      {"a reason in UTF-8",
       Level::FailedItems,
       {{L"C:\\\u00e9t\u00e9.txt", "could not overwrite \xc3\xa9t\xc3\xa9"}},
       {0, 1, 0, 0, 0, 0, 0, false},
       {{kEventItemFailed,
         Type::Error,
         {L"vanix.exe", L"C:\\\u00e9t\u00e9.txt", L"could not overwrite \u00e9t\u00e9"}},
        {kEventRunIncomplete,
         Type::Warning,
         {L"vanix.exe", L"0", L"1", L"0", L"0", L"0", L"0", L"0", L"ran to its end"}}}},
  };
  for (const Case &c : cases) {
    RunTrail trail(L"vanix.exe", c.level);
    // Called at every level, including those that record no items: it is the trail that decides
    // what to keep. The failed number in the summary comes from `counts`, so it is right even when
    // no item was recorded.
    for (const Failure &failure : c.failures)
      trail.ItemFailed(failure.path, failure.reason);
    // A mismatch prints just the id, type and number of strings of each event, so the case's name
    // is needed to find the row.
    EXPECT_EQ(trail.End(c.counts), c.expected) << c.what;
  }
}

TEST(EventTrail, AFloodOfFailuresIsCountedNotListed) {
  RunTrail trail(L"vanixc.exe", Level::FailedItems);
  // The limit is 100, so this makes 125 failures, 25 more than are recorded one by one.
  const int failures = static_cast<int>(kMaxItemEventsPerRun) + 25;
  for (int at = 0; at < failures; ++at)
    trail.ItemFailed(L"C:\\f" + std::to_wstring(at), "access denied");
  RunTrail::Counts counts;
  counts.filesFailed = failures;
  const std::vector<TrailEvent> events = trail.End(counts);
  // 100 item events, one for the items not listed and the summary: 102 in all. A wrong size must
  // stop the test, since the lines below index into the list.
  ASSERT_EQ(events.size(), kMaxItemEventsPerRun + 2);
  // The names count from 0, so the hundredth is f99. It is the first 100 failures that are kept,
  // not the latest.
  EXPECT_EQ(events[kMaxItemEventsPerRun - 1].strings[1], L"C:\\f99");
  EXPECT_EQ(events[kMaxItemEventsPerRun],
            (TrailEvent{kEventItemsNotListed, Type::Warning, {L"vanixc.exe", L"25", L"100"}}));
  EXPECT_EQ(events.back().id, kEventRunIncomplete);
  // The third string is the number of failed files. It must be the full 125, not the 100 that were
  // listed.
  EXPECT_EQ(events.back().strings[2], std::to_wstring(failures));
}

TEST(EventTrail, FreeSpaceAndPolicyEvents) {
  // The empty text is the reason, which a successful wipe does not have. The event carries the
  // drive, bytes, passes and seconds instead.
  EXPECT_EQ(FreeSpaceEvents(L"vanix.exe", Level::Summaries, true, L"D:", "", 1024, 3, 9),
            (std::vector<TrailEvent>{
                {kEventFreeSpaceWiped, Type::Information, {L"vanix.exe", L"D:", L"1024", L"3", L"9"}}}));
  // A failed wipe is an error and carries only the drive and the reason: the byte, pass and second
  // counts passed in do not appear.
  EXPECT_EQ(
      FreeSpaceEvents(L"vanixc.exe", Level::FailedItems, false, L"E:", "the drive is not ready", 0, 3, 0),
      (std::vector<TrailEvent>{
          {kEventFreeSpaceNotWiped, Type::Error, {L"vanixc.exe", L"E:", L"the drive is not ready"}}}));
  // Off silences even a successful wipe, and likewise the policy problems below.
  EXPECT_TRUE(FreeSpaceEvents(L"vanix.exe", Level::Off, true, L"D:", "", 1, 1, 1).empty());

  const std::vector<std::string> problems = {"Policy value ignored : X : 2 is not 1 or 3"};
  // The problem's text goes in whole as the second string, after the program's name, and is not
  // split at its colons.
  EXPECT_EQ(PolicyProblemEvents(L"vanix.exe", Level::Summaries, problems),
            (std::vector<TrailEvent>{{kEventPolicyIgnored,
                                      Type::Warning,
                                      {L"vanix.exe", L"Policy value ignored : X : 2 is not 1 or 3"}}}));
  EXPECT_TRUE(PolicyProblemEvents(L"vanix.exe", Level::Off, problems).empty());
}

} // namespace
} // namespace vanix
