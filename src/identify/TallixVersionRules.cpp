/*
 * Supplies versions for products whose own version resource is missing, misleading or numbered in
 * an unusual way. Each table row pairs conditions with an action and an ending, and a runner binds
 * the pipeline's v, facts and host into an engine context, runs one table and translates how it
 * ended. Row order is part of the behaviour, because a later row sees the value an earlier one
 * left. What a procedure returns matters too, since an ending such as Stop takes effect when the
 * action set the value. Steps that fit no table are separate functions at the end, called from
 * inside the refinement.
 */
#include "identify/TallixVersionRules.h"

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
using E = Ending;

constexpr Cond Name(T t, std::string_view text = {}) { return If(t, S::Name, text); }
constexpr Cond Base(T t, std::string_view text) { return If(t, S::BaseName, text); }
constexpr Cond V(T t, std::string_view text = {}) { return IfValue(t, text); }

// The version text of a digits-and-dots candidate; false when it is not one.
bool TakeDigits(std::string &v, const std::string &candidate) {
  // A refused candidate leaves v untouched, so callers can pass the current value directly and
  // keep it on failure. The empty text is refused by its own test.
  if (candidate.empty() || !IsDigitsAndDots(candidate))
    return false;
  v = candidate;
  return true;
}

std::string FirstLine(TallixHost &host, const std::string &path) {
  // A missing file, an empty one and one without lines all give an empty text, so callers need no
  // check of their own.
  if (!host.FileHasContent(path))
    return {};
  const auto lines = ReadTextLines(host, path);
  return lines.empty() ? std::string() : lines.front();
}

// The view owns nothing, so callers keep the opened file in a local variable for as long as they
// search it. A file that could not be opened gives an empty view, in which no marker is found.
std::string_view WholeFile(const FileBytes *file) {
  if (!file)
    return {};
  const auto bytes = file->Bytes();
  return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
}

std::string ParentFolder(const std::string &folder) {
  std::string f = folder;
  // The trailing backslash has to go first, or the cut at the last backslash would find that one
  // and stay in the same folder.
  if (!f.empty() && f.back() == '\\')
    f.pop_back();
  return FolderUpToBackslash(f);
}

// ---- Block 1 -------------------------------------------------------------------

bool GimpVersion(RuleContext &c) {
  c.value = FindVersionInDisplayName(c.host, "gimp");
  // A text without a dot, the empty one included, does not count as a version. The second lookup
  // then replaces it, whatever it returns.
  if (c.value.find('.') == std::string::npos)
    c.value = FindInstalledVersion(c.host, "gimp");
  return true;
}

bool XvidVersion(RuleContext &c) {
  const std::string a = FindInstalledVersion(c.host, "XVid");
  const std::string b = FindVersionByFirstWord(c.host, "XVid");
  // The two lookups search in different ways and may disagree, so the greater version is used; on
  // a tie the first one stays.
  c.value = VersionGreater(b, a) ? b : a;
  return true;
}

bool XvidCodec(const RuleContext &c) {
  return StartsText(c.facts.baseName, "xvidvfw") || SameText(c.facts.name, "XVid Video Codec");
}

// Guards a row in block 1 and another in block 2. For a file with content, the second is reached
// only when the uninstall entries gave no version.
bool YamicsoftManager(const RuleContext &c) {
  return SameText(c.facts.company, "Yamicsoft") && ContainsText("Manager", c.facts.name) &&
         ContainsText("Windows", c.facts.name);
}

// ---- Block 2 -------------------------------------------------------------------

bool YamicsoftLibrary(RuleContext &c) {
  // The second word of the product name becomes part of the file name: "Windows 10 Manager" leads
  // to W10MPCL.dll.
  std::string library = "W";
  library += GetToken(c.facts.name, 1, " ");
  library += "MPCL.dll";
  return TakeSiblingVersion(c, library, false);
}

bool AshampooWinOptimizer(RuleContext &c) {
  c.value = FindInstalledVersion(c.host, "ashampoo WinOptimizer", c.facts.folder);
  // An installation in this very folder is preferred, and any other one serves as a fallback. If
  // both lookups are empty, the row's StopNonEmpty lets the pipeline go on.
  if (c.value.empty())
    c.value = FindInstalledVersion(c.host, "ashampoo WinOptimizer");
  return true;
}

bool VentoyVersion(RuleContext &c) {
  // A first line that is not made of digits and dots is refused, so the rule sets nothing and the
  // later rows still get their turn.
  return TakeDigits(c.value, FirstLine(c.host, c.facts.folder + "ventoy\\version"));
}

// ---- Block 3 -------------------------------------------------------------------

bool PartitionWizardVersion(RuleContext &c) {
  const std::string word = FindLastWordByPrefix(c.host, "MiniTool Partition Wizard");
  // The last word of a display name need not be a number, so anything but digits and dots is
  // refused and v stays empty for the later steps.
  if (word.empty() || !IsDigitsAndDots(word))
    return false;
  c.value = CanonicalVersion(word);
  return true;
}

