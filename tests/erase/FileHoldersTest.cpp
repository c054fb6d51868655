/*
 * Checks the words that tell a user who holds a file, and the time bound on the query that finds
 * the holders. The first two tests are pure text: they hand lists of HoldingProgram to InUseReason
 * and look at the UTF-8 string that comes back. The last test sends queries through AnswerWithin
 * and holds one of them back with a promise, so the slow case does not depend on the speed of the
 * machine.
 */
#include "erase/engine/FileHolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vanix {
namespace {

// App and Service differ only in the last flag, which puts "the service" before the name.
HoldingProgram App(const wchar_t *name, std::uint32_t id) { return {name, id, false}; }
HoldingProgram Service(const wchar_t *name, std::uint32_t id) { return {name, id, true}; }

TEST(FileHolders, TheReasonNamesWhoHoldsTheFile) {
  const std::wstring longName(100, L'x');
  const struct {
    const char *what;
    std::vector<HoldingProgram> holders;
    std::string reason;
  } cases[] = {
      {"nobody known", {}, "in use by another program"},
      {"one program", {App(L"Notepad", 1234)}, "in use by Notepad (1234)"},
      {"a service", {Service(L"Print Spooler", 812)}, "in use by the service Print Spooler (812)"},
      {"two",
       {App(L"Notepad", 1234), Service(L"Print Spooler", 812)},
       "in use by Notepad (1234) and the service Print Spooler (812)"},
      {"three", {App(L"A", 1), App(L"B", 2), App(L"C", 3)}, "in use by A (1), B (2) and C (3)"},
      {"four",
       {App(L"A", 1), App(L"B", 2), App(L"C", 3), App(L"D", 4)},
       "in use by A (1), B (2), C (3) and 1 other program"},
      {"five",
       {App(L"A", 1), App(L"B", 2), App(L"C", 3), App(L"D", 4), App(L"E", 5)},
       "in use by A (1), B (2), C (3) and 2 other programs"},
      {"no name", {App(L"  ", 77)}, "in use by a program (77)"},
      {"no process id", {App(L"Indexer", 0)}, "in use by Indexer"},
      {"trimmed", {App(L"  Viewer \t", 5)}, "in use by Viewer (5)"},
      {"not ASCII",
       {App(L"\x0420\x0435\x0434\x0430\x043a\x0442\x043e\x0440", 9)},
       "in use by \xd0\xa0\xd0\xb5\xd0\xb4\xd0\xb0\xd0\xba\xd1\x82\xd0\xbe\xd1\x80 (9)"},
      // A name is another program's text: it cannot start a line of its own
      // in the log or stretch a row without end.
      {"line breaks", {App(L"Evil\r\nNot erased : C:\\x", 6)}, "in use by Evil??Not erased : C:\\x (6)"},
      {"long", {App(longName.c_str(), 3)}, "in use by " + std::string(64, 'x') + "... (3)"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(InUseReason(c.holders), c.reason) << c.what;
}

TEST(FileHolders, ALongNameIsNotCutBetweenTheHalvesOfAPair) {
  // A name is cut after 64 units, as the 100 letters above show. With 63 letters in front, a cut
  // at exactly 64 would keep only the first half of the pair.
  std::wstring name(63, L'a');
  if (sizeof(wchar_t) == 2)
    name += L"\xD83D\xDE00"; // one character in two units, the 64th and 65th
  else
    name += static_cast<wchar_t>(0x1F600);
  // Where the character takes a single unit the name has 63 + 1 + 4 = 68, so it is still too long
  // and the cut is tested there too.
  name += L"tail";
  const std::string reason = InUseReason({App(name.c_str(), 1)});
  EXPECT_EQ(reason.find("\xEF\xBF\xBD"), std::string::npos) << "no broken character";
  EXPECT_NE(reason.find("..."), std::string::npos);
}

TEST(FileHolders, TheQueryIsBoundedInTime) {
  using namespace std::chrono_literals;
  // In time: its answer.
  const auto quick =
      AnswerWithin([] { return std::optional<std::vector<HoldingProgram>>({App(L"A", 1)}); }, 5s);
  ASSERT_TRUE(quick.has_value());
  EXPECT_EQ(quick->size(), 1u);
  // A failed query stays one.
  EXPECT_FALSE(AnswerWithin([] { return std::optional<std::vector<HoldingProgram>>(); }, 5s).has_value());
  EXPECT_FALSE(
      AnswerWithin([]() -> std::optional<std::vector<HoldingProgram>> { throw std::runtime_error("x"); }, 5s)
          .has_value());
  // Too slow: nothing, at the bound, while the query is still running.
  std::promise<void> release;
  // The query goes on after AnswerWithin has returned, so it holds its own copies of this future
  // and of the flag instead of references.
  std::shared_future<void> released = release.get_future().share();
  auto ended = std::make_shared<std::atomic<bool>>(false);
  const auto start = std::chrono::steady_clock::now();
  const auto slow = AnswerWithin(
      [released, ended] {
        released.wait();
        ended->store(true);
        return std::optional<std::vector<HoldingProgram>>({App(L"late", 2)});
      },
      100ms);
  EXPECT_FALSE(slow.has_value());
  EXPECT_FALSE(ended->load()) << "the answer came back before the query ended";
  // A call that waited for its query would hang, because release is set only below. The 30 s leave
  // room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  release.set_value();
  for (int i = 0; i < 3000 && !ended->load(); ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(ended->load()) << "the late query ends on its own";
}

} // namespace
} // namespace vanix
