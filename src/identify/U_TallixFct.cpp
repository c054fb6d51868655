// The identification pipelines and their building blocks. The numbered
// comments follow the order of the steps; the product rules are called at the
// places TallixRules.h names.
#include "identify/U_TallixFct.h"

#include "util/OrmandText.h"
#include "identify/TallixLookups.h"
#include "identify/TallixRules.h"
#include "identify/TallixText.h"
#include "update/U_Version.h"
#include "identify/VersionResource.h"
#include "util/TextAndPath.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

namespace vanix {

namespace {

constexpr char kAirXml[] = "META-INF\\AIR\\application.xml";

// ---- Pseudo-path keywords --------------------------------------------------

enum class Keyword { None, Cccp, Qta, Qtl, Klite, Klite64, KliteMega, HashTab, OpenHashTab };

struct KeywordRow {
  Keyword keyword;
  const char *text;
  const char *name;
  const char *company;
};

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
    return FindInstalledVersion(host, "OpenHashTab").empty() ? FindInstalledVersion(host, "HashTab")
                                                             : std::string();
  case Keyword::OpenHashTab:
    return FindInstalledVersion(host, "OpenHashTab");
  case Keyword::None:
    break;
  }
  return {};
}

// ---- Small helpers -----------------------------------------------------------

TTallixVersion Version(std::string_view text) { return TTallixVersion(text); }

std::string PadToFourNumbers(std::string text) {
  while (CountTokens(text, ".") < 4)
    text += ".0";
  return text;
}

// Drops the first word and the one separator after it.
std::string DropFirstWord(const std::string &text, const std::string &word) {
  const std::size_t keep = word.size() + 1;
  return keep >= text.size() ? std::string() : text.substr(keep);
}

// Drops the last word and the one separator before it.
std::string DropLastWord(const std::string &text, const std::string &word) {
  return LeftChars(text, static_cast<int>(text.size()) - static_cast<int>(word.size()) - 1);
}

bool IsFourDigitYear(const std::string &word) { return word.size() == 4 && TextToIntDef(word, 0) > 1990; }
bool IsTwoDigitNumber(const std::string &word) { return word.size() == 2 && TextToIntDef(word, 0) > 0; }

std::string RemoveSuffixes(std::string text, std::initializer_list<std::string_view> suffixes) {
  for (std::string_view suffix : suffixes)
    text = RemoveSuffixText(text, suffix);
  return text;
}

std::string RemovePrefixes(std::string text, std::initializer_list<std::string_view> prefixes) {
  for (std::string_view prefix : prefixes)
    text = RemovePrefixText(text, prefix);
  return text;
}

bool EqualsAnyText(const std::string &text, std::initializer_list<std::string_view> candidates) {
  return std::any_of(candidates.begin(), candidates.end(),
                     [&](std::string_view candidate) { return SameText(text, candidate); });
}

struct FileFacts {
  std::string folder;
  std::string baseName;
};

FileFacts FactsOf(const std::string &path) {
  return {FolderUpToBackslash(path), FileNameWithoutExtension(path)};
}

std::optional<VersionResource> ReadVersionResource(TallixHost &host, const std::string &path) {
  const auto file = host.OpenFile(path);
  if (!file)
    return std::nullopt;
  const auto resource = FindVersionResource(file->Bytes());
  if (!resource)
    return std::nullopt;
  return ParseVersionResource(*resource);
}

// ---- Name pipeline pieces ----------------------------------------------------

bool EndsWithBitnessMarker(std::string &name) {
  if (CountTokens(name, " ") <= 1)
    return false;
  const std::size_t k = std::max({Position("(16", name), Position("(32", name), Position("(64", name)});
  if (k == 0 || Position(")", name) != name.size())
    return false;
  name = TrimText(LeftChars(name, static_cast<int>(k) - 1));
  return true;
}

void CutTrailingVersionWord(std::string &name) {
  if (CountTokens(name, " ") <= 1)
    return;
  const std::string word = LastToken(name, " ");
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

std::string AirElement(TallixHost &host, const std::string &folder, std::string_view element) {
  const auto lines = ReadAirApplicationXml(host, folder);
  return lines.empty() ? std::string() : FindXmlElementText(element, lines);
}

} // namespace

// ---- Building blocks -----------------------------------------------------------

std::string MapToSysnative(const std::string &path, bool runsUnderWow64, const std::string &systemFolder) {
  if (!runsUnderWow64 || systemFolder.empty() || !StartsString(path, systemFolder))
    return path;
  return ReplaceFirstText(path, "\\system32\\", "\\sysnative\\");
}

std::string MapToSysnative(TallixHost &host, const std::string &path) {
  if (!host.RunsUnderWow64())
    return path; // nothing to map, and no need to ask the shell
  return MapToSysnative(path, true, host.SystemFolder());
}