// "Version 2.1 Build 123 Released ..." in the change log.
bool AudioConverterStudio(RuleContext &c) {
  const std::string log = c.facts.folder + "WhatsNew.txt";
  if (!c.host.FileHasContent(log))
    return false;
  for (const std::string &line : ReadTextLines(c.host, log)) {
    if (!StartsText(line, "Version ") || !ContainsText("Build", line) || !ContainsText("Released", line))
      continue;
    const std::string rest = TextAfter(line, "Version ");
    const std::string first = GetToken(rest, 0, " ");
    // The first line of the expected form decides. If its number is unusable, the search ends here
    // instead of taking an older entry further down the log.
    if (!IsDigitsAndDots(first))
      return false;
    TTallixVersion version(first);
    // The words after "Version " are counted from 0, so in "2.1 Build 123 Released" index 2 is
    // 123. A word that is no number gives build 0.
    version.Build = TextToIntDef(GetToken(rest, 2, " "), 0);
    c.value = version.ToText();
    return true;
  }
  return false;
}

// Ghostscript keeps its version in its folder name: ...\gs\gs9.50\bin\.
bool GhostscriptFolder(RuleContext &c) {
  const int parts = CountTokens(c.facts.folder, "\\");
  bool changed = false;
  for (int i = 0; i < parts; ++i) {
    const std::string part = GetToken(c.facts.folder, i, "\\");
    if (StartsText(part, "gs") && IsDigitsAndDots(part.substr(2))) {
      c.value = part.substr(2);
      changed = true;
    }
  }
  return changed;
}

bool PaintNet(RuleContext &c) {
  const std::string found = FindVersionByFirstWord(c.host, "Paint.NET");
  if (found.empty())
    return false;
  c.value = found + "." + std::to_string(TTallixVersion(c.value).Release);
  return true;
}

bool PhotoScape(RuleContext &c) {
  const auto file = c.host.OpenFile(c.facts.path);
  const std::string_view all = WholeFile(file.get());
  // The version lies between two markers in the executable's bytes. The first marker is 11 bytes
  // long and 5 more are skipped, hence the offset 16; the 5 bytes in front of the second marker
  // are left out as well.
  const auto a = all.find("IDR_LANG_EN");
  if (a == std::string_view::npos)
    return false;
  const auto b = all.find("photoscape", a + 1);
  // The offsets are unsigned, so the second marker must start at least 21 bytes after the first,
  // or the length below would wrap round. At exactly 21 the text is empty and TakeDigits refuses
  // it.
  if (b == std::string_view::npos || b < a + 16 + 5)
    return false;
  // Positions a+17 to b-5, one-based, of the text.
  const std::string found(all.substr(a + 16, b - 5 - (a + 16)));
  return TakeDigits(c.value, found);
}

// Reads the revision that stands in the program's own format string, between the marker and the
// next comma. "DOSBox %s r4025," sets the build number to 4025 and keeps the other three numbers
// of v. On failure v stays, and the row ends the pipeline either way.
bool DosBoxRevision(RuleContext &c) {
  const auto file = c.host.OpenFile(c.facts.path);
  const std::string_view all = WholeFile(file.get());
  const std::string_view marker = "DOSBox %s r";
  const auto a = all.find(marker);
  if (a == std::string_view::npos)
    return false;
  const auto start = a + marker.size();
  const auto comma = all.find(',', start);
  if (comma == std::string_view::npos)
    return false;
  const std::string revision(all.substr(start, comma - start));
  if (revision.empty() || !IsDigitsAndDots(revision))
    return false;
  TTallixVersion version(c.value);
  version.Build = TextToIntDef(revision, 0);
  c.value = version.ToText();
  return true;
}

// ---- Block 4 -------------------------------------------------------------------

bool NwjsApp(const RuleContext &c) {
  return ContainsText("NW.JS", c.facts.rec.CompanyName) && ContainsText("NWJS", c.facts.rec.ProductName);
}

// The resource of such a program names the runtime it is built on, so the application's version is
// looked up under the product name, limited to this folder. The row has no ending, so later rows
// and the refinement still work on the result.
bool NwjsInstalled(RuleContext &c) {
  const std::string found = FindInstalledVersion(c.host, c.facts.name, c.facts.folder);
  if (found.empty())
    return false;
  c.value = found;
  return true;
}

bool BleachBit(RuleContext &c) {
  // A portable copy has no uninstall entry to ask, so its version comes from the INI file beside
  // it. Either source may give an empty text, in which case StopNonEmpty lets the block go on.
  if (ContainsText("Portable", c.facts.name))
    c.value = IniFileValue(c.host, c.facts.folder + "BleachBit.ini", "bleachbit", "version");
  else
    c.value = FindInstalledVersion(c.host, "Bleachbit");
  return true;
}

bool OpenVpnConnect(RuleContext &c) {
  const std::string &fv = c.facts.rec.FileVersion;
  if (fv.empty() || !IsDigitsAndDots(fv))
    return false;
  TTallixVersion version(c.facts.rec.ProductVersion);
  // The first number of FileVersion serves as the build of ProductVersion: 3.4.2 and a FileVersion
  // of 3160 give 3.4.2 with build 3160.
  version.Build = TTallixVersion(fv).Major;
  c.value = version.ToText();
  return true;
}

