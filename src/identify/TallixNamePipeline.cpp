// The name pipeline. The numbered comments follow the order of the steps; the
// product rules are called at the places TallixRules.h names.
#include "identify/U_TallixFct.h"

#include "identify/TallixCleaners.h"
#include "identify/TallixKeywords.h"
#include "identify/TallixReaders.h"
#include "identify/TallixRules.h"
#include "identify/TallixText.h"
#include "util/OrmandText.h"
#include "util/TextAndPath.h"

#include <algorithm>

namespace vanix {

namespace {

bool EndsWithBitnessMarker(std::string &name) {
  if (CountTokens(name, " ") <= 1)
    return false;
  // Position counts from 1 and gives 0 for no match. For "Tool (64-bit)" k is 6, so the first five
  // characters are kept and trimmed to "Tool".
  const std::size_t k = std::max({Position("(16", name), Position("(32", name), Position("(64", name)});
  // The first closing bracket must be the last character, so "Tool (64-bit) Pro" and "Tool (a)
  // (64-bit)" stay whole.
  if (k == 0 || Position(")", name) != name.size())
    return false;
  name = TrimText(LeftChars(name, static_cast<int>(k) - 1));
  return true;
}

void CutTrailingVersionWord(std::string &name) {
  if (CountTokens(name, " ") <= 1)
    return;
  const std::string word = LastToken(name, " ");
  // Both names carry a number that the rules put there on purpose: block 1 sets "DVD Flick v2",
  // and block 4 has just appended the tweaker's major version.
  if (!IsVersionWord(word) || SameText(name, "DVD Flick v2") || StartsText(name, "Ultimate Windows Tweaker"))
    return;
  name = TrimText(LeftChars(name, static_cast<int>(name.size() - word.size())));
}

void MarkInstaller(std::string &name, const FileVersionInfoRec &rec) {
  if (StartsText(rec.FileDescription, rec.ProductName) && ContainsText(" installer", rec.FileDescription))
    name = rec.FileDescription;
  if (StartsText(rec.FileDescription, "install "))
    name += " installer";
  if (EndsText(rec.FileDescription, " installationsprogramm"))
    name += " installer";
  if (EndsText(rec.FileDescription, " setup"))
    name += " installer";
  if (StartsText(rec.OriginalFilename, "setup.exe"))
    name += " installer";
  if (StartsText(rec.InternalName, "setup"))
    name += " installer";
  if (StartsText(rec.OriginalFilename, "bootstrapper.exe"))
    name += " installer";
}

} // namespace

std::string DetermineProductName(TallixHost &host, const std::string &rawPath) {
  // 1., 2.
  const std::string path = MapToSysnative(host, rawPath);
  // A keyword needs no file, so it is answered before anything is opened.
  if (const KeywordRow *keyword = FindKeyword(path))
    return keyword->name;
  const FileFacts facts = FactsOf(path);
  // 3., 4.
  const FileVersionInfoRec rec = ReadFileVersionInfo(host, path);
  // A spaced hyphen is squeezed first so that it counts as one separator.
  const int d = CountTokens(ReplaceAll(rec.FileDescription, " - ", "-"), " -");
  const int p = CountTokens(ReplaceAll(rec.ProductName, " - ", "-"), " ");
  const int i = CountTokens(rec.InternalName, " ");
  std::string name;
  // 5.-9. ProductName when short, FileDescription when it fits better.
  if (p >= 1 && p <= 4)
    name = rec.ProductName;
  bool descriptionFits = true;
  // A description with fewer words than the product name, or with a bracket, is taken only when
  // the name carries the registered sign: "Foo® Bar Suite" gives way to "Foo Bar".
  if (d < p || rec.FileDescription.find('(') != std::string::npos)
    descriptionFits = name.find('\xAE') != std::string::npos;
  bool shortDescription = d < 4;
  if (d == 4)
    shortDescription = !SameText(rec.ProductName, facts.baseName);
  bool notPrefixed = true;
  // A description that merely continues the product name does not replace it: product "Foo" with
  // description "Foo Sync Service" stays "Foo".
  if (!SameText(facts.baseName, "updater") && !SameText(rec.ProductName, "shockwave"))
    notPrefixed = rec.ProductName.empty() || !StartsString(rec.FileDescription, rec.ProductName);
  if (d > 0 && descriptionFits && shortDescription && notPrefixed)
    name = rec.FileDescription;
  // 10., 11.
  if (name.empty()) {
    // Later assignments win, so the description goes before the product name, and that before the
    // internal name.
    if (i > 0)
      name = rec.InternalName;
    if (p > 0)
      name = rec.ProductName;
    if (d > 0)
      name = rec.FileDescription;
  }
  if (i > 0 && (CountTokens(name, " ") > 6 || name.empty()))
    name = rec.InternalName;

  // Refers to name itself, so the steps below and the rule blocks edit the same text in turn.
  NameRuleContext rules{host, path, facts.folder, facts.baseName, rec, d, p, name};
  // 12., 13.
  if (ApplyFinalNameRules(rules))
    return name;
  NameRuleBlock1(rules);
  // 14.
  if (StartsString(LowerAscii(name), "http://") && !ContainsText("http://", rec.ProductName))
    name = rec.ProductName;
  if (name == "File Description")
    name = rec.ProductName;
  // 15.-17.
  NameRuleBlock2(rules);
  // Block 3 compares whole names, so stray blanks have to go first.
  name = TrimText(name);
  NameRuleBlock3(rules);
  // 18.-21.
  EndsWithBitnessMarker(name);
  NameRuleBlock4(rules);
  CutTrailingVersionWord(name);
  // Runs after the version word is cut, so the "2011" of "WinMerge 2011" stays.
  NameRuleBlock5(rules);
  // 22.-24. Trademark signs and a final dot.
  if (CountTokens(name, " ") > 1) {
    const std::string last = LastToken(name, " ");
    if (LowerAscii(last).find("(tm)") != std::string::npos)
      name = TrimText(LeftChars(name, static_cast<int>(name.size() - last.size())));
  }
  name = TrimText(ReplaceAll(name, "\x99", ""));
  if (name.size() > 1 && name.back() == '.')
    name = TrimText(name.substr(0, name.size() - 1));
  // 25.
  if (name.empty()) {
    const auto lines = ReadAirApplicationXml(host, facts.folder);
    if (!lines.empty()) {
      name = FindXmlElementText("name", lines);
      if (name.empty())
        name = FindXmlElementText("filename", lines);
    }
  }
  // 26.-31.
  MarkInstaller(name, rec);
  name = RemoveSuffixes(name, {".exe", ".dll", ".dll loader", "MFC Application", "Application",
                               "application file", "main executable"});
  name = RemovePrefixes(name, {"Main executable for", "32-Bit", "64-Bit"});
  if (!name.empty() && name.front() == '"' && name.back() == '"') {
    name.erase(0, 1);
    // A name that was a single quotation mark is already empty here, and pop_back on an empty
    // string is undefined.
    if (!name.empty())
      name.pop_back();
  }
  name = CleanUpProductText(RemovePrefixText(name, "ShInstUtil - "));
  name = RemoveSuffixes(name, {"for Windows", "for Win32", "for Windows NT", "for Windows NT/2000/XP/Vista",
                               "for Windows 98/Me/2000/XP", "for Windows XP", "for WindowsNT", "for Win2k/XP",
                               "for Windows(R)", "for Windows\xAE", "for Windows 2000/XP",
                               "for Windows 9x/Me/NT/2k/XP", "64-bit", "32-bit", " SoftwareOK.com",
                               " executable", " 64bit"});
  if (name.empty())
    name = facts.baseName;
  // 32.-35.
  NameRuleBlock6(rules);
  name = TrimText(name);
  // Existing marks are removed first, so a name that block 6 already ended with " (64 bits)" does
  // not get it twice; "Foo x64" becomes "Foo (64 bits)".
  if (IsPe64Image(host, path))
    name = RemoveSuffixText(RemoveSuffixText(name, " x64"), " (64 bits)") + " (64 bits)";
  // Comes after the fallback to the base name, so nothing fills in for a rejected text and the
  // caller gets an empty name.
  if (name == "?" || name.find("??") != std::string::npos || StartsString(name, "$"))
    name.clear();
  return name;
}

} // namespace vanix
