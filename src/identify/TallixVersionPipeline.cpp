// The version pipeline. The numbered comments follow the order of the steps;
// the product rules are called at the places TallixRules.h names.
#include "identify/U_TallixFct.h"

#include "identify/TallixCleaners.h"
#include "identify/TallixKeywords.h"
#include "identify/TallixReaders.h"
#include "identify/TallixRules.h"
#include "identify/TallixText.h"
#include "identify/U_Version.h"
#include "util/OrmandText.h"
#include "util/TextAndPath.h"

#include <optional>

namespace vanix {

namespace {

TTallixVersion Version(std::string_view text) { return TTallixVersion(text); }

} // namespace

// Refines one text, v, step by step. A keyword path, a block that ends the run or an early find
// returns at once; whatever gets past these is weighed against the FileVersion and ProductVersion
// texts of the resource.
std::string DetermineProductVersion(TallixHost &host, const std::string &rawPath,
                                    const std::string &givenName, const std::string &givenCompany) {
  // 1., 2.
  std::string v;
  const std::string path = MapToSysnative(host, rawPath);
  if (const KeywordRow *keyword = FindKeyword(path))
    return KeywordVersion(host, keyword->keyword);
  // 3.
  std::string name = givenName;
  std::string company = givenCompany;
  // Without a given name both values come from the displayed info, so a company given without a
  // name is overwritten.
  if (name.empty()) {
    const TDisplayedFileInfo info = GetDisplayedFileInfo(host, path);
    name = info.ProductName;
    company = info.Company;
  }
  const FileFacts facts = FactsOf(path);
  FileVersionInfoRec rec;
  // The context holds references, so the blocks see each later change to v and rec without its
  // being built again.
  VersionRuleContext rules{host, path, facts.folder, facts.baseName, name, company, rec, v};
  const auto ends = [](VersionRuleEnding ending) { return ending != VersionRuleEnding::FallThrough; };
  // 4., 5.
  if (host.FileHasContent(path)) {
    // The rows of block 1 carry no ending, so a find shows itself by v being filled.
    if (ends(VersionRuleBlock1(rules)) || !v.empty())
      return v;
  }
  if (ends(VersionRuleBlock2(rules)))
    return v;
  // 6., 7.
  v = host.FileVersionText(path);
  if (SameText(v, "File not found"))
    v.clear();
  if (ends(VersionRuleBlock3(rules)))
    return v;
  // 8. An AIR application without a version resource.
  if (v.empty()) {
    const auto resource = host.FileExists(path) ? ReadVersionResource(host, path) : std::nullopt;
    if (!resource) {
      const auto lines = ReadAirApplicationXml(host, facts.folder);
      if (!lines.empty())
        return FindXmlElementText("versionNumber", lines);
    }
  }
  // 9., 10.
  rec = ReadFileVersionInfo(host, path);
  if (ends(VersionRuleBlock4(rules)))
    return v;
  if (ends(VersionRuleRefinementStart(rules)))
    return v;
  // 11. The FileVersion text, when it only refines the fixed version.
  if (!rec.FileVersion.empty() && IsDigitsAndDots(rec.FileVersion)) {
    const std::string f = PadToFourNumbers(rec.FileVersion);
    if (Version(f).IsNewerThan(Version(v)) && Version(f).GetHigh() == Version(v).GetHigh())
      v = f;
  }
  // 12., 13. The ProductVersion text.
  const bool notepad = LowerAscii(rec.ProductName).find("notepad++") != std::string::npos;
  if (v.find('.') != std::string::npos && rec.ProductVersion.find('.') != std::string::npos) {
    const std::string pv = LeadingVersionDigits(rec.ProductVersion);
    if (Version(pv).GetHigh() > Version(v).GetHigh() && GetToken(v, 0, ".") == GetToken(pv, 0, ".") &&
        GetToken(v, 1, ".") + GetToken(v, 2, ".") != GetToken(pv, 1, ".") && !notepad)
      v = pv;
    if (v == "0.0.0.0" && Version(pv).GetHigh() > 0)
      v = pv;
  }
  // 14. Both texts, when they agree.
  {
    // Kept for the product step below, which may need a number that the replacement drops.
    const std::string before = v;
    const std::string pv = LeadingVersionDigits(rec.ProductVersion);
    const std::string fv = LeadingVersionDigits(rec.FileVersion);
    // The test compares ProductVersion with v, but the longer of the two texts is taken, and
    // FileVersion when they are equally long.
    if (Version(pv).GetHigh() == Version(fv).GetHigh() && Version(pv).IsNewerThan(Version(v)) && !notepad &&
        Version(pv).IsValid() && Version(fv).IsValid())
      v = pv.size() > fv.size() ? pv : fv;
    VersionRuleAfterBothTexts(rules, v != before, before);
  }
  // 15.-17. Placeholder versions.
  VersionRuleBeforeOneZeroChecks(rules);
  const auto isPlaceholder = [](const std::string &text) { return text == "1.0.0.0" || text == "1.0.0.1"; };
  if (isPlaceholder(v) && !rec.FileVersion.empty() && IsDigitsAndDots(rec.FileVersion))
    v = PadToFourNumbers(LeadingVersionDigits(rec.FileVersion));
  if (isPlaceholder(v)) {
    const std::string pv = LeadingVersionDigits(rec.ProductVersion);
    if (Version(pv).IsNewerThan(Version(v)))
      v = pv;
  }
  if (StartsString(v, "0.0.0")) {
    const std::string pv = LeadingVersionDigits(rec.ProductVersion);
    if (Version(pv).IsNewerThan(Version(v)))
      v = pv;
  }
  // 18.
  VersionRuleBlock5(rules);
  // The ending of block 5 needs no check, since its rules have already changed v and no step
  // follows.
  return v;
}

} // namespace vanix
