// The lines a start writes first, in their order, from what each program
// knows of itself: the window knows more than the console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/StartLines.h"

namespace vanix {
namespace {

constexpr LogLevel kInfo = LogLevel::Info;
constexpr LogLevel kError = LogLevel::Error;

StartFacts ConsoleFacts() {
  StartFacts facts;
  facts.executable = L"C:\\Tools\\vanixc.exe";
  facts.windowsVersion = L"6.1 (Seven)";
  facts.portable = true;
  return facts;
}

StartFacts WindowFacts() {
  StartFacts facts = ConsoleFacts();
  facts.executable = L"C:\\Tools\\vanix.exe";
  facts.caption = L"Vanix v0.9.2.14";
  facts.windows64 = true;
  facts.administrator = false;
  facts.portable = false;
  facts.firstArgument = L"C:\\Users\\ana\\notes.txt";
  facts.openSsl = L"Not Available";
  return facts;
}

TEST(StartLines, EachProgramsLinesInTheirOrder) {
  StartFacts unknown64 = WindowFacts();
  unknown64.windows64 = false;
  unknown64.windows64Unknown = L"access denied";
  unknown64.firstArgument.reset();
  StartFacts withProblems = ConsoleFacts();
  withProblems.earlyProblems = {L"Portable settings not read : denied"};
  withProblems.policyLines = {L"Policy : Passes = 1", L"Policy : LogMode = 0"};
  withProblems.policyProblems = {L"Policy not used : EventTrail"};
  const struct {
    const char *what;
    StartFacts facts;
    std::vector<LogEntry> lines;
  } cases[] = {
      {"the console",
       ConsoleFacts(),
       {{L"Starting", kInfo},
        {L"C:\\Tools\\vanixc.exe", kInfo},
        {L"Windows : 6.1 (Seven)", kInfo},
        {L"Portable : Yes", kInfo}}},
      {"the window",
       WindowFacts(),
       {{L"Starting", kInfo},
        {L"C:\\Tools\\vanix.exe", kInfo},
        {L"Vanix v0.9.2.14", kInfo},
        {L"Windows : 6.1 (Seven)", kInfo},
        {L"64Bits : Yes", kInfo},
        {L"Administrator : No", kInfo},
        {L"Portable : No", kInfo},
        {L"C:\\Users\\ana\\notes.txt", kInfo},
        {L"OpenSSL : Not Available", kInfo}}},
      {"a kernel that cannot say whether it is 64-bit, no argument",
       unknown64,
       {{L"Starting", kInfo},
        {L"C:\\Tools\\vanix.exe", kInfo},
        {L"Vanix v0.9.2.14", kInfo},
        {L"Windows : 6.1 (Seven)", kInfo},
        {L"64Bits : not known : access denied", kError},
        {L"64Bits : No", kInfo},
        {L"Administrator : No", kInfo},
        {L"Portable : No", kInfo},
        {L"OpenSSL : Not Available", kInfo}}},
      {"early problems, then the policies and theirs",
       withProblems,
       {{L"Starting", kInfo},
        {L"C:\\Tools\\vanixc.exe", kInfo},
        {L"Windows : 6.1 (Seven)", kInfo},
        {L"Portable : Yes", kInfo},
        {L"Portable settings not read : denied", kError},
        {L"Policy : Passes = 1", kInfo},
        {L"Policy : LogMode = 0", kInfo},
        {L"Policy not used : EventTrail", kError}}},
  };
  for (const auto &c : cases) {
    const std::vector<LogEntry> lines = StartLines(c.facts);
    ASSERT_EQ(lines.size(), c.lines.size()) << c.what;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].text, c.lines[i].text) << c.what << ", line " << i;
      EXPECT_EQ(lines[i].level, c.lines[i].level) << c.what << ", line " << i;
    }
  }
}

} // namespace
} // namespace vanix
