// The part-by-part comparison of a listed path with the one a handle reached.
#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "erase/engine/PathParts.h"

namespace vanix {
namespace {

// Letter case aside for ASCII: enough for the cases below (the engine uses the
// system's own comparison).
bool AsciiEqual(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - 32) : c; };
    if (fold(a[i]) != fold(b[i]))
      return false;
  }
  return true;
}

TEST(PathParts, PrefixFormsAreLeftAside) {
  const struct {
    const wchar_t *path;
    const wchar_t *plain;
    bool share;
  } cases[] = {
      {L"\\\\?\\C:\\a", L"C:\\a", false},
      {L"\\??\\C:\\a", L"C:\\a", false},
      {L"\\\\.\\C:\\a", L"C:\\a", false},
      {L"C:\\a", L"C:\\a", false},
      {L"\\\\?\\UNC\\server\\share\\a", L"server\\share\\a", true},
      {L"\\??\\UNC\\server\\share", L"server\\share", true},
      {L"\\\\server\\share", L"server\\share", true},
  };
  for (const auto &c : cases) {
    bool share = !c.share;
    EXPECT_EQ(WithoutLongPrefix(c.path, share), c.plain);
    EXPECT_EQ(share, c.share);
  }
}

TEST(PathParts, SplitsOnBothSeparatorsAndDropsEmptyParts) {
  const auto parts = PathPartsOf(L"C:\\a//b\\\\c.txt");
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0], L"C:");
  EXPECT_EQ(parts[1], L"a");
  EXPECT_EQ(parts[2], L"b");
  EXPECT_EQ(parts[3], L"c.txt");
  EXPECT_TRUE(PathPartsOf(L"").empty());
}

TEST(PathParts, Table) {
  const struct {
    const wchar_t *listed;
    const wchar_t *reached;
    PathMatch expected;
  } cases[] = {
      {L"C:\\a\\b.txt", L"\\\\?\\C:\\a\\b.txt", PathMatch::Same},
      {L"\\\\?\\C:\\A\\B.TXT", L"\\\\?\\c:\\a\\b.txt", PathMatch::Same},
      {L"\\\\server\\share\\f", L"\\\\?\\UNC\\server\\share\\f", PathMatch::Same},
      {L"\\\\?\\UNC\\server\\share\\f", L"\\\\?\\UNC\\SERVER\\share\\f", PathMatch::Same},
      // A linked folder anywhere on the way: the system names the target.
      {L"C:\\link\\sub\\f.txt", L"\\\\?\\C:\\real\\sub\\f.txt", PathMatch::Different},
      {L"C:\\a\\linked-sub\\f.txt", L"\\\\?\\C:\\a\\real-sub\\f.txt", PathMatch::Different},
      {L"C:\\a\\link.txt", L"\\\\?\\C:\\a\\target.txt", PathMatch::Different},
      // A drive made from a folder, or another drive.
      {L"S:\\f.txt", L"\\\\?\\C:\\folder\\f.txt", PathMatch::Different},
      {L"S:\\f.txt", L"\\\\?\\C:\\f.txt", PathMatch::Different},
      {L"C:\\a\\f.txt", L"\\\\?\\UNC\\C:\\a\\f.txt", PathMatch::Different},
      // A link to a folder of the same name elsewhere: one part more or less.
      {L"C:\\x\\f.txt", L"\\\\?\\C:\\y\\x\\f.txt", PathMatch::Different},
      {L"C:\\y\\x\\f.txt", L"\\\\?\\C:\\x\\f.txt", PathMatch::Different},
      // Trailing dots and spaces: only the last part may lose them.
      {L"C:\\a\\name. ", L"\\\\?\\C:\\a\\name", PathMatch::SameButTrailingDots},
      {L"C:\\a\\name...", L"\\\\?\\C:\\a\\name", PathMatch::SameButTrailingDots},
      {L"C:\\fold. \\in.txt", L"\\\\?\\C:\\fold. \\in.txt", PathMatch::Same},
      {L"C:\\fold.\\in.txt", L"\\\\?\\C:\\fold\\in.txt", PathMatch::Different},
      {L"C:\\a\\...", L"\\\\?\\C:\\a\\x", PathMatch::Different},
      // A short 8.3 name is not the long one: refused, which is safe.
      {L"C:\\PROGRA~1\\f.txt", L"\\\\?\\C:\\Program Files\\f.txt", PathMatch::Different},
      {L"", L"\\\\?\\C:\\a", PathMatch::Different},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(MatchPathParts(c.listed, c.reached, AsciiEqual), c.expected)
        << std::string(c.listed, c.listed + std::wcslen(c.listed)).c_str();
  }
}

} // namespace
} // namespace vanix
