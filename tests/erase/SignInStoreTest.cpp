/*
 * Runs SignInStore against real files in a temporary folder and the real sign-in registration.
 * Schedule writes the list and registers a command carrying the SHA-256 of its bytes; TakeList
 * gets that hash back, compares it with the file, and hands out the paths only if they agree.
 * Taken or refused, the list and its registration go. Results travel the other way, through
 * WriteResults and TakeResults. The registration is read without a store object, so the tests
 * share it and must leave none behind.
 */
#include "erase/run/SignInStore.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/Sha256.h"
#include "shell/WidePath.h"
#include "support/FileFixtures.h"
#include "support/TempFolder.h"

namespace vanix {
namespace {

using test::TempFolder;
using Paths = std::vector<std::wstring>;

const std::wstring kVanixc = L"C:\\Program Files\\Trelvik Vanix\\vanixc.exe";

std::string FileText(const std::wstring &path) {
  const std::vector<std::uint8_t> bytes = test::ReadWideFile(path);
  return std::string(bytes.begin(), bytes.end());
}

bool Exists(const std::wstring &path) {
  // Any failure to read the attributes counts as absent, not just a missing file.
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The hash the registered command carries.
std::string RegisteredHash() {
  const std::wstring command = SignInStore::RegisteredCommand();
  // The hash is the last 64 characters of the command. With nothing registered the result is
  // empty, which TakeList does not accept as a seal.
  return command.size() > 64 ? WideToUtf8(command.substr(command.size() - 64)) : std::string();
}

class SignInStoreTest : public ::testing::Test {
protected:
  void TearDown() override {
    std::string ignored;
    // The empty hash is refused, but a refused take drops the registration too, so this cleans up
    // whatever the test did. The reason does not matter here.
    store_.TakeList("", ignored); // the registration goes
  }
  TempFolder folder_;
  // Declared after folder_ because its initializer reads the folder's path; members are built in
  // this order.
  SignInStore store_{folder_.WidePath()};
};

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(SignInStoreTest, AScheduledListIsRegisteredSealedAndTakenOnce) {
  const Paths files = {L"C:\\a\\held.txt", L"D:\\b\\\x0416.log"};
  std::string why;
  ASSERT_EQ(store_.Schedule(files, kVanixc, why), files.size()) << why;
  const std::string text = FileText(store_.ListPath());
  // The seal covers the file's bytes exactly as they lie on disk, header included.
  EXPECT_EQ(SignInStore::RegisteredCommand(), SignInCommandLine(kVanixc, *Sha256Hex(text)));

  // A second schedule adds to the list (a file listed twice, letter case
  // aside, once) and seals it anew.
  ASSERT_EQ(store_.Schedule({L"c:\\A\\HELD.txt", L"C:\\c.txt"}, kVanixc, why), 3u) << why;
  // Read before TakeList, which removes the command that holds it.
  const std::string hash = RegisteredHash();
  const auto taken = store_.TakeList(hash, why);
  ASSERT_TRUE(taken.has_value()) << why;
  // The first spelling of a path is kept and new files go to the end: two files plus one repeat
  // and one new make three.
  EXPECT_EQ(*taken, (Paths{L"C:\\a\\held.txt", L"D:\\b\\\x0416.log", L"C:\\c.txt"}));
  EXPECT_TRUE(SignInStore::RegisteredCommand().empty()) << "registered once";
  EXPECT_FALSE(Exists(store_.ListPath())) << "the list is erased once taken";
  EXPECT_FALSE(store_.TakeList(hash, why).has_value());
  EXPECT_EQ(why, "the list is gone");
}

TEST_F(SignInStoreTest, AChangedOrUnsealedListIsRefusedAndGoes) {
  std::string why;
  ASSERT_TRUE(store_.Schedule({L"C:\\a\\held.txt"}, kVanixc, why)) << why;
  const std::string hash = RegisteredHash();
  // Another program slips a path into the list.
  test::WriteWideFileText(store_.ListPath(), FileText(store_.ListPath()) + "C:\\Users\\a\\thesis.docx\n");
  // The added line is well formed and would parse, so the hash alone gives it away.
  EXPECT_FALSE(store_.TakeList(hash, why).has_value());
  EXPECT_EQ(why, "the list was changed since Vanix wrote it");
  EXPECT_FALSE(Exists(store_.ListPath()));
  EXPECT_TRUE(SignInStore::RegisteredCommand().empty());

  // The refused take erased the list, so each further case needs a new one; otherwise the reason
  // would be "the list is gone".
  ASSERT_TRUE(store_.Schedule({L"C:\\a\\held.txt"}, kVanixc, why)) << why;
  EXPECT_FALSE(store_.TakeList(std::string(64, '0'), why).has_value());
  EXPECT_EQ(why, "the list was changed since Vanix wrote it");
  ASSERT_TRUE(store_.Schedule({L"C:\\a\\held.txt"}, kVanixc, why)) << why;
  EXPECT_FALSE(store_.TakeList("not a hash", why).has_value());
  EXPECT_EQ(why, "the list's seal is not a SHA-256");
}

TEST_F(SignInStoreTest, AListChangedBeforeTheNextScheduleIsNotKept) {
  std::string why;
  ASSERT_TRUE(store_.Schedule({L"C:\\a\\mine.txt"}, kVanixc, why)) << why;
  test::WriteWideFileText(store_.ListPath(), FileText(store_.ListPath()) + "C:\\slipped-in.txt\n");
  // The count is 1, not 3: once the old list fails its seal none of it is carried over, not even
  // mine.txt, which was scheduled properly.
  ASSERT_EQ(store_.Schedule({L"C:\\a\\second.txt"}, kVanixc, why), 1u) << why;
  const auto taken = store_.TakeList(RegisteredHash(), why);
  ASSERT_TRUE(taken.has_value()) << why;
  EXPECT_EQ(*taken, Paths{L"C:\\a\\second.txt"});
}

TEST_F(SignInStoreTest, WhatCannotStandInAListIsNotScheduled) {
  std::string why;
  for (const wchar_t *path : {L"relative.txt", L"C:\\a\\*", L"\\\\.\\PhysicalDrive0", L"C:\\a.txt:stream"}) {
    EXPECT_FALSE(store_.Schedule({path}, kVanixc, why).has_value()) << WideToUtf8(path);
    EXPECT_NE(why.find("not a file that can be erased at sign-in"), std::string::npos) << why;
  }
  // A refused path must leave neither a command nor a file behind.
  EXPECT_TRUE(SignInStore::RegisteredCommand().empty());
  EXPECT_FALSE(Exists(store_.ListPath()));
}

TEST_F(SignInStoreTest, ResultsAreReadOnceAndThenErased) {
  const std::vector<SignInResult> results = {
      SignInResultOf(L"C:\\a.txt", true, ""),
      SignInResultOf(L"C:\\b.txt", false, "in use by another program")};
  ASSERT_TRUE(store_.WriteResults(results));
  const auto back = store_.TakeResults();
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), 2u);
  EXPECT_EQ((*back)[1].outcome, SignInOutcome::StillInUse);
  EXPECT_FALSE(Exists(store_.ResultsPath()));
  EXPECT_FALSE(store_.TakeResults().has_value());
}

} // namespace
} // namespace vanix
