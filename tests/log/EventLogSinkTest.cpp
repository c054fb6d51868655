// The event trail on the real platform: the sink's calls under Wine, and the
// message table that vanix.exe and vanixc.exe carry, filled as an event
// viewer fills it, so that a name with %-sequences shows as it is.
#include "log/EventLogSink.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "shell/Handles.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

// Wine shows the Unix root as drive Z:, so "/build/vanix.exe" becomes "Z:\build\vanix.exe". The
// path given must be absolute: without the leading slash the result would depend on the current
// folder of that drive.
std::wstring WindowsPath(const char *unixPath) {
  std::wstring path = Utf8ToWide(unixPath);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return L"Z:" + path;
}

// The message of `id` in the module's table, filled with `strings` as an
// event viewer does (the insertion strings as arguments, never as templates).
std::optional<std::wstring> FormatFromModule(HMODULE module, std::uint32_t id,
                                             const std::vector<std::wstring> &strings) {
  // Holds bare pointers into `strings`, which therefore has to stay alive and unchanged until the
  // message is formatted. FormatMessageW is not told how many there are, so a message must not
  // refer to a number beyond the last string.
  std::vector<DWORD_PTR> arguments;
  for (const std::wstring &text : strings)
    arguments.push_back(reinterpret_cast<DWORD_PTR>(text.c_str()));
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function allocates the text itself and stores its
  // address here. That is why the address of this pointer is passed, cast to the type of a text
  // buffer, with 0 as the minimum size.
  wchar_t *buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER, module,
      id, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<wchar_t *>(&buffer), 0,
      reinterpret_cast<va_list *>(arguments.data()));
  // An id that the table lacks gives length 0. No buffer has been handed over then, so there is
  // nothing to free.
  if (length == 0 || buffer == nullptr)
    return std::nullopt;
  // Copied before LocalFree, as the text belongs to the system's buffer until then.
  std::wstring text(buffer, length);
  ::LocalFree(buffer);
  // Only line breaks at the end are dropped. One inside the message stays, such as the one before
  // "Reason:" in the failed-item text.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
    text.pop_back();
  return text;
}

TEST(EventLogSink, EveryEventOfTheTrailIsAcceptedUnderTheSource) {
  EventLogSink sink;
  ASSERT_TRUE(sink.Open()) << "RegisterEventSourceW failed: " << ::GetLastError();
  // The most detailed level, so that the trail holds an event for the failed item as well as the
  // run's summary.
  RunTrail trail(L"vanix.exe", EventTrailLevel::FailedItems);
  trail.ItemFailed(L"C:\\data\\100% %1 %%2 %n.txt", "in use by another program");
  RunTrail::Counts counts;
  counts.filesFailed = 1;
  std::vector<TrailEvent> events = trail.End(counts);
  for (const TrailEvent &event :
       FreeSpaceEvents(L"vanix.exe", EventTrailLevel::Summaries, true, L"D:", "", 1024, 3, 2))
    events.push_back(event);
  for (const TrailEvent &event :
       PolicyProblemEvents(L"vanix.exe", EventTrailLevel::Summaries, {"Policy value ignored : X : bad"}))
    events.push_back(event);
  // Sent one at a time first, so that a refusal names its event id and error code. The list
  // overload then sends the same events again and must count every one as accepted.
  for (const TrailEvent &event : events)
    EXPECT_TRUE(sink.Report(event)) << event.id << ": ReportEventW failed: " << ::GetLastError();
  EXPECT_EQ(sink.Report(events), events.size());
  EXPECT_EQ(EventLogType(TrailEventType::Information), EVENTLOG_INFORMATION_TYPE);
  EXPECT_EQ(EventLogType(TrailEventType::Warning), EVENTLOG_WARNING_TYPE);
  EXPECT_EQ(EventLogType(TrailEventType::Error), EVENTLOG_ERROR_TYPE);
}

// `strings` are in the order of the message's insertion numbers, so the first fills %1. `text` is
// the whole expected message without its final line break.
struct MessageCase {
  std::uint32_t id;
  std::vector<std::wstring> strings;
  std::wstring text;
};

// Both programs carry the table: the installers name vanix.exe as the
// source's message file, and a copy without an installer still reads.
TEST(EventLogSink, BothProgramsCarryTheMessageTable) {
  // Contains sequences that FormatMessageW would act on in a template. As an inserted string it
  // must come out character for character.
  const std::wstring tricky = L"C:\\data\\100% %1 %%2 %n %s.txt";
  // Strings are placed by number, not in the order they are given: in the run messages the ninth,
  // such as "ran to its end", is printed right after the program's name, ahead of the counts.
  const MessageCase cases[] = {
      {kEventRunComplete,
       {L"vanix.exe", L"3", L"0", L"0", L"1", L"0", L"4096", L"2", L"ran to its end"},
       L"Erase run of vanix.exe ran to its end: 3 files erased, 0 failed, 0 left untouched; 1 folders "
       L"removed, 0 "
       L"kept; 4096 bytes in 2 s."},
      {kEventRunIncomplete,
       {L"vanixc.exe", L"1", L"2", L"7", L"0", L"1", L"10", L"5", L"stopped by the user"},
       L"Erase run of vanixc.exe stopped by the user, not everything was erased: 1 files erased, 2 failed, 7 "
       L"left "
       L"untouched; 0 folders removed, 1 kept; 10 bytes in 5 s."},
      {kEventItemFailed,
       {L"vanix.exe", tricky, L"access denied"},
       L"Not erased by vanix.exe: " + tricky + L"\r\nReason: access denied"},
      {kEventItemsNotListed,
       {L"vanix.exe", L"25", L"100"},
       L"vanix.exe: 25 more items of this run failed than the 100 recorded one by one; the run's summary "
       L"counts "
       L"them all."},
      {kEventFreeSpaceWiped,
       {L"vanix.exe", L"D:", L"1024", L"3", L"9"},
       L"Free space of D: wiped by vanix.exe: 1024 bytes in 3 passes, 9 s."},
      {kEventFreeSpaceNotWiped,
       {L"vanixc.exe", L"E:", L"the drive is not ready %1"},
       L"Free space of E: not wiped by vanixc.exe: the drive is not ready %1"},
      {kEventPolicyIgnored,
       {L"vanix.exe", L"Policy value ignored : X : bad"},
       L"vanix.exe: Policy value ignored : X : bad (the user's own setting applies)"},
  };
  for (const char *program : {VANIX_EXE, VANIXC_EXE}) {
    // Loaded as data only: the table can be read, but no code of the program runs. The handle has
    // to stay open while messages are looked up in it.
    const ModuleHandle module(
        ::LoadLibraryExW(WindowsPath(program).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(module.valid()) << program;
    for (const MessageCase &c : cases) {
      const std::optional<std::wstring> text = FormatFromModule(module.get(), c.id, c.strings);
      // Has to stop the test, because the next line dereferences the optional.
      ASSERT_TRUE(text.has_value()) << program << ": no message " << c.id;
      EXPECT_EQ(*text, c.text) << program << ": " << c.id;
    }
    // The empty string list does no harm here, as the lookup fails before any insertion is made.
    EXPECT_FALSE(FormatFromModule(module.get(), 999, {}).has_value()) << "no message outside the trail's ids";
  }
}

} // namespace
} // namespace vanix
