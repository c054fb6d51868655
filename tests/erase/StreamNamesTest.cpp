// Stream names come from outside: only a bare name may follow "file:".
#include <gtest/gtest.h>

#include <string>

#include "erase/engine/StreamNames.h"

namespace vanix {
namespace {

TEST(StreamNames, ListedEntriesAreTakenOnlyAsBareDataStreamNames) {
  struct Case {
    std::wstring listed;
    ListedStreamKind kind;
    std::wstring name;
  };
  const Case cases[] = {
      {L":Zone.Identifier:$DATA", ListedStreamKind::Named, L"Zone.Identifier"},
      {L":big:$DATA", ListedStreamKind::Named, L"big"},
      {L":\x0416 x y.:$DATA", ListedStreamKind::Named, L"\x0416 x y."},
      {L"::$DATA", ListedStreamKind::Unnamed, L""},
      // Never opened: a path out of the file, a second colon (a type or a
      // stream of a stream), another type, an entry of another form.
      {L":..\\other.txt:$DATA", ListedStreamKind::Refused, L""},
      {L":a/b:$DATA", ListedStreamKind::Refused, L""},
      {L":a:b:$DATA", ListedStreamKind::Refused, L""},
      {L":a:$INDEX_ALLOCATION", ListedStreamKind::Refused, L""},
      {L":a\x0001:$DATA", ListedStreamKind::Refused, L""},
      {std::wstring(L":a\0b:$DATA", 10), ListedStreamKind::Refused, L""},
      {L"a:$DATA", ListedStreamKind::Refused, L""},
      {L":$DATA", ListedStreamKind::Refused, L""},
      {L"", ListedStreamKind::Refused, L""},
  };
  for (const Case &c : cases) {
    std::wstring name = L"left over";
    EXPECT_EQ(ClassifyListedStream(c.listed, name), c.kind) << std::string(c.listed.begin(), c.listed.end());
    EXPECT_EQ(name, c.name);
  }
}

TEST(StreamNames, OnlyABareNameIsOpened) {
  for (const wchar_t *name : {L"zone", L"Zone.Identifier", L"a b", L"..", L"$DATA", L"\x00e9t\x00e9"})
    EXPECT_TRUE(IsOpenableStreamName(name));
  for (const std::wstring &name :
       {std::wstring(L""), std::wstring(L"a:b"), std::wstring(L":$DATA"), std::wstring(L"..\\x"),
        std::wstring(L"/x"), std::wstring(L"a\tb"), std::wstring(L"a\0b", 3)})
    EXPECT_FALSE(IsOpenableStreamName(name));
}

TEST(StreamNames, PathsAndReasons) {
  EXPECT_EQ(StreamPathOf(L"\\\\?\\C:\\d\\f.txt", L"zone"), L"\\\\?\\C:\\d\\f.txt:zone");
  EXPECT_EQ(StreamReasonPrefix(L"Zone.Identifier"), "stream \"Zone.Identifier\"");
  EXPECT_EQ(StreamReasonPrefix(L"\x00e9"), "stream \"\xC3\xA9\"");
}

} // namespace
} // namespace vanix