bool PowerShell(RuleContext &c) {
  // Windows PowerShell lives in a folder named v1.0 whatever its real version, so the path stands
  // for 5.1. In other folders v is kept, and StopAlways makes it the result.
  if (ContainsText("WindowsPowerShell\\v1.0\\", c.facts.folder))
    c.value = "5.1";
  return true;
}

bool TakeProductVersionDigits(RuleContext &c) { return TakeDigits(c.value, c.facts.rec.ProductVersion); }
bool TakeFileVersionDigits(RuleContext &c) { return TakeDigits(c.value, c.facts.rec.FileVersion); }
// Unlike the two procedures above, this one sets the value without a check, so text behind the
// leading number does not make it refuse.
bool TakeLeadingProductVersion(RuleContext &c) {
  c.value = LeadingVersionDigits(c.facts.rec.ProductVersion);
  return true;
}

bool CrystalDiskInfo(RuleContext &c) {
  c.value = c.facts.rec.ProductVersion;
  const std::string installed = FindInstalledVersion(c.host, "CrystalDiskInfo");
  const TTallixVersion mine(c.value), theirs(installed);
  // The installed entry may only refine the version within the same major and minor number. With
  // 8.17 in the resource, an installed 8.17.5 is taken but a 9.1 is not, as it belongs to another
  // copy.
  if (theirs.Major == mine.Major && theirs.Minor == mine.Minor && theirs.IsNewerThan(mine))
    c.value = installed;
  return true;
}

// Trader Workstation numbers 10.x builds as 1.x in the resource.
bool TraderWorkstation(RuleContext &c) {
  // The row's condition guarantees that v begins with "1.", so dropping two characters is valid
  // and removes just that prefix: 1.19.2 becomes 10.19.2.
  const std::string candidate = "10." + c.value.substr(2);
  const std::string three =
      GetToken(candidate, 0, ".") + "." + GetToken(candidate, 1, ".") + "." + GetToken(candidate, 2, ".");
  // The new number is accepted only when ProductVersion contains its first three parts; otherwise
  // v is left as it was and the row does not stop the pipeline.
  if (!ContainsText(three, c.facts.rec.ProductVersion))
    return false;
  c.value = candidate;
  return true;
}

// A day.month.year date: the year becomes the major number, the day the release.
bool FarbarDate(RuleContext &c) {
  TTallixVersion version(c.value);
  // The ranges decide whether the numbers can be a date at all. 15.3.2024 passes and becomes
  // 2024.3.15, which then compares correctly by age; a value already in that order has a major
  // number above 31 and is left alone.
  if (version.Major < 1 || version.Major > 31 || version.Minor < 1 || version.Minor > 12 ||
      version.Release < 2001 || version.Release > 2099)
    return false;
  const int day = version.Major;
  version.Major = version.Release;
  version.Release = day;
  c.value = version.ToText();
  return true;
}

bool AdwCleaner(RuleContext &c) {
  const TTallixVersion fv(c.facts.rec.FileVersion);
  if (fv.Release + fv.Build <= 0 || fv.Major >= 5)
    return false;
  c.value = std::to_string(fv.Major) + "." + std::to_string(fv.Minor) + std::to_string(fv.Release) +
            std::to_string(fv.Build);
  return true;
}

// ---- Block 5 -------------------------------------------------------------------

bool ReleaseToZero(RuleContext &c) {
  TTallixVersion version(c.value);
  version.Release = 0;
  c.value = version.ToText();
  return true;
}

bool BuildToZero(RuleContext &c) {
  TTallixVersion version(c.value);
  version.Build = 0;
  c.value = version.ToText();
  return true;
}

bool InternetDownloadManager(RuleContext &c) {
  BuildToZero(c);
  if (EndsText(c.value, ".0"))
    c.value.resize(c.value.size() - 2);
  return true;
}

bool OpenOffice(RuleContext &c) {
  c.value = OpenOfficeVersion(c.host);
  return true;
}

bool WesternDigital(RuleContext &c) {
  // The lookup uses the product name itself, so one row can serve both products it lists.
  return TakeDigits(c.value, FindInstalledVersion(c.host, c.facts.name));
}

bool MalwarebytesName(const RuleContext &c) {
  // The bitness mark is removed so that the exact comparison holds for 64-bit names too. The
  // ".exe" test keeps mbam.dll from matching, which the procedure below passes on under the same
  // product name.
  const std::string name = RemoveSuffixText(c.facts.name, " (64 bits)");
  return (SameText(name, "Malwarebytes") ||
          (ContainsText("Malwarebytes Anti-Malware", name) && !ContainsText("clean", name))) &&
         ContainsText(".exe", c.facts.path);
}

bool Malwarebytes(RuleContext &c) {
  std::string best;
  // The file's own folder is tried before its parent. The first mbam.dll with content ends the
  // search, even if no version comes out of it.
  for (const std::string &folder : {c.facts.folder, ParentFolder(c.facts.folder)}) {
    const std::string dll = folder + "mbam.dll";
    if (!folder.empty() && c.host.FileHasContent(dll)) {
      best = GetProductVersionText(c.host, dll, c.facts.name, c.facts.company, false);
      break;
    }
  }
  const std::string looked = MalwarebytesVersion(c.host, c.facts.folder, false);
  // The library and the installed entry or change log may be of different age, so the greater
  // version wins. The result replaces v even when neither source gave one.
  if (VersionGreater(looked, best))
    best = looked;
  c.value = best;
  return true;
}

