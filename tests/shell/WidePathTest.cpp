// Wide path and text helpers: absolute paths that name exactly the file the
// user named, the "\\?\" form, and UTF-8 for the log.
#include <gtest/gtest.h>

#include "shell/WidePath.h"

namespace vanix {
namespace {

// A surrogate pair as two wchar_t units where wchar_t is 16 bits wide, one
// code point where it is 32 bits wide.
std::wstring Emoji() {
  // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten,
  // 0x200, give 0xDE00. Outside a template both branches are compiled, so the casts are needed at
  // either width.
  if constexpr (sizeof(wchar_t) == 2)
    return std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
  else
    return std::wstring(1, static_cast<wchar_t>(0x1F600));
}

TEST(WidePathTest, Utf8RoundTrip) {
  const std::wstring texts[] = {L"",
                                L"plain.txt",
                                L"caf\u00e9",
                                L"\u041e\u0442\u0447\u0451\u0442-\u65e5\u672c.txt",
                                L"decoy\uff3c\uff0e\uff0e\uff3cimportant.docx",
                                L"smile" + Emoji()};
  for (const std::wstring &text : texts)
    EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
  // A round trip would also pass with two converters that are wrong in matching ways, so these
  // lines pin the exact bytes. The emoji must become one four-byte sequence, not two encoded
  // surrogates, and the fullwidth backslash must not turn into an ordinary one.
  EXPECT_EQ(WideToUtf8(L"caf\u00e9"), "caf\xc3\xa9");
  EXPECT_EQ(WideToUtf8(Emoji()), "\xf0\x9f\x98\x80");
  EXPECT_EQ(WideToUtf8(L"\uff3c"), "\xef\xbc\xbc");
}

TEST(WidePathTest, MalformedTextBecomesReplacementCharacters) {
  // Half a surrogate pair can only come from UTF-16, so the case is left out where wchar_t is 32
  // bits wide.
  if constexpr (sizeof(wchar_t) == 2) {
    const std::wstring loneHigh{L'a', static_cast<wchar_t>(0xD83D), L'b'};
    // The bytes EF BF BD are U+FFFD. The literal is split because a hex escape takes in the hex
    // digits that follow, and "b" is one.
    EXPECT_EQ(WideToUtf8(loneHigh), "a\xef\xbf\xbd"
                                    "b");
  }
  // The number of replacement characters matters too: C0 AF gives two and ED A0 80 gives three,
  // one for each rejected byte, while the valid "a" and "b" around a bad byte survive.
  const struct {
    const char *bytes;
    std::wstring wide;
  } cases[] = {
      {"a\xff"
       "b",
       L"a\ufffdb"},                           // byte that starts nothing
      {"a\xc3", L"a\ufffd"},                   // cut-off sequence
      {"\xc0\xaf", L"\ufffd\ufffd"},           // overlong "/"
      {"\xed\xa0\x80", L"\ufffd\ufffd\ufffd"}, // encoded surrogate
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Utf8ToWide(c.bytes), c.wide) << c.bytes;
    EXPECT_FALSE(IsValidUtf8(c.bytes)) << c.bytes;
  }
  // A genuine U+FFFD in the input is valid text, so finding that character after a conversion does
  // not prove that the input was malformed.
  EXPECT_TRUE(IsValidUtf8("plain \xEF\xBF\xBD caf\xc3\xa9"));
  // E9 opens a three-byte sequence in UTF-8, and here the text ends right after it.
  EXPECT_FALSE(IsValidUtf8("caf\xe9")); // Windows-1252
}

TEST(WidePathTest, AbsolutePaths) {
  // Climbing above the root fails instead of stopping there: "..\..\x.txt" in C:\w has one folder
  // to leave, not two. "C:x.txt" resolves because the current folder is on C:, whereas "E:x.txt"
  // names a drive whose current folder is unknown. "\top.txt" takes only the drive from the
  // current folder. A "\\?\" path comes back unchanged, its ".." included, since that form is
  // taken literally.
  const struct {
    const wchar_t *path;
    const wchar_t *current;
    const wchar_t *expected; // nullptr: cannot be resolved
  } cases[] = {
      {L"notes.txt", L"C:\\work2", L"C:\\work2\\notes.txt"},
      {L"notes.txt", L"C:\\work2\\", L"C:\\work2\\notes.txt"},
      {L"sub\\..\\notes.txt", L"C:\\work2", L"C:\\work2\\notes.txt"},
      {L".\\a/b.txt", L"C:\\w", L"C:\\w\\a\\b.txt"},
      {L"..\\x.txt", L"C:\\w\\sub", L"C:\\w\\x.txt"},
      {L"..\\..\\x.txt", L"C:\\w", nullptr},
      {L"\\top.txt", L"D:\\w\\sub", L"D:\\top.txt"},
      {L"C:x.txt", L"C:\\w", L"C:\\w\\x.txt"},
      {L"E:x.txt", L"C:\\w", nullptr},
      {L"D:\\a\\\\b\\.\\c.txt", L"C:\\w", L"D:\\a\\b\\c.txt"},
      {L"d:/a/b.txt", L"C:\\w", L"d:\\a\\b.txt"},
      {L"\\\\server\\share\\dir\\..\\f.txt", L"C:\\w", L"\\\\server\\share\\f.txt"},
      {L"f.txt", L"\\\\server\\share\\dir", L"\\\\server\\share\\dir\\f.txt"},
      {L"\\\\?\\C:\\a\\..\\b", L"C:\\w", L"\\\\?\\C:\\a\\..\\b"},
      // Names keep their trailing dots and spaces, and look-alike characters
      // are not separators or dots.
      {L"notes.txt ", L"C:\\w", L"C:\\w\\notes.txt "},
      {L"notes.txt.", L"C:\\w", L"C:\\w\\notes.txt."},
      {L"decoy\uff3c\uff0e\uff0e\uff3cimportant.docx", L"C:\\w",
       L"C:\\w\\decoy\uff3c\uff0e\uff0e\uff3cimportant.docx"},
      {L"x.txt", L"relative", nullptr},
      {L"", L"C:\\w", nullptr},
  };
  for (const auto &c : cases) {
    const auto result = MakeAbsoluteWidePath(c.path, c.current);
    if (c.expected) {
      // An ASSERT, because the next line dereferences the optional.
      ASSERT_TRUE(result.has_value()) << WideToUtf8(c.path);
      EXPECT_EQ(*result, c.expected) << WideToUtf8(c.path);
      // Ties the two functions together: what one resolves, the other has to accept as absolute.
      EXPECT_TRUE(IsAbsoluteWidePath(*result));
    } else {
      EXPECT_FALSE(result.has_value()) << WideToUtf8(c.path);
    }
  }
}

TEST(WidePathTest, AbsoluteOrNot) {
  // "C:a" and "\a" still depend on a current folder or drive, and "\\srv" names a server without a
  // share, so none of them counts as absolute.
  const struct {
    const wchar_t *path;
    bool absolute;
  } cases[] = {{L"C:\\a", true},        {L"c:/a", true},     {L"\\\\srv\\share", true},
               {L"\\\\?\\C:\\a", true}, {L"C:a", false},     {L"\\a", false},
               {L"a\\b", false},        {L"\\\\srv", false}, {L"", false}};
  for (const auto &c : cases)
    EXPECT_EQ(IsAbsoluteWidePath(c.path), c.absolute) << WideToUtf8(c.path);
}

TEST(WidePathTest, ExtendedLengthForm) {
  // The trailing space has to survive, since keeping such names intact is what the prefix is for.
  // A network path swaps its two leading backslashes for "\\?\UNC\", and a path that already has
  // the prefix is not given a second one.
  EXPECT_EQ(ExtendedLengthPath(L"C:\\a\\b.txt "), L"\\\\?\\C:\\a\\b.txt ");
  EXPECT_EQ(ExtendedLengthPath(L"\\\\server\\share\\f"), L"\\\\?\\UNC\\server\\share\\f");
  EXPECT_EQ(ExtendedLengthPath(L"\\\\?\\C:\\a"), L"\\\\?\\C:\\a");
}

TEST(WidePathTest, FolderAndName) {
  // The folder keeps its final backslash, so folder and name joined give the path again. Without a
  // separator the folder is empty and the name is the whole text.
  EXPECT_EQ(WideFolderOf(L"C:\\a\\b.txt"), L"C:\\a\\");
  EXPECT_EQ(WideNameOf(L"C:\\a\\b.txt"), L"b.txt");
  EXPECT_EQ(WideFolderOf(L"b.txt"), L"");
  EXPECT_EQ(WideNameOf(L"b.txt"), L"b.txt");
  EXPECT_EQ(WideFolderOf(L"\\\\?\\C:\\x"), L"\\\\?\\C:\\");
}

TEST(WidePathTest, ChildPathHasOneBackslash) {
  // A backslash is added only where the folder lacks one. An empty folder gets none, because
  // "\b.txt" would mean the root of the current drive.
  EXPECT_EQ(WideChildPath(L"C:\\a", L"b.txt"), L"C:\\a\\b.txt");
  EXPECT_EQ(WideChildPath(L"C:\\", L"b.txt"), L"C:\\b.txt");
  EXPECT_EQ(WideChildPath(L"", L"b.txt"), L"b.txt");
}

} // namespace
} // namespace vanix
