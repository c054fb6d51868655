// The three pipelines on real images built by the test build: under Wine with
// the real host, natively with the fixture bytes served by a memory host.
#include "identify/TallixLookups.h"
#include "identify/U_TallixFct.h"
#include "identify/TallixReaders.h"

#include "FixtureFiles.h"
#include "version.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include "support/TempFolder.h"
#include "identify/SystemTallixHost.h"
#else
#include "MemoryHost.h"
#endif

namespace vanix {
namespace {

struct PipelineCase {
  const char *fixture;
  const char *name;
  const char *company;
  const char *version; // GetProductVersionText, not raw
};

const std::vector<PipelineCase> kCases = {
    {"vanix32", "Vanix", "Trelvik", VANIX_VERSION_TEXT},
    {"vanix64", "Vanix (64 bits)", "Trelvik", VANIX_VERSION_TEXT},
    {"noresource32", "noresource32", "", ""},
    {"noresource64", "noresource64 (64 bits)", "", ""},
    // Five words are too many for ProductName; seven make the InternalName win.
    {"fivewords", "Internal", "", "1.0.0.0"},
    // A description with a bracket only when the name so far has the (R) sign.
    {"toolbeta", "Tool Suite", "", "1.0.0.0"},
    {"toolbetareg", "Tool (beta)", "", "1.0.0.0"},
    {"tool25", "Tool", "", "2.5.0.0"},
    {"toolv2", "Tool", "", "2.0.0.0"},
    {"tool2010", "Tool 2010", "", "1.0.0.0"},
    {"toolword", "2.5", "", "1.0.0.0"},
    {"tool64bit", "Tool", "", "1.0.0.0"},
    {"tool64bitpro", "Tool (64-bit) Pro", "", "1.0.0.0"},
    {"setup", "Tool installer installer", "", "1.0.0.0"},
    // The FileVersion text refines a fixed version with the same high half.
    {"fileversion203", "Tool", "", "2.0.3.0"},
    // A placeholder fixed version 1.0.0.0 gives way to the FileVersion text.
    {"fileversion42", "Tool (64 bits)", "", "4.2.0.0"},
    // Read through the first translation, since the first table lacks the main texts.
    {"secondtable", "Werkzeug \x80 (64 bits)", "Beispiel GmbH", "3.1.0.7"},
    {"notranslation", "notranslation (64 bits)", "", "5.0.0.0"},
    {"unmappable", "Caf\xE9 ? (64 bits)", "Trelvik", "1.2.3.4"},
};

#if defined(_WIN32)
TallixHost &Host() { return SystemTallixHost(); }
std::string PathOf(const std::string &fixture) { return test::FixturePath(fixture); }
std::string MissingPath() { return "C:\\nowhere\\missing.exe"; }
#else
const std::string kFolder = "C:\\fixtures\\";
TallixHost &Host() {
  static test::MemoryHost host = [] {
    test::MemoryHost memory;
    for (const PipelineCase &c : kCases)
      memory.AddFixture(kFolder + c.fixture + ".exe", c.fixture);
    return memory;
  }();
  return host;
}
std::string PathOf(const std::string &fixture) { return kFolder + fixture + ".exe"; }
std::string MissingPath() { return "C:\\nowhere\\missing.exe"; }
#endif

TEST(TallixPipelineTest, IdentifiesTheFixtureImages) {
  for (const PipelineCase &c : kCases) {
    SCOPED_TRACE(c.fixture);
    const std::string path = PathOf(c.fixture);
    const TDisplayedFileInfo info = GetDisplayedFileInfo(Host(), path);
    EXPECT_EQ(info.ProductName, c.name);
    EXPECT_EQ(info.Company, c.company);
    // As the update check asks: empty name and company, not raw.
    EXPECT_EQ(GetProductVersionText(Host(), path, "", "", false), c.version);
  }
}

TEST(TallixPipelineTest, ReadsTheRecordThroughBothReaders) {
  const FileVersionInfoRec first = ReadFileVersionInfo(Host(), PathOf("vanix32"));
  EXPECT_EQ(first.FileDescription, "Vanix - Secured file deletion made easy");
  EXPECT_EQ(first.CompanyName, "Trelvik");
  EXPECT_EQ(first.FileVersion, VANIX_VERSION_TEXT);
  EXPECT_EQ(first.InternalName, "Vanix");
  EXPECT_EQ(first.LegalCopyright, "Copyright (C) Trelvik");
  EXPECT_EQ(first.OriginalFilename, "vanix.exe");
  EXPECT_EQ(first.ProductName, "Vanix");
  EXPECT_EQ(first.ProductVersion, VANIX_VERSION_TEXT);

  const FileVersionInfoRec second = ReadFileVersionInfo(Host(), PathOf("secondtable"));
  EXPECT_EQ(second.FileDescription, "Werkzeug");
  EXPECT_EQ(second.FileVersion, "3.1.0.7");   // ", " became "."
  EXPECT_EQ(second.InternalName, "werkzeug"); // not the first table's "first"
  EXPECT_EQ(second.LegalCopyright, "(c) 2005 Beispiel\xA9");
  EXPECT_EQ(second.OriginalFilename, "werkzeug.exe");
  EXPECT_EQ(second.ProductVersion, "3.1");

  EXPECT_EQ(ReadFileVersionInfo(Host(), PathOf("notranslation")), FileVersionInfoRec{});
  EXPECT_EQ(ReadFileVersionInfo(Host(), MissingPath()), FileVersionInfoRec{});
  const FileVersionInfoRec commas = ReadFileVersionInfo(Host(), PathOf("unmappable"));
  EXPECT_EQ(commas.FileVersion, "1.2.3.4");
  EXPECT_EQ(commas.ProductVersion, "1.2");
}

TEST(TallixPipelineTest, MissingFile) {
  const TDisplayedFileInfo info = GetDisplayedFileInfo(Host(), MissingPath());
  EXPECT_EQ(info.ProductName, "missing");
  EXPECT_EQ(info.Company, "");
  EXPECT_EQ(GetProductVersionText(Host(), MissingPath(), "", "", false), "");
  EXPECT_FALSE(IsPe64Image(Host(), MissingPath()));
  EXPECT_FALSE(IsPe64Image(Host(), ""));
}

// A file cut after its headers has no resources left: empty texts, the base
// name, no version; its headers still say 64-bit.
TEST(TallixPipelineTest, TruncatedImage) {
  auto bytes = test::FixtureBytes("vanix64");
  bytes.resize(0x400);
#if defined(_WIN32)
  test::TempFolder folder;
  const std::string path = folder / "cut.exe";
  test::WriteFileBytes(path, bytes);
#else
  const std::string path = "C:\\cut\\cut.exe";
  static_cast<test::MemoryHost &>(Host()).files[path] = bytes;
#endif
  EXPECT_EQ(ReadFileVersionInfo(Host(), path), FileVersionInfoRec{});
  const TDisplayedFileInfo info = GetDisplayedFileInfo(Host(), path);
  EXPECT_EQ(info.ProductName, "cut (64 bits)");
  EXPECT_EQ(info.Company, "");
  EXPECT_EQ(GetProductVersionText(Host(), path, "", "", false), "");
}

TEST(TallixPipelineTest, RawVersionIsNotNormalised) {
  EXPECT_EQ(GetProductVersionText(Host(), PathOf("tool25"), "Tool", "", true), "2.5.0.0");
  EXPECT_EQ(DetermineProductVersion(Host(), PathOf("fileversion42"), "Tool", ""), "4.2.0.0");
}

TEST(TallixPipelineTest, PseudoPathKeywords) {
  struct KeywordCase {
    const char *keyword;
    const char *name;
    const char *company;
  };
  const std::vector<KeywordCase> cases = {
      {"CCCP", "Combined Community Codec Pack", "CCCP Project"},
      {"QTA", "QuickTime Alternative", "QuickTime Alternative Team"},
      {"QTL", "QuickTime Lite", "QuickTime Lite Team"},
      {"KLITE", "K-Lite Codec Pack", "K-Lite Codec Pack Team"},
      {"KLITE64", "K-Lite Codec Pack (64-Bits)", "K-Lite Codec Pack Team"},
      {"KLITEMEGA", "K-Lite Codec Pack (Mega)", "K-Lite Codec Pack Team"},
      {"HASHTAB", "HashTab", "Implbits Software"},
      {"OPENHASHTAB", "OpenHashTab", "namazso"},
  };
  for (const KeywordCase &c : cases) {
    SCOPED_TRACE(c.keyword);
    const TDisplayedFileInfo info = GetDisplayedFileInfo(Host(), c.keyword);
    EXPECT_EQ(info.ProductName, c.name);
    EXPECT_EQ(info.Company, c.company);
    // Nothing of these is installed here.
    EXPECT_EQ(GetProductVersionText(Host(), c.keyword, "", "", false), "");
  }
  // Compared case-sensitively with the whole argument.
  EXPECT_EQ(GetDisplayedFileInfo(Host(), "cccp").ProductName, "cccp");
}

TEST(TallixPipelineTest, CompanyWebAddressPosition) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Acme:http://acme.example", "Acme:"},                            // "http://" at position 6: cut
      {"Acm:http://acme.example", "Acm:http://acme.example"},           // at position 5: whole
      {"Acme http://acme.example Ltd", "Acme http://acme.example Ltd"}, // a space follows
      {"Acme Corp www.acme.example", "Acme Corp"},                      // "www." at position 11
      {"Acme www.acme.example", "Acme www.acme.example"},               // at position 6
      {"Foo L.L.C.", "Foo LLC"},
      {"Acme (", "Acme"},
      {"GNU General Public License", ""},
      {"Author: Jane Doe", "Jane Doe"},
      {"Trelvik\r\nsecond line", "Trelvik"},
      {"-", ""},
      {"Creative Commons License \"by-nc-sa 3.0\", this program is freeware under Creative Commons License "
       "\"by",
       ""},
  };
  for (const auto &[input, expected] : cases)
    EXPECT_EQ(ApplyCompanyRules(Host(), input, PathOf("tool25"), "Tool"), expected) << input;
}

} // namespace
} // namespace vanix