bool JavaPlatform(RuleContext &c) {
  const std::string beside = c.facts.folder + "java.exe";
  // The java.exe in the same folder speaks for the other programs of the platform. The path
  // comparison keeps a file from being asked for its own version.
  if (c.host.FileHasContent(beside) && !SameText(beside, c.facts.path)) {
    c.value = GetProductVersionText(c.host, beside, c.facts.name, c.facts.company, false);
    return true;
  }
  // Three levels up from the program's folder, a Java folder is searched as a second chance. The
  // first hit alone is considered; if it is the file itself, v stays.
  const auto found = c.host.FindFilesByNameRecursive(c.facts.folder + "..\\..\\..\\Java\\", "java.exe");
  if (found.empty() || SameText(found.front(), c.facts.path))
    return false;
  c.value = GetProductVersionText(c.host, found.front(), c.facts.name, c.facts.company, false);
  return true;
}

bool EaseUs(RuleContext &c) {
  // The component words are cut because the lookup is for the product as a whole: "EaseUS
  // Partition Master Loader" is looked up as "EaseUS Partition Master". Trimming removes the blank
  // left at the end.
  const std::string name =
      TrimText(ReplaceAllText(ReplaceAllText(c.facts.name, "Main Application", ""), "Loader", ""));
  const std::string found = FindInstalledVersion(c.host, name);
  if (found.empty())
    return false;
  c.value = found;
  return true;
}

bool AcrobatReaderSpeedLauncher(RuleContext &c) {
  const std::string reader = c.facts.folder + "AcroRd32.exe";
  if (!c.host.FileHasContent(reader))
    return false;
  const std::string theirs = GetProductVersionText(c.host, reader, c.facts.name, c.facts.company, false);
  const TTallixVersion a(theirs), b(c.value);
  // The reader's version is used only when major and minor agree with the launcher's own, so a
  // reader of another release line cannot lend its number.
  if (a.Major != b.Major || a.Minor != b.Minor)
    return false;
  c.value = theirs;
  return true;
}

bool BraveShift(RuleContext &c) {
  const TTallixVersion v(c.value);
  TTallixVersion shifted;
  shifted.Major = v.Minor;
  shifted.Minor = v.Release;
  shifted.Release = v.Build;
  shifted.Build = 0;
  c.value = shifted.ToText();
  return true;
}

bool PortableAppsLauncher(RuleContext &c) {
  // The launcher is asked about the program it starts, found by name: for FooPortable.exe the
  // wanted executable is Foo.exe among the files of the App folder.
  const std::string wanted = RemoveSuffixText(c.facts.baseName, "Portable");
  for (const std::string &exe : c.host.FindFilesByExtension(c.facts.folder + "App\\", ".exe")) {
    if (!SameText(FileNameWithoutExtension(exe), wanted) || SameText(exe, c.facts.path))
      continue;
    const std::string found = GetProductVersionText(c.host, exe, "", "", false);
    if (IsUsableVersionText(found)) {
      c.value = found;
      return true;
    }
    // Only the first executable of that name is asked. If its version is unusable, the package's
    // own INI file decides, not a further copy.
    break;
  }
  const std::string package =
      IniFileValue(c.host, c.facts.folder + "App\\AppInfo\\appinfo.ini", "version", "PackageVersion");
  // A package version such as "1.2 rev 3" becomes 1.2.3. A missing file or key gives an empty
  // text, which replaces v as well.
  c.value = ReplaceAll(package, " rev ", ".");
  return true;
}

bool TorBrowser(RuleContext &c) {
  // Cleared first because TakeDigits keeps the old value when it refuses. Without this, the
  // version found earlier would pass for the bundle's whenever the change log is missing or begins
  // differently.
  c.value.clear();
  const std::string line =
      RemovePrefixText(FirstLine(c.host, c.facts.folder + "TorBrowser\\Docs\\changelog.txt"), "Tor Browser ");
  // From "Tor Browser 13.0.1 - ..." the prefix is already gone, so the first word is 13.0.1.
  TakeDigits(c.value, GetToken(line, 0, " "));
  return true;
}

bool MadVr(RuleContext &c) {
  // An unreadable change log has to give an empty version here too, not the one from the resource.
  // A first line "v0.92.17" gives 0.92.17.
  c.value.clear();
  const std::string line = RemovePrefixText(FirstLine(c.host, c.facts.folder + "changelog.txt"), "v");
  TakeDigits(c.value, TrimText(line));
  return true;
}

bool Jv16(RuleContext &c) {
  TTallixVersion v(c.value);
  // Only a bare year is moved: 2017.0.0.0 becomes 0.2017.0.0. A value with any further number, or
  // with a major number up to 2000, stays as it is.
  if (v.Major <= 2000 || v.Minor != 0 || v.Release != 0 || v.Build != 0)
    return false;
  v.Minor = v.Major;
  v.Major = 0;
  c.value = v.ToText();
  return true;
}