bool IsPe64Image(TallixHost &host, const std::string &path) {
  const std::string mapped = MapToSysnative(host, path);
  if (mapped.empty())
    return false;
  const auto file = host.OpenFile(mapped);
  return file && IsPe64ImageBytes(file->Bytes());
}

FileVersionInfoRec ReadFileVersionInfo(TallixHost &host, const std::string &path) {
  const std::string mapped = MapToSysnative(host, path);
  FileVersionInfoRec rec;
  const bool exists = host.FileExists(mapped);
  const auto resource = exists ? ReadVersionResource(host, mapped) : std::nullopt;
  std::string *const fields[] = {&rec.FileDescription, &rec.CompanyName,    &rec.FileVersion,
                                 &rec.InternalName,    &rec.LegalCopyright, &rec.OriginalFilename,
                                 &rec.ProductName,     &rec.ProductVersion};
  const char *const keys[] = {"FileDescription", "CompanyName",      "FileVersion", "InternalName",
                              "LegalCopyRight",  "OriginalFileName", "ProductName", "ProductVersion"};

  bool direct = true;
  if (resource && !resource->StringTables.empty()) {
    // The general reader: the first string table.
    const std::string &table = resource->StringTables.front().Name;
    for (std::size_t i = 0; i < std::size(keys); ++i)
      *fields[i] = QueryVersionString(*resource, table, keys[i]).value_or("");
    direct = rec.FileDescription.empty() && rec.CompanyName.empty() && rec.FileVersion.empty();
  }
  if (direct) {
    // The direct query through the first translation entry; without one the
    // bare keys are asked for, which finds nothing.
    rec = {};
    if (resource && !resource->Translations.empty()) {
      const std::uint32_t translation = resource->Translations.front();
      char table[16];
      std::snprintf(table, sizeof table, "%04x%04x", translation & 0xFFFF, translation >> 16);
      for (std::size_t i = 0; i < std::size(keys); ++i)
        *fields[i] = QueryVersionString(*resource, table, keys[i]).value_or("");
    }
  }
  rec.FileVersion = ReplaceAll(rec.FileVersion, ", ", ".");
  rec.ProductVersion = ReplaceAll(rec.ProductVersion, ", ", ".");
  return rec;
}

std::string FindXmlElementText(std::string_view element, const std::vector<std::string> &lines) {
  std::string opening = "<";
  opening.append(element).append(">");
  std::string closing = "</";
  closing.append(element).append(">");
  std::string result;
  for (const std::string &line : lines) {
    if (!ContainsText(opening, line))
      continue;
    std::string t = TrimText(line);
    if (ContainsText("<!--", t)) {
      t = TrimText(TextAfter(t, "<!--"));
      t = TrimText(TextBefore(t, "-->"));
    }
    t = TrimText(TextAfter(t, opening));
    t = TrimText(TextBefore(t, closing));
    if (ContainsText("App name goes here", t))
      t.clear();
    result = t;
  }
  return result;
}

std::vector<std::string> ReadTextLines(TallixHost &host, const std::string &path) {
  std::vector<std::string> lines;
  const auto file = host.OpenFile(path);
  if (!file)
    return lines;
  const auto bytes = file->Bytes();
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
        ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty())
    lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> ReadAirApplicationXml(TallixHost &host, const std::string &folder) {
  const std::string path = folder + kAirXml;
  if (!host.FileHasContent(path))
    return {};
  return ReadTextLines(host, path);
}

namespace {

std::string CleanUpProductRound(const std::string &input) {
  std::string t = TrimText(StripTrailingUrls(input));
  t = RemovePrefixText(t, "?");
  t = RemoveSuffixText(t, " -");
  if (t == "@")
    t.clear();
  return t;
}

} // namespace

// Rounds until one changes nothing; a loop rather than recursion, since every
// round may remove a single character of a text up to 32K characters long.
std::string CleanUpProductText(const std::string &input) {
  std::string text = input;
  for (;;) {
    std::string next = CleanUpProductRound(text);
    if (next == text)
      return next;
    text = std::move(next);
  }
}

