// The policies as the registry of the test prefix holds them: both keys, the
// 64-bit view, and values of every wrong kind, read by the real reader.
#include "settings/PolicyStore.h"

#include <gtest/gtest.h>

#include <functional>

#include "PolicyFixture.h"

namespace vanix::test {
namespace {

constexpr PolicyScope M = PolicyScope::Machine;
constexpr PolicyScope U = PolicyScope::User;

// These are real registry keys that outlive the process: they are cleared before a test against
// leftovers of an aborted run, and after it so that no later program is governed by them.
class PolicyStore : public ::testing::Test {
protected:
  void SetUp() override { ClearPolicies(); }
  void TearDown() override { ClearPolicies(); }
};

// One row of the table: write fills the registry, check looks at what was read, and problems is
// the exact number of messages expected. A row with correct policies and one message too many
// still fails.
struct Case {
  const char *what;
  std::function<void()> write;
  std::function<void(const Policies &)> check;
  std::size_t problems;
};

TEST_F(PolicyStore, ReadsBothKeysTheMachineFirst) {
  const Case cases[] = {
      {"no keys", [] {}, [](const Policies &p) { EXPECT_FALSE(p.Any()); }, 0},
      {"every value from the machine",
       [] {
         SetPolicy(M, "LogMode", 2);
         SetPolicy(M, "Passes", 1);
         SetPolicy(M, "UpdateCheck", 0);
         SetPolicy(M, "FreeSpaceWipe", 0);
         SetPolicy(M, "ExplorerVerbRegistration", 0);
         SetPolicy(M, "EventTrail", 2);
       },
       [](const Policies &p) {
         EXPECT_FALSE(LogFileAllowed(p));
         EXPECT_EQ(PassesWith(p), 1);
         EXPECT_FALSE(UpdateCheckAllowed(p));
         EXPECT_FALSE(FreeSpaceWipeAllowed(p));
         EXPECT_FALSE(ExplorerVerbRegistrationAllowed(p, false));
         EXPECT_EQ(EventTrailWith(p, false), EventTrailLevel::FailedItems);
         EXPECT_EQ(p.passes->scope, M);
       },
       0},
      {"the user's policy key alone", [] { SetPolicy(U, "Passes", 1); },
       [](const Policies &p) {
         // ASSERT leaves just this lambda, which keeps the lines below from dereferencing an empty
         // optional. The count of problems is still compared afterwards.
         ASSERT_TRUE(p.passes);
         EXPECT_EQ(p.passes->value, 1);
         EXPECT_EQ(p.passes->scope, U);
       },
       0},
      {"the machine wins",
       [] {
         SetPolicy(U, "Passes", 1);
         SetPolicy(M, "Passes", 3);
         SetPolicy(U, "UpdateCheck", 0);
       },
       [](const Policies &p) {
         // The machine's 3 has to win over two ones: the user's value and the argument.
         EXPECT_EQ(PassesWith(p, 1), 3);
         EXPECT_EQ(p.passes->scope, M);
         EXPECT_FALSE(UpdateCheckAllowed(p)) << "the user's key fixes what the machine leaves";
       },
       0},
      {"a text instead of a number, and a number out of range",
       [] {
         SetPolicyText(M, "Passes", L"1");
         SetPolicy(M, "LogMode", 5);
       },
       [](const Policies &p) {
         EXPECT_FALSE(p.passes);
         EXPECT_FALSE(p.logMode);
         // The messages come in the reader's order, not in the order of writing: Passes was
         // written first, yet LogMode is reported first.
         EXPECT_NE(p.problems[0].find("LogMode : 5 is not 0, 1 or 2"), std::string::npos) << p.problems[0];
         EXPECT_NE(p.problems[1].find("Passes : of type REG_SZ, not REG_DWORD"), std::string::npos)
             << p.problems[1];
       },
       2},
      {"a QWORD, a binary and a short DWORD",
       [] {
         // The number 1 is a valid value for Passes, as earlier rows show, so it is the type that
         // gets it refused here.
         const std::uint64_t wide = 1;
         SetPolicyRaw(M, "Passes", REG_QWORD, &wide, sizeof wide);
         const BYTE bytes[] = {1};
         SetPolicyRaw(M, "UpdateCheck", REG_BINARY, bytes, sizeof bytes);
         // The type is right, but one byte is stored where a DWORD has four, so a check of the
         // type alone would let it through.
         SetPolicyRaw(U, "FreeSpaceWipe", REG_DWORD, bytes, sizeof bytes);
       },
       [](const Policies &p) { EXPECT_FALSE(p.Any()); }, 3},
      {"a wrong machine value leaves the user's policy",
       [] {
         // The machine's text gives no policy, so the user's 0 takes effect, yet the wrong value
         // is still reported as the one problem.
         SetPolicyText(M, "FreeSpaceWipe", L"0");
         SetPolicy(U, "FreeSpaceWipe", 0);
       },
       [](const Policies &p) {
         EXPECT_FALSE(FreeSpaceWipeAllowed(p));
         EXPECT_EQ(p.freeSpaceWipe->scope, U);
       },
       1},
      // SOFTWARE\Policies is one key for both views (as on Windows 7 and
      // later): what a 32-bit policy tool writes is the machine's policy.
      {"a value written through the 32-bit view",
       [] {
         const DWORD one = 1;
         SetPolicyRaw(M, "Passes", REG_DWORD, &one, sizeof one, KEY_WOW64_32KEY);
       },
       [](const Policies &p) {
         ASSERT_TRUE(p.passes);
         EXPECT_EQ(p.passes->value, 1);
       },
       0},
      {"other values of the key are not read",
       [] {
         // Names the reader does not know are neither policies nor problems, even when their type
         // is wrong for a policy.
         SetPolicy(M, "BaseUrl", 1);
         SetPolicyText(M, "Comment", L"set by the domain");
       },
       [](const Policies &p) { EXPECT_FALSE(p.Any()); }, 0},
  };
  // SetUp runs once for the whole table, so each row has to clear the keys itself or it would also
  // read the values of the row before.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ClearPolicies();
    c.write();
    const Policies policies = ReadPolicies();
    c.check(policies);
    EXPECT_EQ(policies.problems.size(), c.problems);
  }
}

} // namespace
} // namespace vanix::test