bool SoftMaker(RuleContext &c) {
  const TTallixVersion v(c.value);
  // Only versions that begin with a year are reordered, so other numbering schemes pass unchanged.
  if (v.Major < 2001 || v.Major > 2099)
    return false;
  // A second object takes the numbers, so none is overwritten before it is read. The build moves
  // behind the year and the other two follow: 2021.1.2.1032 becomes 2021.1032.1.2.
  TTallixVersion r;
  r.Major = v.Major;
  r.Minor = v.Build;
  r.Release = v.Minor;
  r.Build = v.Release;
  c.value = r.ToText();
  return true;
}

bool UltimateTagScanner(RuleContext &c) {
  TTallixVersion r(c.facts.rec.ProductVersion);
  const TTallixVersion fv(c.facts.rec.FileVersion);
  int release = fv.Release;
  // Major and minor come from ProductVersion, while the release joins the digits of two
  // FileVersion numbers. A round release loses its zero when the build has two digits or more:
  // release 20 and build 15 give 215, but release 20 and build 5 give 205.
  if (release > 9 && release % 10 == 0 && fv.Build > 9)
    release /= 10;
  r.Release = TextToIntDef(std::to_string(release) + std::to_string(fv.Build), 0);
  r.Build = 0;
  c.value = r.ToText();
  return true;
}

// ---- The tables ------------------------------------------------------------------

const Rule kBlock1[] = {
    {{Base(T::Equals, "unlocker")}, LookUp(Lookup::InstalledVersionInFolder, "Unlocker", true)},
    {{Base(T::Begins, "gimp")}, Call(GimpVersion)},
    {{Base(T::Begins, "glimpse")}, LookUp(Lookup::InstalledVersion, "glimpse")},
    {{Base(T::Begins, "ff_vfw")}, Call([](RuleContext &c) {
       c.value = FfdshowVersion(c.host);
       return true;
     })},
    {{IfCheck(XvidCodec)}, Call(XvidVersion)},
    {{Base(T::Begins, "launchy")}, LookUp(Lookup::SecondWordByFirstWord, "launchy")},
    {{Base(T::Equals, "eac")}, LookUp(Lookup::InstalledVersion, "Exact Audio Copy")},
    {{Name(T::Contains, "ashampoo snap")}, LookUp(Lookup::InstalledVersion, "ashampoo snap")},
    {{IfCheck(YamicsoftManager)}, Call([](RuleContext &c) {
       c.value = YamicsoftVersion(c.host);
       return true;
     })},
};

// A sibling row stops the pipeline only when its file gave a version, so a missing file lets the
// later rows try. Among the lookups, StopNonEmpty goes on after an empty result, while the
// StopAlways rows for JDownloader and Inno Setup accept even an empty version as final.
const Rule kBlock2[] = {
    // Sibling files that carry the product's version.
    {{IfCheck(YamicsoftManager)}, Call(YamicsoftLibrary), E::Stop},
    {{Base(T::Equals, "GlyphClient")}, SiblingOf("GlyphClientApp.exe"), E::Stop},
    {{Base(T::Equals, "wweb32")}, SiblingOf("wwnotray.exe"), E::Stop},
    {{Base(T::Equals, "RevoUPort")}, SiblingOf("x86\\RevoUn.exe"), E::Stop},
    {{Base(T::Equals, "RevoUPPort|RevoUninstallerProPortable")}, SiblingOf("x86\\RevoUnPro.exe"), E::Stop},
    {{Base(T::Equals, "StartUI|avcenter")}, SiblingOf("avshadow.exe"), E::Stop},
    {{Base(T::Equals, "WindscribeLauncher")}, SiblingOf("Windscribe.exe"), E::Stop},
    {{Name(T::Begins, "Librewolf Portable")}, SiblingOf("Librewolf\\Librewolf.exe"), E::Stop},
    {{IfCheck([](const RuleContext &c) {
       return SameText(c.facts.baseName, "ubisoftconnect") || ContainsText("Uplay", c.facts.baseName);
     })},
     SiblingOf("upc.exe|UbisoftGameLauncher.exe"),
     E::Stop},
    {{Name(T::Contains, "CloudBuckit")}, SiblingOf("bin\\CloudBuckItApp.exe"), E::Stop},
    {{Name(T::Contains, "Airdroid")}, SiblingOf("AirDroid.exe"), E::Stop},
    {{Name(T::Contains, "O&O Defrag")}, SiblingOf("oodag.exe"), E::Stop},
    {{Base(T::Equals, "mbae-test")}, SiblingOf("mbae.exe", true), E::Stop},
    // Installed-program lookups.
    {{IfCheck([](const RuleContext &c) {
       // The form with a bracket is tested separately, so that other names that merely begin with
       // "Vuze" stay out.
       return SameText(c.facts.name, "Vuze") || StartsText(c.facts.name, "Vuze (");
     })},
     LookUp(Lookup::InstalledVersion, "Vuze"),
     E::StopNonEmpty},
    {{If(T::Equals, S::NameNo64, "Radeon Software")},
     LookUp(Lookup::InstalledVersion, "AMD Software"),
     E::StopNonEmpty},
    {{Name(T::Equals, "ChrisPCWEI")},
     LookUp(Lookup::VersionInDisplayName, "ChrisPC Win Experience Index"),
     E::StopNonEmpty},
    {{Name(T::Equals, "Ashampoo WinOptimizer")}, Call(AshampooWinOptimizer), E::StopNonEmpty},
    {{Name(T::Begins, "Ventoy")}, Call(VentoyVersion), E::StopNonEmpty},
    {{Name(T::Equals, "JDownloader")}, LookUp(Lookup::InstalledVersion, "JDownloader"), E::StopAlways},
    {{Name(T::Contains, "Inno Setup"), Base(T::Equals, "compil32")},
     LookUp(Lookup::InstalledVersion, "Inno Setup"),
     E::StopAlways},
};