namespace {

std::string CleanUpCopyrightRound(const std::string &input) {
  std::string t = input;
  // 1.
  if (EndsText(t, ","))
    t.pop_back();
  if (StartsText(t, ","))
    t.erase(0, 1);
  // 2. A leading copyright word.
  std::string w = GetToken(t, 0, " -");
  if (EqualsAnyText(w, {"C", "(C)", "copyright", "by"}) || w == "\xA9" || w == ",")
    t = DropFirstWord(t, w);
  // 3.
  t = RemovePrefixText(t, "(c)");
  t = RemovePrefixText(t, "c)");
  // 4. A leading year.
  w = GetToken(t, 0, " -,");
  if (IsFourDigitYear(w))
    t = DropFirstWord(t, w);
  // 5. A leading date with slashes.
  if (CountTokens(t, "/") > 1) {
    w = GetToken(t, 0, "/");
    if (w.size() == 4)
      t = DropFirstWord(t, w);
    else if (IsTwoDigitNumber(w))
      t = DropFirstWord(t, w);
  }
  // 6. A trailing copyright word or year.
  w = LastToken(t, " -");
  if (EqualsAnyText(w, {"(C)", "copyright"}) || w == "\xA9" || w == ",")
    t = DropLastWord(t, w);
  if (IsFourDigitYear(w))
    t = DropLastWord(t, w);
  if (IsTwoDigitNumber(w))
    t = DropLastWord(t, w);
  // 7.
  if (t.size() > 1 && t.back() == '-')
    t.pop_back();
  // 8. Licence sentences.
  t = RemoveSuffixes(t, {" under GNU General Public License", " under the GPL",
                         " under the GNU Public License (GPL)", " under GNU General Public License.",
                         " under the GPL.", " under the GNU Public License (GPL).",
                         "Freeware licensed under GPL", "This file is set under the General Public License.",
                         "GNU General Public License v2", "Gnu General Public License (GPL, Copyleft)",
                         ". This software is licensed under the terms of the GNU General Public License."});
  // 9.
  t = TrimText(t);
  // 10. The rights sentence, with the character before it.
  for (std::string_view r : {" All Rights Reserved.", " All Rights Reserved", " All Rigths Reserved.",
                             " All Rigths Reserved", ".All Rights Reserved"}) {
    const int cut = static_cast<int>(r.size()) + 1;
    if (SameText(LastToken(t, ","), r))
      t = LeftChars(t, static_cast<int>(t.size()) - cut);
    if (SameText(GetToken(t, CountTokens(t, ".") - 2, ".") + ".", r))
      t = LeftChars(t, static_cast<int>(t.size()) - cut);
    if (SameText(RightChars(t, static_cast<int>(r.size())), r))
      t = LeftChars(t, static_cast<int>(t.size()) - cut);
  }
  // 11., 12.
  t = TrimText(t);
  if (t.size() > 1) {
    if (t.front() == '-')
      t.erase(0, 1);
    if (!t.empty() && t.back() == '-')
      t.pop_back();
  }
  // 13. A trailing "1999." and the like.
  if (t.size() > 5 && t.back() == '.' && TextToIntDef(t.substr(t.size() - 5, 4), 0) > 1990)
    t = LeftChars(t, static_cast<int>(t.size()) - 5);
  // 14. "\xC2\xA9" is the UTF-8 form of the copyright sign, read as two characters.
  t = RemovePrefixes(t, {"\xA9", "Copyrights \xA9", "Copyright\xA9", "Copyright(c)", "Copyright\xC2\xA9",
                         "Copyrights \xC2\xA9", "Copyright(r)", "Copyright?", "All rights reserved worldwide",
                         "All Rights Reserved (C)", "All rights reserved", "(C)All rights reserved",
                         "All rights reserverd", "All Rights Reversed", "\xC2\xA9", "\xA9"});
  // 15.
  t = RemoveSuffixes(
      t, {"All rights reserved.", "All right reserved.", "Some right reserved.", "No rights reserved.",
          "This software is protected by international and romanian copyright and trade laws."});
  return t;
}

} // namespace

// Rounds until one changes nothing (each round that changes the text shortens it).
std::string CleanUpCopyrightText(const std::string &input) {
  std::string text = input;
  for (;;) {
    std::string next = CleanUpCopyrightRound(text);
    if (next == text)
      return text;
    text = std::move(next);
  }
}

std::string LeadingVersionDigits(std::string_view text) {
  std::string result;
  for (char c : text) {
    if ((c >= '0' && c <= '9') || c == '.')
      result += c;
    else if (c == ',')
      result += '.';
    else if (c != ' ')
      break;
  }
  return result;
}

