// The company pipeline and the company rules it applies to each candidate.
// The numbered comments follow the order of the steps; the product rules are
// called at the places TallixRules.h names.
#include "identify/U_TallixFct.h"

#include "identify/TallixCleaners.h"
#include "identify/TallixKeywords.h"
#include "identify/TallixReaders.h"
#include "identify/TallixRules.h"
#include "identify/TallixText.h"
#include "util/OrmandText.h"
#include "util/TextAndPath.h"

#include <string_view>

namespace vanix {

namespace {

// Reads one element of the AIR application XML in the folder. It is empty when the file yields no
// lines, so the caller can assign it without a check.
std::string AirElement(TallixHost &host, const std::string &folder, std::string_view element) {
  const auto lines = ReadAirApplicationXml(host, folder);
  return lines.empty() ? std::string() : FindXmlElementText(element, lines);
}

} // namespace

std::string DetermineCompany(TallixHost &host, const std::string &rawPath, const std::string &name) {
  // 1., 2.
  const std::string path = MapToSysnative(host, rawPath);
  if (const KeywordRow *keyword = FindKeyword(path))
    return keyword->company;
  const FileFacts facts = FactsOf(path);
  // 3.
  const FileVersionInfoRec rec = ReadFileVersionInfo(host, path);
  std::string company = SameText(rec.CompanyName, ", LLC") ? std::string() : rec.CompanyName;
  const std::string copyright = TrimText(rec.LegalCopyright);
  // 4.
  CompanyPreRuleContext pre{host, path, facts.folder, facts.baseName, rec, company};
  // False does not mean unchanged: the pre-rules may have put a publisher into `company`, which
  // then still goes through the rules below.
  if (ApplyCompanyPreRules(pre))
    return company;
  // 5.-7.
  company = ApplyCompanyRules(host, company, path, name);
  if (company.empty() && !copyright.empty())
    company = ApplyCompanyRules(host, copyright, path, name);
  // Cleaning can bare a name the rules did not recognise before. "2004 Chemtable" matches no rule
  // in the first pass, is cleaned to "Chemtable" and becomes "Chemtable Software" in the second.
  // When cleaning changes nothing, the second pass is skipped.
  const std::string before = company;
  company = CleanUpCopyrightText(company);
  if (company != before)
    company = ApplyCompanyRules(host, company, path, name);
  // 8.
  if (company == "?" || company.find("??") != std::string::npos)
    company.clear();
  return company;
}

std::string ApplyCompanyRules(TallixHost &host, const std::string &candidate, const std::string &path,
                              const std::string &givenName) {
  // 1.
  std::string c = candidate.substr(0, candidate.find('\r'));
  c = TrimText(c);
  if (c == "-")
    c.clear();
  // 2.
  const std::string name = givenName.empty() ? DetermineProductName(host, path) : givenName;
  const FileFacts facts = FactsOf(path);
  // The rule blocks and the clean-ups between them work on the same `c`, so each step sees what
  // the earlier ones left. Moving a step changes what later rules can match.
  CompanyRuleContext rules{host, path, facts.folder, facts.baseName, name, c};
  // 3.-13. The rule blocks, with the generic clean-ups between them.
  CompanyRuleBlock1(rules);
  // 0xAE is the registered sign in Windows-1252. It goes before the later blocks, whose rules
  // compare with the bare name.
  c = RemoveSuffixText(c, "\xAE");
  CompanyRuleBlock2(rules);
  if (EqualsAnyText(c, {"Open Source Community", "Open Source"}))
    c.clear();
  CompanyRuleBlock3(rules);
  if (SameText(c, "companyname"))
    c.clear();
  CompanyRuleBlock4(rules);
  if (SameText(c,
               "Creative Commons License \"by-nc-sa 3.0\", this program is freeware under Creative Commons "
               "License \"by"))
    c.clear();
  CompanyRuleBlock5(rules);
  c = ReplaceAll(c, "G DATA", "G Data");
  CompanyRuleBlock6(rules);
  // 14.
  if (c.empty())
    c = AirElement(host, facts.folder, "copyright");
  // 15.-17. Licence names are not makers.
  if (EqualsAnyText(c, {"GNU", "GPL", "GPL3", "See GPL licence", "See GPL license", "GNU GPL License",
                        "GNU General Public License Version 3", "under the GNU General Public License (GPL)",
                        "under the GNU General Public License", "Released under GPL",
                        "Distributed under GPL license", "Gnu General Public License (GPL, Copyleft)",
                        "GNU General Public License", "GNU General Public License v2",
                        "GNU General Public License v2.0"}))
    c.clear();
  // The first argument is the text looked for, so this clears any text that mentions the licence,
  // where the list above needs the whole text to match.
  if (ContainsText("GNU GPL", c))
    c.clear();
  c = TrimText(RemoveSuffixes(
      c, {". Code released under the GNU General Public License", ". GNU General Public License",
          ".  GNU General Public License", " - Licensed under GPL", " / GNU General Public License",
          "(GPLv3)", "(GPL v3+)", "(GPL)", "Under GPL", ", using LGPL 3 License", ": GPLv2 or commercial"}));
  c = TrimText(RemovePrefixes(
      c, {"Author: ", "Original author: ", "Developed by ", ". See LICENSE.TXT for details."}));
  // 18. A web address at the end.
  std::size_t k = Position("http://", c);
  if (k > 5 && c.find(' ', k + 6) == std::string::npos)
    c = TrimText(LeftChars(c, static_cast<int>(k) - 1));
  k = Position("www.", c);
  if (k > 9 && c.find(' ', k + 6) == std::string::npos)
    c = TrimText(LeftChars(c, static_cast<int>(k) - 1));
  // 19.-21.
  if (EndsText(c, "L.L.C."))
    c = c.substr(0, c.size() - 6) + "LLC";
  // Trimming inside the loop uncovers the next mark: "Foo (;" becomes "Foo (" and then "Foo". A
  // single remaining character is never removed.
  while (c.size() > 1 && std::string_view("-,;([").find(c.back()) != std::string_view::npos)
    c = TrimText(c.substr(0, c.size() - 1));
  // These are placeholders where a name should be; a text starting with "$" is dropped whole.
  if (EqualsAnyText(c, {"TODO:", "Company", "none", "."}) || StartsString(c, "$"))
    c.clear();
  // 22.
  return CleanUpProductText(c);
}

} // namespace vanix