// Works on the fixed file version, so an empty value here means that the file had none. Rows
// without an ending hand their find to the later refinement, which may still replace it.
const Rule kBlock3[] = {
    {{Base(T::Equals, "partitionwizard"), V(T::Empty)}, Call(PartitionWizardVersion), E::Stop},
    {{Name(T::Equals, "AudioConverter Studio")}, Call(AudioConverterStudio)},
    {{Base(T::Equals, "gswin32"), V(T::Empty)}, Call(GhostscriptFolder)},
    {{V(T::EqualsExact, "0.0.0.0"), Name(T::EqualsExact, "Google Chrome")},
     Call([](RuleContext &c) {
       c.value = HighestVersionSubfolder(c.host, c.facts.path);
       return true;
     }),
     E::Stop},
    {{Name(T::Equals, "Paint.NET")}, Call(PaintNet), E::StopAlways},
    {{Name(T::Equals, "photoscape")}, Call(PhotoScape), E::StopAlways},
    {{Base(T::Equals, "dosbox")}, Call(DosBoxRevision), E::StopAlways},
};

// An Exclusive row protects its value from the refinement, which would weigh it against the
// version strings once more. Clearing the value with that ending makes the final version empty for
// Advanced SystemCare programs other than ASC. The last three rows have no ending, so their
// results are refined like any other version.
const Rule kBlock4[] = {
    // Before the chain.
    {{IfCheck(NwjsApp)}, Call(NwjsInstalled)},
    {{Base(T::Contains, "IObitUnlocker")}, LookUp(Lookup::InstalledVersionInFolder, "Unlocker", true)},
    {{Name(T::Contains, "Bleachbit"), V(T::Empty)}, Call(BleachBit), E::StopNonEmpty},
    {{Base(T::Equals, "OpenVPNConnect")}, Call(OpenVpnConnect), E::Stop},
    {{Name(T::Begins, "PowerShell")}, Call(PowerShell), E::StopAlways},
    // The chain.
    {{Name(T::Equals, "Grammarly")}, Call(TakeProductVersionDigits), E::Exclusive},
    {{Name(T::Equals, "Dell Display Manager")}, Call(TakeFileVersionDigits), E::Exclusive},
    {{Name(T::Equals, "CrystalDiskInfo"), If(T::NotContains, S::Company, "PortableApps.com")},
     Call(CrystalDiskInfo),
     E::Exclusive},
    {{Name(T::Begins, "Advanced SystemCare"), Base(T::NotEquals, "ASC")}, ClearValue(), E::Exclusive},
    {{If(T::Equals, S::FileName, "Instantbird.exe"), If(T::Contains, S::ProductName, "Instantbird")},
     Call(TakeLeadingProductVersion),
     E::Exclusive},
    {{If(T::Equals, S::FileName, "seamonkey.exe"), If(T::Contains, S::ProductName, "SeaMonkey")},
     Call(TakeLeadingProductVersion),
     E::Exclusive},
    {{If(T::Equals, S::FileName, "sunbird.exe"), If(T::Contains, S::ProductName, "Sunbird")},
     Call(TakeLeadingProductVersion),
     E::Exclusive},
    {{If(T::Equals, S::FileName, "palemoon.exe"), If(T::Contains, S::ProductName, "Pale Moon")},
     Call(TakeLeadingProductVersion),
     E::Exclusive},
    {{Name(T::Equals, "Trader WorkStation"), V(T::BeginsExact, "1.")}, Call(TraderWorkstation), E::Stop},
    {{Name(T::Begins, "PotPlayer"), V(T::EqualsExact, "0.0.0.0")},
     SiblingOf("PotPlayer.dll|PotPlayer64.dll")},
    {{Name(T::Begins, "Farbar Recovery Scan Tool")}, Call(FarbarDate)},
    {{Name(T::Begins, "AdwCleaner")}, Call(AdwCleaner)},
};

