/*
 * Reads version fields, bitness and text of a program file through a TallixHost.
 * ReadFileVersionInfo and IsPe64Image first pass the path through MapToSysnative and work on the
 * mapped path, while ReadVersionResource and ReadTextLines open the path exactly as given. When
 * the host hands back no file, the result is empty or false. For AIR programs,
 * ReadAirApplicationXml supplies the lines from which FindXmlElementText then picks an element.
 */
#include "identify/TallixReaders.h"

#include "identify/TallixText.h"
#include "util/OrmandText.h"
#include "util/TextAndPath.h"

#include <cstdio>

namespace vanix {

namespace {

constexpr char kAirXml[] = "META-INF\\AIR\\application.xml";

} // namespace

FileFacts FactsOf(const std::string &path) {
  return {FolderUpToBackslash(path), FileNameWithoutExtension(path)};
}

// No mapping happens here: a caller that may hold a system folder path maps it first, as
// ReadFileVersionInfo does. A file that cannot be opened and one without a version resource both
// give nullopt.
std::optional<VersionResource> ReadVersionResource(TallixHost &host, const std::string &path) {
  const auto file = host.OpenFile(path);
  if (!file)
    return std::nullopt;
  const auto resource = FindVersionResource(file->Bytes());
  if (!resource)
    return std::nullopt;
  return ParseVersionResource(*resource);
}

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
    // One filled field of these three keeps the first table's values. If all three are blank, the
    // whole record is dropped, even when ProductName was found.
    direct = rec.FileDescription.empty() && rec.CompanyName.empty() && rec.FileVersion.empty();
  }
  if (direct) {
    // The direct query through the first translation entry; without one the
    // bare keys are asked for, which finds nothing.
    rec = {};
    if (resource && !resource->Translations.empty()) {
      const std::uint32_t translation = resource->Translations.front();
      char table[16];
      // The low word is printed first: 0x04B00409 becomes "040904b0", the name of the string table
      // to query.
      std::snprintf(table, sizeof table, "%04x%04x", translation & 0xFFFF, translation >> 16);
      for (std::size_t i = 0; i < std::size(keys); ++i)
        *fields[i] = QueryVersionString(*resource, table, keys[i]).value_or("");
    }
  }
  rec.FileVersion = ReplaceAll(rec.FileVersion, ", ", ".");
  rec.ProductVersion = ReplaceAll(rec.ProductVersion, ", ", ".");
  return rec;
}

// The tag is looked for as "<element>", so an opening tag with attributes is passed over.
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
      // An element inside an XML comment counts too: "<!-- <name>X</name> -->" is cut down to
      // "<name>X</name>" here, and to "X" below.
      t = TrimText(TextAfter(t, "<!--"));
      t = TrimText(TextBefore(t, "-->"));
    }
    t = TrimText(TextAfter(t, opening));
    t = TrimText(TextBefore(t, closing));
    if (ContainsText("App name goes here", t))
      t.clear();
    // Assigned even when empty, so a placeholder on a later line wipes out a value found earlier.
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
      // Takes CR LF as one ending; otherwise "a\r\nb" would give an empty line between "a" and
      // "b".
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
        ++i;
    } else {
      line += c;
    }
  }
  // Keeps a last line that has no ending, while "a\n" still gives one line, not two.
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

} // namespace vanix
