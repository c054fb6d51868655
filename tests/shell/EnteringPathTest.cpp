// Paths made absolute where they enter, under Wine: against this process's
// real current folder, names kept unit for unit (trailing dots and spaces,
// look-alikes of separators and dots), drive-relative paths through the
// system only when it cannot rename them.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

#include "shell/EnteringPath.h"
#include "shell/WidePath.h"
#include "support/HostileNames.h"
#include "support/FileFixtures.h"
#include "support/TempFolder.h"

namespace vanix {
namespace {

using Answer = std::optional<std::wstring>;

// Runs a test in a current folder of its own and goes back afterwards.
class EnteringPath : public ::testing::Test {
protected:
  void SetUp() override {
    previous_ = CurrentFolder();
    here_ = folder_.WidePath() + L"here";
    test::CreateWideFolder(here_);
    ASSERT_TRUE(::SetCurrentDirectoryW(here_.c_str()));
  }
  void TearDown() override { ::SetCurrentDirectoryW(previous_.c_str()); }

  test::TempFolder folder_;
  std::wstring here_; // no trailing backslash, as the system answers it
  std::wstring previous_;
};

TEST_F(EnteringPath, CurrentFolderIsTheSystemsOne) { EXPECT_EQ(CurrentFolder(), here_); }

TEST_F(EnteringPath, RelativePathsResolveInThisProcesssFolder) {
  const std::wstring parent = folder_.WidePath(); // with its backslash
  const std::wstring drive = here_.substr(0, 3);  // "C:\"
  struct Case {
    std::wstring path;
    Answer expected;
  };
  const Case cases[] = {
      {L"a.txt", here_ + L"\\a.txt"},
      {L".\\sub/b.txt", here_ + L"\\sub\\b.txt"},
      {L"..\\other\\c.txt", parent + L"other\\c.txt"},
      {L"\\rooted.txt", drive + L"rooted.txt"},
      {L"C:\\x\\..\\y\\.\\z.txt", L"C:\\y\\z.txt"},
      {L"\\\\server\\share\\a\\..\\b.txt", L"\\\\server\\share\\b.txt"},
      {L"\\\\?\\C:\\as it is\\..\\x. ", L"\\\\?\\C:\\as it is\\..\\x. "},
      {L"", std::nullopt},
      {L"C:\\..\\above.txt", std::nullopt},
  };
  for (const Case &c : cases)
    EXPECT_EQ(AbsolutePathHere(c.path), c.expected) << WideToUtf8(c.path);
}

TEST_F(EnteringPath, NamesKeepEveryUnit) {
  for (const test::HostileName &hostile : test::HostileNames()) {
    EXPECT_EQ(AbsolutePathHere(hostile.name), here_ + L"\\" + hostile.name) << WideToUtf8(hostile.name);
    EXPECT_EQ(AbsolutePathOnly(here_ + L"\\" + hostile.name), here_ + L"\\" + hostile.name);
  }
  const std::wstring longPath = test::LongRelativePath(here_);
  EXPECT_EQ(AbsolutePathHere(longPath), here_ + L"\\" + longPath);
  EXPECT_GT(longPath.size() + here_.size(), 300u);
}

TEST_F(EnteringPath, DriveRelativePathsGoThroughTheSystemOnlyWhenNoNameIsTrimmed) {
  // Z: is another drive than the current folder's: only the system knows its
  // own current folder (here its root).
  ASSERT_NE(here_[0] | 0x20, L'z');
  EXPECT_EQ(AbsolutePathHere(L"Z:tmp\\x.txt"), Answer(L"Z:\\tmp\\x.txt"));
  EXPECT_EQ(AbsolutePathHere(L"Z:tmp\\notes.txt "), std::nullopt);
  EXPECT_EQ(AbsolutePathHere(L"Z:tmp\\notes.txt."), std::nullopt);
  EXPECT_EQ(AbsolutePathHere(L"Z:folder.\\x.txt"), std::nullopt);
  // On the current folder's own drive the folder is known.
  EXPECT_EQ(AbsolutePathHere(here_.substr(0, 2) + L"notes.txt "), here_ + L"\\notes.txt ");
}

TEST_F(EnteringPath, FromAnotherProcessOnlyAbsolutePathsAreTaken) {
  struct Case {
    std::wstring path;
    Answer expected;
  };
  const Case cases[] = {
      {L"notes.txt", std::nullopt},
      {L"..\\notes.txt", std::nullopt},
      {L"\\rooted.txt", std::nullopt}, // rooted on whose drive?
      {L"C:notes.txt", std::nullopt},
      {L"", std::nullopt},
      {L"C:\\a\\..\\notes.txt ", L"C:\\notes.txt "},
      {L"C:/a/b.txt", L"C:\\a\\b.txt"},
      {L"\\\\server\\share\\b.txt", L"\\\\server\\share\\b.txt"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(AbsolutePathOnly(c.path), c.expected) << WideToUtf8(c.path);
}

} // namespace
} // namespace vanix