// No row here has an ending, so each one whose conditions hold acts in turn on the text the
// previous ones left. The renumbering rows come last and therefore work on the final figures; a
// new row that fetches a version belongs above them.
const Rule kBlock5[] = {
    {{Name(T::Equals, "ThreatFire")}, Take(S::ProductVersion)},
    {{Name(T::Equals, "Skype|Skype Classic"), If(T::ContainsExact, S::Company, "Skype")},
     Call(ReleaseToZero)},
    {{Name(T::Begins, "Internet Download Manager")}, Call(InternetDownloadManager)},
    {{Name(T::Contains, "OpenOffice"), If(T::Contains, S::Company, "OpenOffice.org")}, Call(OpenOffice)},
    {{Name(T::Contains, "LibreOffice"), If(T::Contains, S::Company, "Document Foundation")},
     LookUp(Lookup::InstalledVersion, "libreoffice")},
    {{Name(T::Equals, "WD Security|WD Drive Utilities"), If(T::Contains, S::Company, "Western Digital")},
     Call(WesternDigital)},
    {{IfCheck(MalwarebytesName)}, Call(Malwarebytes)},
    {{Name(T::Contains, "Java"), Name(T::Contains, "Platform SE"), Base(T::NotEquals, "java")},
     Call(JavaPlatform)},
    {{Name(T::Contains, "easeus")}, Call(EaseUs)},
    {{Base(T::Equals, "reader_sl")}, Call(AcrobatReaderSpeedLauncher)},
    {{Name(T::Begins, "Brave Browser"), IfMajor(S::Value, 71, 199)}, Call(BraveShift)},
    {{If(T::EqualsExact, S::Company, "PortableApps.com")}, Call(PortableAppsLauncher)},
    {{Name(T::Begins, "Tor Browser")}, Call(TorBrowser)},
    {{Name(T::Begins, "madVR")}, Call(MadVr)},
    // Versions numbered otherwise than the update server expects.
    {{Name(T::Equals, "jv16 PowerTools")}, Call(Jv16)},
    {{If(T::Begins, S::Company, "SoftMaker ")}, Call(SoftMaker)},
    {{Name(T::Contains, "Spybot - Search & Destroy")}, Call(BuildToZero)},
    {{Name(T::Equals, "Ultimate TagScanner")}, Call(UltimateTagScanner)},
};

const std::string kNone;

VersionRuleEnding ToEnding(BlockEnd end) {
  switch (end) {
  case BlockEnd::Continue:
    return VersionRuleEnding::FallThrough;
  case BlockEnd::Stop:
    return VersionRuleEnding::Stop;
  case BlockEnd::Exclusive:
    return VersionRuleEnding::Exclusive;
  }
  return VersionRuleEnding::FallThrough;
}

RuleFacts FactsOf(const VersionRuleContext &c) {
  // The two word counts stay 0 because no version rule in these tables reads them. The other
  // members are references into the context, which must outlive the facts.
  return RuleFacts{c.path, c.folder, c.baseName, c.rec, 0, 0, c.name, c.company};
}

VersionRuleEnding RunVersionBlock(int block, VersionRuleContext &context) {
  // The facts need a named variable because the engine's context keeps a reference to them. The
  // value it gets is the pipeline's own v, so the rules change it in place.
  const RuleFacts facts = FactsOf(context);
  RuleContext ctx{context.v, facts, context.host};
  return ToEnding(RunEndingBlock(VersionRuleTable(block), ctx));
}

std::string CleanVersionOf(RegistryKeyReader &entry) {
  return CleanDisplayVersion(entry.ReadString("DisplayVersion"));
}

} // namespace

std::span<const Rule> VersionRuleTable(int block) {
  switch (block) {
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
  }
  // An unknown block number gives an empty table, so there is no rule to run.
  return {};
}

std::string FfdshowVersion(TallixHost &host) {
  std::string v = FindInstalledVersion(host, "ffdshow");
  if (v.empty()) {
    if (auto key = host.OpenRegistryKey(RegistryHive::LocalMachine, "SOFTWARE\\GNU\\ffdshow\\")) {
      const auto revision = key->ReadInteger("revision");
      if (revision && *revision != 0) {
        // The revision tells the release line, and both limits are exclusive: 4500 gives 1.2.4500,
        // 4000 gives 1.1.4000 and 3402 still gives 1.0.3402. A revision of 0 counts as missing.
        const char *line = *revision > 4422 ? "1.2." : *revision > 3402 ? "1.1." : "1.0.";
        v = line + std::to_string(*revision);
      }
    }
  }
  std::string system = host.SystemFolder();
  if (!system.empty() && system.back() != '\\')
    system += '\\';
  if (!system.empty()) {
    const std::string dll = host.FileVersionText(system + "ff_vfw.dll");
    if (IsUsableVersionText(dll)) {
      const TTallixVersion theirs(dll), mine(v);
      // The codec library may correct the minor number but not bring in another revision: with v
      // at 1.1.4500, a library version 1.2.4500 is taken and 1.2.4600 is not.
      if (theirs.Release == mine.Release && theirs.Minor > mine.Minor)
        v = theirs.ToText();
    }
  }
  return v;
}

std::string YamicsoftVersion(TallixHost &host) {
  const std::string root = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  const auto uninstall = host.OpenRegistryKey(RegistryHive::CurrentUser, root);
  if (!uninstall)
    return {};
  std::string result;
  for (const std::string &sub : uninstall->SubkeyNames()) {
    const auto entry = host.OpenRegistryKey(RegistryHive::CurrentUser, root + sub + "\\");
    // Entries that lack one of the values, or hold a name or publisher that is not text, are
    // passed over before anything is read from them.
    if (!entry || !entry->IsStringValue("DisplayName") || !entry->IsStringValue("Publisher") ||
        !entry->ValueExists("DisplayVersion"))
      continue;
    const std::string name = entry->ReadString("DisplayName");
    // The loop does not stop at a match, so among several fitting entries the last one listed
    // decides.
    if (SameText(entry->ReadString("Publisher"), "Yamicsoft") && ContainsText("Manager", name) &&
        ContainsText("Windows", name))
      result = CleanVersionOf(*entry);
  }
  return result;
}

