/*
 * Corrects a product name that was read from a file's version data, using tables of rows that pair
 * conditions with an action. The name pipeline builds one context and calls the blocks in turn; a
 * block gets the file's facts to test and the name itself as the value to change. What one row or
 * block writes is what later ones test, so the order of rows and blocks is part of the behaviour.
 * Rows that need files, the registry or a program's output call the small functions before the
 * tables, which reach the system through the host.
 */
#include "identify/TallixNameRules.h"

#include "util/OrmandText.h"
#include "identify/TallixLookups.h"
#include "identify/TallixRuleIni.h"
#include "identify/TallixRules.h"
#include "identify/U_TallixFct.h"
#include "identify/TallixCleaners.h"
#include "identify/TallixReaders.h"
#include "identify/U_Version.h"

#include <climits>
#include <string>

namespace vanix {

namespace {

using S = Subject;
using T = Test;

// Tests the name as the rows before have left it, while Base and FolderHas test facts that stay
// the same throughout a block.
constexpr Cond Name(T t, std::string_view text = {}) { return IfValue(t, text); }
constexpr Cond Base(T t, std::string_view text) { return If(t, S::BaseName, text); }
constexpr Cond FolderHas(std::string_view text) { return If(T::Contains, S::Folder, text); }

// Folder and relative path are joined as they are, so the folder has to end with a backslash. An
// empty file counts as missing.
bool HasContent(const RuleContext &c, const char *relative) {
  return c.host.FileHasContent(c.facts.folder + relative);
}

// The name of the executable's folder without what follows its last dot.
std::string FolderName(const RuleContext &c) {
  std::string folder = c.facts.folder;
  if (!folder.empty() && folder.back() == '\\')
    folder.pop_back();
  return FileNameWithoutExtension(folder);
}

// name + " " + number.
void AppendNumber(std::string &name, int number) {
  name += ' ';
  name += std::to_string(number);
}

bool AppendWord(std::string &name, const std::string &word) {
  name = TrimText(name) + word;
  return true;
}

// ---- Named rules that are not a table row -----------------------------------

// Long-term or current release line of a Node.js build: from the change log
// beside it, or else from what node itself reports.
bool NodeReleaseLine(RuleContext &c) {
  const std::string major = std::to_string(TTallixVersion(c.facts.rec.ProductVersion).Major);
  // For version 18.12.1 the major is 18, and the marker is the change log's link to
  // CHANGELOG_V18.md with the link text 18 and the start of the superscript that holds the release
  // line.
  const std::string marker = "CHANGELOG_V" + major + ".md\">" + major + "</a><sup>";
  const std::string changelog = c.facts.folder + "CHANGELOG.md";
  if (c.host.FileHasContent(changelog)) {
    for (const std::string &line : ReadTextLines(c.host, changelog)) {
      if (ContainsText(marker + "LTS</sup>", line)) {
        c.value += " (LTS)";
        return true;
      }
      if (ContainsText(marker + "Current</sup>", line)) {
        c.value += " (Current)";
        return true;
      }
    }
    // A change log that does not mark this major settles the matter; node is not started then.
    return false;
  }
  // The file itself is about to be run, so anything not called node is left alone.
  if (!SameText(c.facts.baseName, "node"))
    return false;
  // Node prints the code name of a long-term line and "undefined" for other releases. No output at
  // all, as when the program cannot run, leaves the name without a mark.
  const std::string out = c.host.ProgramOutput(c.facts.path, {"-pe", "process.release.lts"});
  if (StartsText(out, "undefined"))
    c.value += " (Current)";
  else if (!TrimText(out).empty())
    c.value += " (LTS)";
  return true;
}

// Extended support release of a Mozilla build: "esr" in its update settings.
bool EsrMarker(RuleContext &c) {
  std::string settings = c.facts.folder + "update-settings.ini";
  if (!c.host.FileExists(settings)) {
    const auto found = c.host.FindFilesByNameRecursive(c.facts.folder, "update-settings.ini");
    if (found.empty())
      return false;
    settings = found.front();
  }
  for (const std::string &line : ReadTextLines(c.host, settings))
    if (ContainsText("esr", line)) {
      // Leaves at the first hit, so several lines with "esr" add the mark once.
      c.value += " (ESR)";
      return true;
    }
  return false;
}

// Branded CPU-Z builds ship a readme that names the brand.
bool CpuzEdition(RuleContext &c) {
  const std::string ending = " CPU-Z Readme file";
  bool changed = false;
  for (const std::string &file : c.host.ListFilesInFolder(c.facts.folder)) {
    if (!EndsText(FileNameWithoutExtension(file), "cpuz_readme"))
      continue;
    for (const std::string &line : ReadTextLines(c.host, file))
      if (EndsText(line, ending)) {
        // The brand is what precedes the ending: "Foo CPU-Z Readme file" has 21 characters and the
        // ending 18, so "Foo" is kept and "CPU-Z" becomes "CPU-Z Foo Edition".
        c.value = c.value + " " + line.substr(0, line.size() - ending.size()) + " Edition";
        changed = true;
      }
  }
  return changed;
}

bool IsDigitAt(const std::string &s, std::size_t oneBased) {
  return s.size() >= oneBased && s[oneBased - 1] >= '0' && s[oneBased - 1] <= '9';
}

// The Flash plug-ins all call themselves "Shockwave Flash"; the file tells
// which browser a build is for.
bool FlashPlugin(RuleContext &c) {
  // Later checks overrule earlier ones: the file type first, then the ending of a FlashUtil name,
  // then "pepper" in a program's name. When none applies, the name stays as it is.
  const std::string path = LowerAscii(c.facts.path);
  const std::string &base = c.facts.baseName;
  std::string &name = c.value;
  const bool exe = path.find(".exe") != std::string::npos;
  const std::string ie = "Adobe Flash Player for Internet Explorer";
  const std::string firefox = "Adobe Flash Player for Firefox";
  const std::string chromium = "Adobe Flash Player for Opera/Chromium";
  // "Shockwave Flash " is 16 characters long, so position 17 holds the first digit of a version,
  // as in "Shockwave Flash 32.0". Block 2 runs before the pipeline cuts a trailing version word,
  // so the number is still there.
  if (name.size() > 17 && !exe && IsDigitAt(name, 17))
    name = ie;
  if (path.find(".ocx") != std::string::npos)
    name = ie;
  if (path.find(".dll") != std::string::npos) {
    name = firefox;
    if (StartsText(base, "pepflashplayer"))
      name = chromium;
  }
  if (StartsText(base, "FlashUtil")) {
    if (EndsText(base, "Plugin"))
      name = firefox;
    else if (EndsText(base, "pepper"))
      name = chromium;
    else if (EndsText(base, "ActiveX"))
      name = ie;
  }
  if (exe && ContainsText("pepper", base))
    name = chromium;
  return true;
}

// "Flash Player NN" written without the "Shockwave" word.
bool FlashPlayerNumbered(RuleContext &c) {
  // "Flash Player " has 13 characters, so position 14 is the first digit in "Flash Player 32".
  // Names without a number there stay as they are.
  if (!IsDigitAt(c.value, 14))
    return false;
  const std::string path = LowerAscii(c.facts.path);
  if (path.find(".ocx") != std::string::npos)
    c.value = "Adobe Flash Player for Internet Explorer";
  else if (path.find(".dll") != std::string::npos)
    c.value = StartsText(c.facts.baseName, "pepflashplayer") ? "Adobe Flash Player for Opera/Chromium"
                                                             : "Adobe Flash Player for Firefox";
  else
    return false;
  return true;
}

// The 64-bit Flash plug-in files carry their own version in their name.
bool Flash64(RuleContext &c) {
  const std::string tag = "64_" + ReplaceAll(c.host.FileVersionText(c.facts.path), ".", "_");
  if (!ContainsText(tag, c.facts.baseName))
    return false;
  // The pipeline strips this same ending before it adds its own to a 64-bit image, so the mark
  // does not double.
  c.value += " (64 bits)";
  return true;
}

bool PortableFirefoxLegacy(RuleContext &c) {
  const std::string ini = c.facts.folder + "App\\AppInfo\\appinfo.ini";
  if (!c.host.FileHasContent(ini))
    return false;
  const std::string name = IniFileValue(c.host, ini, "details", "name");
  if (!ContainsText("Legacy", name))
    return false;
  c.value = name;
  return true;
}

bool ZemanaProduct(RuleContext &c) {
  const std::string &base = c.facts.baseName;
  bool changed = false;
  if (ContainsText("AntiLogger", c.facts.folder) || SameText(base, "ZAM")) {
    c.value = "Zemana AntiLogger";
    changed = true;
  }
  // Both checks run, so AntiMalware wins when the folder or base name fits both.
  if (ContainsText("AntiMalware", c.facts.folder) || SameText(base, "AntiMalware")) {
    c.value = "Zemana AntiMalware";
    changed = true;
  }
  return changed;
}

bool EsetProductName(RuleContext &c) {
  const std::string ini = c.facts.folder + "SecurityProductInformation.ini";
  if (!c.host.FileHasContent(ini))
    return false;
  for (const std::string &line : ReadTextLines(c.host, ini))
    if (StartsText(line, "Name=")) {
      c.value = TrimText(line.substr(5));
      return true;
    }
  return false;
}

bool NovaPdf(RuleContext &c) {
  c.value = "novaPDF";
  if (c.host.IsProgramInstalled("doPDF"))
    c.value = "doPDF";
  return true;
}

// The free edition is checked last and wins when entries for both exist; without an entry the name
// is left alone.
bool MacriumEdition(RuleContext &c) {
  bool changed = false;
  for (const char *home : {"Macrium Reflect Home", "Macrium Reflect Home Edition"})
    if (!FindInstalledVersion(c.host, home).empty()) {
      c.value = "Macrium Reflect Home";
      changed = true;
    }
  for (const char *free : {"Macrium Reflect Free", "Macrium Reflect Free Edition"})
    if (!FindInstalledVersion(c.host, free).empty()) {
      c.value = "Macrium Reflect Free";
      changed = true;
    }
  return changed;
}

bool QbittorrentEnhanced(RuleContext &c) {
  const auto file = c.host.OpenFile(c.facts.path);
  if (!file)
    return false;
  const auto bytes = file->Bytes();
  // The view points into the file's bytes, so file must stay alive until the search is done.
  const std::string_view all(reinterpret_cast<const char *>(bytes.data()), bytes.size());
  const std::string_view marker = "qBittorrent Enhanced Edition";
  if (all.find(marker) == std::string_view::npos)
    return false;
  c.value = std::string(marker);
  return true;
}

// "Adobe Photoshop CS6 Extended" -> "Adobe Photoshop".
bool AdobeWithoutSuite(RuleContext &c) {
  const int words = CountTokens(c.value, " ");
  std::string kept;
  for (int i = 0; i < words; ++i) {
    const std::string w = GetToken(c.value, i, " ");
    if (StartsText(w, "CS"))
      break;
    if (!w.empty())
      kept += (kept.empty() ? "" : " ") + w;
  }
  c.value = TrimText(kept);
  return true;
}

bool SamsungMagician(RuleContext &c) {
  const bool dc = ContainsText("Data Center", c.value) || ContainsText("DC", c.facts.baseName);
  c.value = dc ? "Samsung Magician for Enterprise" : "Samsung Magician";
  return true;
}

// The major number is itself the year: file version 2023.1 turns "TurboTax" into "TurboTax 2023".
// The row's range of 2001 to 2099 keeps other numberings from being appended as years.
bool AppendFileVersionYear(RuleContext &c) {
  AppendNumber(c.value, TTallixVersion(c.facts.rec.FileVersion).Major);
  return true;
}

// The major number is an offset from 1994, so 28 gives 2022. With the row's range of 26 to 99 the
// years run from 2020 to 2093.
bool AppendAavYear(RuleContext &c) {
  AppendNumber(c.value, TTallixVersion(c.facts.rec.FileVersion).Major + 1994);
  return true;
}

bool UltimateWindowsTweaker(RuleContext &c) {
  std::string &name = c.value;
  const int words = CountTokens(name, " ");
  if (words > 1) {
    const std::string last = GetToken(name, words - 1, " ");
    if (IsVersionWord(last))
      name = TrimText(name.substr(0, name.size() - last.size()));
  }
  AppendNumber(name, TTallixVersion(c.facts.rec.FileVersion).Major);
  return true;
}

// ---- Conditions that are not a table row ------------------------------------

bool CompanyIsAuslogics(const RuleContext &c) {
  // Question marks may stand inside the company name as well, so they are taken out before the
  // search.
  return ContainsText("auslogics", ReplaceAll(c.facts.rec.CompanyName, "?", ""));
}

bool DvdFlickTwo(const RuleContext &c) {
  const std::string v =
      GetProductVersionText(c.host, c.facts.path, "DVD Flick", c.facts.rec.CompanyName, false);
  return VersionGreater(v, "1.307.738.0");
}

bool PortableFirefoxInfo(const RuleContext &c) { return HasContent(c, "App\\AppInfo\\appinfo.ini"); }

// A "_classic_era_" folder contains "_classic_" too; without the exclusion both rows would apply
// and the name would end in " Classic Era Classic".
bool WarcraftClassic(const RuleContext &c) {
  return ContainsText("_classic_", c.facts.folder) && !ContainsText("_classic_era", c.facts.folder);
}

bool PartitionWizardInstalled(const RuleContext &c) {
  return !FindLastWordByPrefix(c.host, "MiniTool Partition Wizard").empty();
}

bool EsetSecurityName(const RuleContext &c) {
  const std::string &n = c.value;
  return (ContainsText("ESET", n) && (ContainsText("Security", n) || ContainsText("Antivirus", n))) ||
         StartsText(n, "ESET Main GUI");
}

bool ReleaseTwo(const RuleContext &c) {
  return TTallixVersion(c.facts.rec.ProductVersion).Release == 2 ||
         TTallixVersion(c.facts.rec.FileVersion).Release == 2;
}

bool ChromiumWithoutGoogleParts(const RuleContext &c) {
  return !HasContent(c, "eventlog_provider.dll") && !HasContent(c, "nacl_irt_x86_64.nexe");
}

bool DosboxPatches(const RuleContext &c) { return HasContent(c, "Patches.txt"); }

// "Adobe Photoshop CS6" has " CS" at index 15 and qualifies. "Adobe CS6 Tools" has it at index 5
// and does not, since cutting there would leave just "Adobe".
bool AdobeSuiteWord(const RuleContext &c) {
  const auto k = c.value.find(" CS");
  return k != std::string::npos && k + 1 > 7 && CountTokens(c.value, " ") > 2;
}

bool ThunderbirdComponent(const RuleContext &c) { return c.facts.d > 1; }

// Keeps EsrMarker, which may search all subfolders, away from other makers' programs.
bool MozillaBuild(const RuleContext &c) {
  return ContainsText("mozilla", c.facts.rec.CompanyName) || ContainsText("Mozilla Firefox", c.value);
}

// The description takes over when it starts with the current name, mentions "monkey" and has at
// least as many words as the product name.
bool MonkeyDescription(const RuleContext &c) {
  const std::string &fd = c.facts.rec.FileDescription;
  return c.facts.d >= c.facts.p && StartsString(fd, c.value) && ContainsText("monkey", fd);
}

bool BleachBitPortable(const RuleContext &c) { return HasContent(c, "BleachBit.ini"); }

bool CpuzBaseName(const RuleContext &c) {
  return StartsText(c.facts.baseName, "cpuz_") || SameText(c.facts.baseName, "cpuz");
}

bool EacFolder(const RuleContext &c) { return SameText(FolderName(c), "Exact Audio Copy"); }

// Matters only while the name still contains "Shockwave Flash", that is, when FlashPlugin found no
// browser for the file.
bool FlashHelperBase(const RuleContext &c) { return EndsText(c.facts.baseName, "_sa"); }

bool WinMerge2011(const RuleContext &c) {
  return StartsText(c.facts.rec.ProductVersion, "2011.") || StartsText(c.facts.rec.ProductVersion, "0.2011.");
}

// ---- The tables ---------------------------------------------------------------

// Only while the selection steps found no name at all.
const Rule kFinal[] = {
    {{Name(T::Empty), Base(T::Equals, "gswin32"), FolderHas("gs")}, Set("GPL Ghostscript")},
    {{Name(T::Empty), Base(T::Equals, "nsis")}, Set("NSIS")},
    {{Name(T::Empty), Base(T::Equals, "EAC"), IfCheck(EacFolder)}, Set("Exact Audio Copy")},
};

// The prefix and spelling rows stand near the top, so that the comparisons below see the bare
// name. INT_MIN and INT_MAX leave a version range open at one end. The two SoftPerfect rows work
// as a pair: the first takes the ProductName, the later one puts the maker's name in front if it
// is not there. The row for "thegodfather" stands last and overrules whatever the others made of
// the name.
const Rule kBlock1[] = {
    {{Name(T::ContainsExact, "?"), IfCheck(CompanyIsAuslogics)}, ReplaceExact("?", "")},
    {{}, RemovePrefix("Sysinternals ")},
    {{}, RemovePrefix("JRiver ")},
    {{}, RemovePrefix("J. River ")},
    {{}, RemovePrefix("photools.com ")},
    {{}, ReplaceExact("OpenOffice.org", "OpenOffice")},
    {{}, ReplaceExact("G DATA", "G Data")},
    {{}, ReplaceText("Acronis TrueImage", "Acronis True Image")},
    {{Name(T::Equals, "DVD Flick"), IfCheck(DvdFlickTwo)}, Set("DVD Flick v2")},
    {{Name(T::Equals, "Skype"), IfMajor(S::ProductVersion, INT_MIN, 7)}, Set("Skype Classic")},
    {{Name(T::Equals, "PhotoFiltre"), IfMajor(S::ProductVersion, 7, INT_MAX)}, Set("PhotoFiltre Studio")},
    {{Name(T::Begins, "Mozilla Firefox, Portable Edition"), IfCheck(PortableFirefoxInfo)},
     Call(PortableFirefoxLegacy)},
    {{Name(T::Equals, "Node.js")}, Call(NodeReleaseLine)},
    {{Name(T::Equals, "TurboTax|Tax"), IfMajor(S::FileVersion, 2001, 2099)}, Call(AppendFileVersionYear)},
    {{If(T::Begins, S::CompanyName, "Akademische Arbeitsgemeinschaft Verlag"),
      Name(T::Equals, "SteuertippsCenter|ReportTool|AAV4GL-Engine"), IfMajor(S::FileVersion, 26, 99)},
     Call(AppendAavYear)},
    {{If(T::Contains, S::CompanyName, "SoftPerfect")}, Take(S::ProductName)},
    {{Name(T::Contains, "Warcraft"), FolderHas("_classic_era")},
     Call([](RuleContext &c) { return AppendWord(c.value, " Classic Era"); })},
    {{Name(T::Contains, "Warcraft"), IfCheck(WarcraftClassic)},
     Call([](RuleContext &c) { return AppendWord(c.value, " Classic"); })},
    {{Name(T::Contains, "Warcraft"), FolderHas("_PTR_")},
     Call([](RuleContext &c) { return AppendWord(c.value, " PTR"); })},
    {{Name(T::Contains, "Warcraft"), FolderHas("_Beta_")},
     Call([](RuleContext &c) { return AppendWord(c.value, " Beta"); })},
    {{Name(T::Contains, "Warcraft"), FolderHas("_Retail_")},
     Call([](RuleContext &c) { return AppendWord(c.value, " Retail"); })},
    {{Name(T::Empty), Base(T::Equals, "partitionwizard"), IfCheck(PartitionWizardInstalled)},
     Set("MiniTool Partition Wizard")},
    {{Name(T::Equals, "Advanced Malware Protection")}, Call(ZemanaProduct)},
    {{Name(T::Begins, "Zoom Meetings")}, Set("Zoom")},
    {{Name(T::Begins, "7-Zip"), Base(T::Equals, "7za")}, Set("7-Zip Standalone Console")},
    {{IfCheck(EsetSecurityName)}, Call(EsetProductName)},
    {{Name(T::Equals, "Startup"), If(T::Empty, S::CompanyName), FolderHas("novapdf")}, Call(NovaPdf)},
    {{Name(T::Contains, "Malwarebytes Anti-Exploit"), IfCheck(ReleaseTwo)}, Append(" Enterprise")},
    {{Name(T::Equals, "Macrium Reflect")}, Call(MacriumEdition)},
    {{Name(T::Begins, "Chromium"), IfCheck(ChromiumWithoutGoogleParts)}, Set("Ungoogled Chromium")},
    {{Name(T::Begins, "DOSBOX"), IfCheck(DosboxPatches)}, Set("DOSBox ECE")},
    {{Name(T::Begins, "qBitTorrent"), Base(T::Equals, "qbittorrent")}, Call(QbittorrentEnhanced)},
    {{Name(T::Contains, "putty"), Base(T::Begins, "k")}, ReplaceText("Putty", "KiTTY")},
    {{Name(T::Begins, "Adobe"), IfCheck(AdobeSuiteWord)}, Call(AdobeWithoutSuite)},
    {{Name(T::Contains, "Samsung"), Name(T::Contains, "Magician")}, Call(SamsungMagician)},
    {{Name(T::Equals, "Catalyst Control Centre")}, Set("Catalyst Control Center")},
    {{Name(T::ContainsExact, "Catalyst"), Name(T::ContainsExact, "Control")}, Set("Catalyst Control Center")},
    {{Name(T::Equals, "XBMC")}, Set("Kodi")},
    {{If(T::Contains, S::CompanyName, "SoftPerfect"), Name(T::NotBegins, "SoftPerfect ")},
     Prepend("SoftPerfect ")},
    {{If(T::Contains, S::ProductName, "thegodfather")}, Set("The GodFather")},
};

// The Firefox and Thunderbird rows compare the whole name, so they stand before EsrMarker, whose "
// (ESR)" would break the match. The projector row has to follow FlashPlugin, because it applies to
// names which that function did not replace.
const Rule kBlock2[] = {
    {{Name(T::EqualsExact, "Firefox|Minefield|Aurora"), If(T::EqualsExact, S::BaseName, "crashreporter")},
     Append(" Crash Reporter")},
    {{Name(T::EqualsExact, "Thunderbird"), Base(T::NotEquals, "thunderbird"), IfCheck(ThunderbirdComponent)},
     Take(S::FileDescription)},
    {{IfCheck(MozillaBuild)}, Call(EsrMarker)},
    {{Name(T::Empty), Base(T::Begins, "gimp")}, Set("GIMP")},
    {{Name(T::EqualsExact, "GNU Image Manipulation Program")}, Set("GIMP")},
    {{If(T::Begins, S::FileName, "xvidvfw.dll")}, Set("Xvid Video Codec")},
    {{IfCheck(MonkeyDescription)}, Take(S::FileDescription)},
    {{Name(T::ContainsExact, "Shockwave Flash")}, Call(FlashPlugin)},
    {{Name(T::BeginsExact, "Flash Player")}, Call(FlashPlayerNumbered)},
    {{Name(T::ContainsExact, "Shockwave Flash"), IfCheck(FlashHelperBase)},
     Set("Adobe Flash Player Projector")},
};

// The ACDSee rows go from general to special: the first shortens the name, then the ProductName
// picks an edition, and the last fitting row wins. "ACDSee Ultimate 10" is first cut to "ACDSee"
// and then set to "ACDSee Ultimate". The Java rows chain as well: "java" becomes "Java(TM)
// Platform SE" and, under a path with "JavaFX ", "JavaFX(TM) Platform SE".
const Rule kBlock3[] = {
    {{If(T::Contains, S::Path, "icq.exe"), Name(T::EqualsExact, "ICQ Library")}, Set("ICQ")},
    {{Name(T::EqualsExact, "java")}, Set("Java(TM) Platform SE")},
    {{Name(T::Contains, "Java(TM) "), If(T::ContainsExact, S::Path, "JavaFX ")},
     ReplaceExact("Java(TM)", "JavaFX(TM)")},
    {{Name(T::Contains, "ACDSee"), Name(T::NotContains, "pro|edit|show"),
      Base(T::NotBegins, "ACDSeeScreenRecorder")},
     Set("ACDSee")},
    {{Name(T::Contains, "ACDSee"), If(T::Contains, S::ProductName, "Photo Editor")},
     Set("ACDSee Photo Editor")},
    {{Name(T::Contains, "ACDSee"), If(T::Contains, S::ProductName, "Ultimate")}, Set("ACDSee Ultimate")},
    {{Name(T::Contains, "ACDSee"), If(T::Contains, S::ProductName, "Luxea")}, Set("ACDSee Luxea")},
    {{Name(T::Contains, "ACDSee"), If(T::Contains, S::ProductName, "Home")}, Set("ACDSee Home")},
    {{Name(T::Contains, "ACDSee"), If(T::Contains, S::ProductName, "Video Studio")},
     Set("ACDSee Video Studio")},
    {{Name(T::EqualsExact, "Malwarebytes Anti-Malware"), IfCheck([](const RuleContext &c) {
        // A program without an uninstall entry is taken for the portable edition.
        return FindInstalledVersion(c.host, "Malwarebytes Anti-Malware").empty();
      })},
     Set("Malwarebytes Anti-Malware Portable")},
    {{}, ReplaceText("MPC-HC", "Media Player Classic - Home Cinema")},
    {{}, Call([](RuleContext &c) {
       // Blanks go first, so that the two prefix rows below can match at the very start.
       c.value = TrimText(c.value);
       return true;
     })},
    {{}, RemovePrefix("Collectorz.com ")},
    {{}, RemovePrefix("_4dots")},
};

const Rule kBlock4[] = {
    {{Name(T::Begins, "Ultimate Windows Tweaker")}, Call(UltimateWindowsTweaker)},
};

const Rule kBlock5[] = {
    {{Name(T::Begins, "Winmerge"), IfCheck(WinMerge2011)}, Set("WinMerge 2011")},
};

// The first BleachBit row settles the spelling, the second adds "Portable". Flash64 relies on the
// "Adobe Flash Player for" names that block 2 has set.
const Rule kBlock6[] = {
    {{Name(T::Begins, "AsrXTU")}, Set("ASRock Extreme Tuning Utility")},
    {{Name(T::Begins, "CPU-Z"), IfCheck(CpuzBaseName)}, Call(CpuzEdition)},
    {{Name(T::Begins, "bleachbit")}, Set("BleachBit")},
    {{Name(T::Begins, "BleachBit"), IfCheck(BleachBitPortable)}, Set("BleachBit Portable")},
    {{Name(T::Contains, "adobe flash player for ")}, Call(Flash64)},
};

const std::string kNone;

RuleFacts FactsOf(const NameRuleContext &c) {
  return RuleFacts{c.path, c.folder, c.baseName, c.rec, c.d, c.p, kNone, kNone};
}

// ctx works on the context's own name, so changes last beyond this call; the facts are gathered
// anew for the block and do not include the name.
void RunNameBlock(int block, NameRuleContext &context) {
  const RuleFacts facts = FactsOf(context);
  RuleContext ctx{context.name, facts, context.host};
  RunBlock(NameRuleTable(block), ctx);
}

} // namespace

std::span<const Rule> NameRuleTable(int block) {
  switch (block) {
  case 0:
    return kFinal;
  case 1:
    return kBlock1;
  case 2:
    return kBlock2;
  case 3:
    return kBlock3;
  case 4:
    return kBlock4;
  case 5:
    return kBlock5;
  case 6:
    return kBlock6;
  }
  // Other numbers give an empty table, so such a block has no rows to apply.
  return {};
}

// True means that a row has set the name; the pipeline then returns it at once, without clean-up
// or a 64-bit mark.
bool ApplyFinalNameRules(NameRuleContext &context) {
  const RuleFacts facts = FactsOf(context);
  RuleContext ctx{context.name, facts, context.host};
  return RunFirstMatch(kFinal, ctx);
}

void NameRuleBlock1(NameRuleContext &context) { RunNameBlock(1, context); }
void NameRuleBlock2(NameRuleContext &context) { RunNameBlock(2, context); }
void NameRuleBlock3(NameRuleContext &context) { RunNameBlock(3, context); }
void NameRuleBlock4(NameRuleContext &context) { RunNameBlock(4, context); }
void NameRuleBlock5(NameRuleContext &context) { RunNameBlock(5, context); }
void NameRuleBlock6(NameRuleContext &context) { RunNameBlock(6, context); }

} // namespace vanix
