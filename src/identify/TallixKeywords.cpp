/*
 * Answers a path that is really a product code, such as "CCCP", from one fixed table and finds the
 * installed version of that product in the uninstall entries. A caller first turns the text into a
 * row, then passes the row's keyword on to get the version. The lookups differ by product, since
 * some read the version from DisplayVersion and others from the DisplayName.
 */
#include "identify/TallixKeywords.h"

#include "identify/TallixLookups.h"

#include <array>

namespace vanix {

namespace {

constexpr std::array<KeywordRow, 8> kKeywords = {{
    {Keyword::Cccp, "CCCP", "Combined Community Codec Pack", "CCCP Project"},
    {Keyword::Qta, "QTA", "QuickTime Alternative", "QuickTime Alternative Team"},
    {Keyword::Qtl, "QTL", "QuickTime Lite", "QuickTime Lite Team"},
    {Keyword::Klite, "KLITE", "K-Lite Codec Pack", "K-Lite Codec Pack Team"},
    {Keyword::Klite64, "KLITE64", "K-Lite Codec Pack (64-Bits)", "K-Lite Codec Pack Team"},
    {Keyword::KliteMega, "KLITEMEGA", "K-Lite Codec Pack (Mega)", "K-Lite Codec Pack Team"},
    {Keyword::HashTab, "HASHTAB", "HashTab", "Implbits Software"},
    {Keyword::OpenHashTab, "OPENHASHTAB", "OpenHashTab", "namazso"},
}};

} // namespace

// The match is exact, case included, so "cccp" finds no row.
const KeywordRow *FindKeyword(const std::string &path) {
  for (const KeywordRow &row : kKeywords)
    if (path == row.text)
      return &row;
  return nullptr;
}

std::string KeywordVersion(TallixHost &host, Keyword keyword) {
  switch (keyword) {
  case Keyword::Cccp:
    return FindInstalledVersion(host, "Combined Community Codec Pack");
  case Keyword::Qta:
    return FindVersionInDisplayName(host, "QuickTime Alternative");
  case Keyword::Qtl:
    return FindVersionInDisplayName(host, "QT Lite");
  case Keyword::Klite:
    return FindInstalledVersionWithout(host, "K-Lite Codec Pack", "64-bit");
  case Keyword::Klite64:
    return FindInstalledVersionWithBoth(host, "K-Lite Codec Pack", "64-bit");
  case Keyword::KliteMega:
    return FindInstalledVersion(host, "K-Lite Mega Codec Pack");
  case Keyword::HashTab:
    // "HashTab" is also part of "OpenHashTab", so an installed OpenHashTab would answer here too;
    // the result stays empty while one is found.
    return FindInstalledVersion(host, "OpenHashTab").empty() ? FindInstalledVersion(host, "HashTab")
                                                             : std::string();
  case Keyword::OpenHashTab:
    return FindInstalledVersion(host, "OpenHashTab");
  case Keyword::None:
    break;
  }
  return {};
}

} // namespace vanix
