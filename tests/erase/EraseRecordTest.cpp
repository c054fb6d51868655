// The record of an erase in hand, as bytes: what a start reads back, and
// every record it must refuse (a record file is outside input).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "erase/run/EraseRecord.h"
#include "shell/WidePath.h"
#include "support/HostileNames.h"

namespace vanix {
namespace {

// The name as UTF-16 units, as a Windows wchar_t string holds it (where
// wchar_t is 32 bits, a code point beyond the first plane is split).
std::wstring Units(const std::wstring &text) {
  std::wstring units;
  for (const wchar_t unit : text) {
    const auto code = static_cast<std::uint32_t>(unit);
    if (code > 0xFFFF) {
      units += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
      units += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      units += unit;
    }
  }
  return units;
}

const std::wstring kFolder = L"D:\\Users\\ann\\";
const std::wstring kRandom = L"D:\\Users\\ann\\Ab3dEf6hIj9lMn2pQr5t";

TEST(EraseRecord, NamesComeBackExactly) {
  std::vector<std::wstring> names;
  for (const test::HostileName &hostile : test::HostileNames())
    names.push_back(Units(hostile.name));
  names.push_back(std::wstring(L"lone ") + static_cast<wchar_t>(0xD800) + L" surrogate.txt");
  names.push_back(std::wstring(1, static_cast<wchar_t>(0xDFFF)) + L"reversed" + static_cast<wchar_t>(0xD83D));
  for (const std::wstring &name : names) {
    for (const std::wstring &moved : {std::wstring(), kRandom}) {
      const EraseRecord record{kFolder + name, moved};
      const ParsedEraseRecord parsed = ParseEraseRecord(FormatEraseRecord(record));
      ASSERT_EQ(parsed.state, EraseRecordState::Valid) << name.size();
      EXPECT_EQ(parsed.record, record);
    }
  }
}

TEST(EraseRecord, EveryFormOfAbsolutePathIsKept) {
  const std::wstring longName(32000, L'x');
  for (const std::wstring &path : {std::wstring(L"c:\\a.txt"), std::wstring(L"\\\\server\\share\\dir\\a.txt"),
                                   std::wstring(L"\\\\?\\D:\\m\\b.txt"),
                                   std::wstring(L"\\\\?\\UNC\\srv\\sh\\b.txt"), L"D:\\" + longName}) {
    const ParsedEraseRecord parsed = ParseEraseRecord(FormatEraseRecord({path, {}}));
    EXPECT_EQ(parsed.state, EraseRecordState::Valid) << path.size();
    EXPECT_EQ(parsed.record.path, path);
  }
}

TEST(EraseRecord, ZeroBytesAreNoFileInHand) {
  EXPECT_EQ(ParseEraseRecord("").state, EraseRecordState::Empty);
  EXPECT_EQ(ParseEraseRecord(std::string(4096, '\0')).state, EraseRecordState::Empty);
  EXPECT_EQ(ParseEraseRecord(std::string(1, '\0')).state, EraseRecordState::Empty);
  // A shorter record over a longer one that was zeroed: still the shorter.
  const std::string record = FormatEraseRecord({kFolder + L"a.txt", {}});
  const ParsedEraseRecord padded = ParseEraseRecord(record + std::string(5000, '\0'));
  EXPECT_EQ(padded.state, EraseRecordState::Valid);
}

// Bytes of a record made by hand: the header, the lines given, then a check
// that is right for them unless told otherwise.
std::string Handmade(const std::u16string &lines, bool rightCheck = true) {
  std::u16string text = u"\xFEFFVanix erase record\n" + lines;
  std::string bytes;
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  std::uint32_t hash = 2166136261u;
  for (const char byte : bytes) {
    hash ^= static_cast<std::uint8_t>(byte);
    hash *= 16777619u;
  }
  if (!rightCheck)
    hash ^= 1;
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", hash);
  for (const char *c = "check="; *c; ++c)
    bytes += std::string{*c, '\0'};
  for (const char *c = hex; *c; ++c)
    bytes += std::string{*c, '\0'};
  bytes += std::string{'\n', '\0'};
  return bytes;
}

TEST(EraseRecord, HandmadeRecordIsReadLikeOurs) {
  // The hand-made form is the written one: the cases below differ from it in
  // one point each.
  EXPECT_EQ(Handmade(u"path=D:\\Users\\ann\\a.txt\n"), FormatEraseRecord({kFolder + L"a.txt", {}}));
}

TEST(EraseRecord, MalformedOrHostileRecordsAreRefused) {
  const std::string good = FormatEraseRecord({kFolder + L"a.txt", kRandom});
  struct Case {
    const char *name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"cut in the middle of the path", good.substr(0, 60)},
      {"cut before the check's end", good.substr(0, good.size() - 4)},
      {"odd byte count", good + std::string(1, 'x')},
      {"garbage after the zeros", good + std::string(8, '\0') + "junk"},
      {"one byte changed",
       [&] {
         std::string changed = good;
         changed[50] ^= 0x01;
         return changed;
       }()},
      {"no byte-order mark", good.substr(2)},
      {"check wrong", Handmade(u"path=D:\\a.txt\n", false)},
      {"no path line", Handmade(u"")},
      {"moved before path", Handmade(u"moved=D:\\Ab3dEf6hIj9lMn2pQr5t\npath=D:\\a.txt\n")},
      {"empty moved", Handmade(u"path=D:\\a.txt\nmoved=\n")},
      {"a line too many", Handmade(u"path=D:\\a.txt\nextra=1\n")},
      {"relative path", Handmade(u"path=a.txt\n")},
      {"drive-relative path", Handmade(u"path=D:a.txt\n")},
      {"rooted on the current drive", Handmade(u"path=\\a.txt\n")},
      {"a drive's root", Handmade(u"path=D:\\\n")},
      {"a folder (trailing backslash)", Handmade(u"path=D:\\dir\\\n")},
      {"dot-dot part", Handmade(u"path=D:\\dir\\..\\Windows\\x.dll\n")},
      {"dot part", Handmade(u"path=D:\\.\\x.dll\n")},
      {"empty part", Handmade(u"path=D:\\dir\\\\x.dll\n")},
      {"wildcard", Handmade(u"path=D:\\dir\\*\n")},
      {"question mark", Handmade(u"path=D:\\dir\\a?.txt\n")},
      {"stream", Handmade(u"path=D:\\dir\\a.txt:hidden\n")},
      {"forward slash", Handmade(u"path=D:/dir/a.txt\n")},
      {"control character", Handmade(u"path=D:\\dir\\a\tb.txt\n")},
      {"carriage return", Handmade(u"path=D:\\dir\\a.txt\r\n")},
      {"device namespace", Handmade(u"path=\\\\.\\PhysicalDrive0\n")},
      {"device by long form", Handmade(u"path=\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\x\n")},
      {"volume by long form", Handmade(u"path=\\\\?\\Volume{12345678-0000-0000-0000-000000000000}\\x\n")},
      {"object manager form", Handmade(u"path=\\??\\C:\\x.txt\n")},
      {"share without a share", Handmade(u"path=\\\\server\\\n")},
      {"share root only", Handmade(u"path=\\\\server\\share\\\n")},
      {"moved to another folder", Handmade(u"path=D:\\dir\\a.txt\nmoved=D:\\other\\Ab3dEf6hIj9lMn2pQr5t\n")},
      {"moved to a name not random", Handmade(u"path=D:\\dir\\a.txt\nmoved=D:\\dir\\important.docx\n")},
      {"moved to a name one too short",
       Handmade(u"path=D:\\dir\\a.txt\nmoved=D:\\dir\\Ab3dEf6hIj9lMn2pQr5\n")},
      {"moved outside the alphabet", Handmade(u"path=D:\\dir\\a.txt\nmoved=D:\\dir\\Ab3dEf6hIj9lMn2pQr5.\n")},
      {"too large", std::string(kMaxEraseRecordBytes + 2, 'A')},
      {"a path longer than any", Handmade(u"path=D:\\" + std::u16string(32800, u'x') + u"\n")},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ParseEraseRecord(c.bytes).state, EraseRecordState::Malformed) << c.name;
  EXPECT_EQ(ParseEraseRecord(good).state, EraseRecordState::Valid);
}

TEST(EraseRecord, RootOfRecordedPath) {
  EXPECT_EQ(RecordedPathRoot(L"D:\\dir\\a.txt"), L"D:\\");
  EXPECT_EQ(RecordedPathRoot(L"\\\\server\\share\\a.txt"), L"\\\\server\\share\\");
  EXPECT_EQ(RecordedPathRoot(L"\\\\?\\UNC\\srv\\sh\\a.txt"), L"\\\\?\\UNC\\srv\\sh\\");
  EXPECT_EQ(RecordedPathRoot(L"\\\\?\\E:\\a.txt"), L"\\\\?\\E:\\");
  EXPECT_EQ(RecordedPathRoot(L"a.txt"), L"");
}

TEST(EraseRecord, FileNamesOfRecords) {
  const std::wstring name = EraseRecordFileName("Ab3dEf6hIj9lMn2pQr5t");
  EXPECT_EQ(name, L"Erasing-Ab3dEf6hIj9lMn2pQr5t.txt");
  EXPECT_TRUE(IsEraseRecordFileName(name));
  for (const wchar_t *other : {L"Erasing-Ab3dEf6hIj9lMn2pQr5t.txtx", L"Erasing-Ab3dEf6hIj9lMn2pQr5.txt",
                               L"erasing-Ab3dEf6hIj9lMn2pQr5t.txt", L"Erasing-Ab3dEf6hIj9lMn2pQr5!.txt",
                               L"Vanix.log", L"Erasing-.txt"})
    EXPECT_FALSE(IsEraseRecordFileName(other)) << WideToUtf8(other);
}

TEST(EraseRecord, ReasonNamesWhereTheFileIsNow) {
  EXPECT_EQ(InterruptedEraseReason(L"D:\\a.txt", L"D:\\a.txt"),
            "the last erase of this file was interrupted: it may be partly overwritten");
  EXPECT_EQ(InterruptedEraseReason(L"D:\\a.txt", L"D:\\Ab3dEf6hIj9lMn2pQr5t"),
            "the last erase of this file was interrupted: it may be partly overwritten (the file is now "
            "D:\\Ab3dEf6hIj9lMn2pQr5t)");
}

} // namespace
} // namespace vanix