bool IsDigitsAndDots(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

bool IsUsableVersionText(const std::string &text) { return !text.empty() && Version(text).IsValid(); }

bool IsVersionWord(std::string_view word) {
  if (word.empty())
    return false;
  const bool restIsNumber = IsDigitsAndDots(word.substr(1));
  const bool dottedOrShort = word.find('.') != std::string_view::npos || word.size() < 4;
  const char first = word.front();
  const bool firstFits = (first >= '0' && first <= '9') || first == '.' || first == 'V' || first == 'v';
  return restIsNumber && dottedOrShort && firstFits;
}

// ---- Entry points --------------------------------------------------------------

TDisplayedFileInfo GetDisplayedFileInfo(TallixHost &host, const std::string &path) {
  const std::string mapped = MapToSysnative(host, path);
  TDisplayedFileInfo info;
  info.ProductName = DetermineProductName(host, mapped);
  info.Company = DetermineCompany(host, mapped, info.ProductName);
  if (info.ProductName.empty() && !info.Company.empty())
    info.ProductName = FileNameWithoutExtension(mapped);
  return info;
}

std::string GetProductVersionText(TallixHost &host, const std::string &path, const std::string &name,
                                  const std::string &company, bool raw) {
  std::string v = DetermineProductVersion(host, path, name, company);
  if (!raw && IsUsableVersionText(v))
    v = Version(v).ToText();
  return v;
}

// ---- Name pipeline ---------------------------------------------------------------

std::string DetermineProductName(TallixHost &host, const std::string &rawPath) {
  // 1., 2.
  const std::string path = MapToSysnative(host, rawPath);
  if (const KeywordRow *keyword = FindKeyword(path))
    return keyword->name;
  const FileFacts facts = FactsOf(path);
  // 3., 4.
  const FileVersionInfoRec rec = ReadFileVersionInfo(host, path);
  const int d = CountTokens(ReplaceAll(rec.FileDescription, " - ", "-"), " -");
  const int p = CountTokens(ReplaceAll(rec.ProductName, " - ", "-"), " ");
  const int i = CountTokens(rec.InternalName, " ");
  std::string name;
  // 5.-9. ProductName when short, FileDescription when it fits better.
  if (p >= 1 && p <= 4)
    name = rec.ProductName;
  bool descriptionFits = true;
  if (d < p || rec.FileDescription.find('(') != std::string::npos)
    descriptionFits = name.find('\xAE') != std::string::npos;
  bool shortDescription = d < 4;
  if (d == 4)
    shortDescription = !SameText(rec.ProductName, facts.baseName);
  bool notPrefixed = true;
  if (!SameText(facts.baseName, "updater") && !SameText(rec.ProductName, "shockwave"))
    notPrefixed = rec.ProductName.empty() || !StartsString(rec.FileDescription, rec.ProductName);
  if (d > 0 && descriptionFits && shortDescription && notPrefixed)
    name = rec.FileDescription;
  // 10., 11.
  if (name.empty()) {
    if (i > 0)
      name = rec.InternalName;
    if (p > 0)
      name = rec.ProductName;
    if (d > 0)
      name = rec.FileDescription;
  }
  if (i > 0 && (CountTokens(name, " ") > 6 || name.empty()))
    name = rec.InternalName;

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
  name = TrimText(name);
  NameRuleBlock3(rules);
  // 18.-21.
  EndsWithBitnessMarker(name);
  NameRuleBlock4(rules);
  CutTrailingVersionWord(name);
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
  if (IsPe64Image(host, path))
    name = RemoveSuffixText(RemoveSuffixText(name, " x64"), " (64 bits)") + " (64 bits)";
  if (name == "?" || name.find("??") != std::string::npos || StartsString(name, "$"))
    name.clear();
  return name;
}

// ---- Company pipeline ------------------------------------------------------------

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
  if (ApplyCompanyPreRules(pre))
    return company;
  // 5.-7.
  company = ApplyCompanyRules(host, company, path, name);
  if (company.empty() && !copyright.empty())
    company = ApplyCompanyRules(host, copyright, path, name);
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
  CompanyRuleContext rules{host, path, facts.folder, facts.baseName, name, c};
  // 3.-13. The rule blocks, with the generic clean-ups between them.
  CompanyRuleBlock1(rules);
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
  while (c.size() > 1 && std::string_view("-,;([").find(c.back()) != std::string_view::npos)
    c = TrimText(c.substr(0, c.size() - 1));
  if (EqualsAnyText(c, {"TODO:", "Company", "none", "."}) || StartsString(c, "$"))
    c.clear();
  // 22.
  return CleanUpProductText(c);
}

// ---- Version pipeline --------------------------------------------------------------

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
  if (name.empty()) {
    const TDisplayedFileInfo info = GetDisplayedFileInfo(host, path);
    name = info.ProductName;
    company = info.Company;
  }
  const FileFacts facts = FactsOf(path);
  FileVersionInfoRec rec;
  VersionRuleContext rules{host, path, facts.folder, facts.baseName, name, company, rec, v};
  const auto ends = [](VersionRuleEnding ending) { return ending != VersionRuleEnding::FallThrough; };
  // 4., 5.
  if (host.FileHasContent(path)) {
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
    const std::string before = v;
    const std::string pv = LeadingVersionDigits(rec.ProductVersion);
    const std::string fv = LeadingVersionDigits(rec.FileVersion);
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
  return v;
}

} // namespace vanix