std::string OpenOfficeVersion(TallixHost &host) {
  std::string v = FindInstalledVersion(host, "openoffice.org");
  if (!v.empty())
    return v;
  const std::string inName = FindVersionInDisplayName(host, "openoffice");
  if (inName.empty())
    return {};
  TTallixVersion version(inName);
  // The display name gives the main numbers, and the third number of the installed version becomes
  // the build: 4.1.14 in the name and an entry of 4.114.9811 give 4.1.14 with build 9811.
  version.Build = TTallixVersion(FindInstalledVersion(host, "openoffice")).Release;
  return version.ToText();
}

std::string MalwarebytesVersion(TallixHost &host, const std::string &folder, bool antiRansomware) {
  // The first word alone is kept, so words behind the number do not get into the version. The
  // antiRansomware flag matters only for the second lookup, made when this one finds nothing.
  std::string v = GetToken(FindInstalledVersion(host, "Malwarebytes Anti-Malware"), 0, " ");
  if (v.empty())
    v = GetToken(FindInstalledVersion(host, antiRansomware ? "Malwarebytes Anti-Ransomware version"
                                                           : "Malwarebytes version"),
                 0, " ");
  if (!v.empty())
    return v;
  const std::string line = TrimText(FirstLine(host, folder + "changes.txt"));
  if (line.empty())
    return {};
  // With no installed entry, the last word of the change log's first line is taken as the version.
  return CanonicalVersion(GetToken(line, CountTokens(line, " ") - 1, " "));
}

// Turns a text such as "25.0 (14273)" into four numbers. "25.0" is copied, the blank adds a dot
// and stops the copying, the bracket starts it again, and the padding completes 25.0.14273.0.
std::string RebuildWinZipVersion(const std::string &productVersion) {
  std::string out;
  bool copying = true;
  // The last character is not read; in the bracketed form it is the closing bracket.
  for (std::size_t i = 0; i + 1 < productVersion.size(); ++i) {
    const char ch = productVersion[i];
    if ((ch >= '0' && ch <= '9') || ch == '.') {
      if (copying)
        out += ch;
      continue;
    }
    // Any character other than a digit or dot ends the copying, and only an opening bracket
    // resumes it, so digits after other text are skipped.
    copying = ch == '(';
    if (!out.empty() && out.back() != '.')
      out += '.';
  }
  // Trailing dots go before the padding, so that each added ".0" follows a number. An empty result
  // stays empty instead of turning into zeros.
  while (!out.empty() && out.back() == '.')
    out.pop_back();
  while (!out.empty() && CountTokens(out, ".") < 4)
    out += ".0";
  return out;
}

VersionRuleEnding VersionRuleBlock1(VersionRuleContext &context) { return RunVersionBlock(1, context); }
VersionRuleEnding VersionRuleBlock2(VersionRuleContext &context) { return RunVersionBlock(2, context); }
VersionRuleEnding VersionRuleBlock3(VersionRuleContext &context) { return RunVersionBlock(3, context); }
VersionRuleEnding VersionRuleBlock4(VersionRuleContext &context) { return RunVersionBlock(4, context); }
VersionRuleEnding VersionRuleBlock5(VersionRuleContext &context) { return RunVersionBlock(5, context); }

VersionRuleEnding VersionRuleRefinementStart(VersionRuleContext &context) {
  // If the path has no separator, the search returns npos and adding 1 wraps to 0, so the whole
  // path is taken as the file name.
  const std::string file = LowerAscii(context.path.substr(context.path.find_last_of("\\:") + 1));
  // The prefix "wz" alone is too weak a sign, so it counts only while v begins with "1.".
  const bool winzip =
      file.find("winzip") != std::string::npos || (StartsString(file, "wz") && StartsString(context.v, "1."));
  if (!winzip)
    return VersionRuleEnding::FallThrough;
  // The rebuilt text is final even when it is empty, as it is for an empty ProductVersion.
  context.v = RebuildWinZipVersion(context.rec.ProductVersion);
  return VersionRuleEnding::Stop;
}

void VersionRuleAfterBothTexts(VersionRuleContext &context, bool replaced, const std::string &before) {
  if (!replaced || !ContainsText("Total Commander", context.name))
    return;
  const int build = TTallixVersion(before).Build;
  if (build > 0) {
    context.v += '.';
    context.v += std::to_string(build);
  }
}

void VersionRuleBeforeOneZeroChecks(VersionRuleContext &context) {
  // The folder name is matched with its exact case, and a v that does not begin with "1" is kept.
  if (context.path.find("LimeWire") == std::string::npos || !StartsString(context.v, "1"))
    return;
  const std::string uninstaller = context.folder + "uninstall.exe";
  // The uninstaller's version stands for the program's. The path comparison keeps the uninstaller
  // from being asked about itself.
  if (context.host.FileHasContent(uninstaller) && !SameText(uninstaller, context.path))
    context.v = GetProductVersionText(context.host, uninstaller, "", "", false);
}

} // namespace vanix
