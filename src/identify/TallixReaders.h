#pragma once

// What the pipelines read of a file: its version resource and the fields they
// use, the PE bitness, the lines of a text file and the application descriptor
// of an AIR program. Windows-free: the file comes through a TallixHost.
#include "identify/TallixHost.h"
#include "identify/TallixTypes.h"
#include "identify/VersionResource.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vanix {

// The folder (with its backslash) and the name without extension of a path.
struct FileFacts {
  std::string folder;
  std::string baseName;
};
FileFacts FactsOf(const std::string &path);

// A 32-bit process on 64-bit Windows reaches the real system folder only as
// "sysnative": a path in the system folder gets its first "\system32\"
// replaced. The folder test is case-sensitive; nothing changes otherwise.
std::string MapToSysnative(const std::string &path, bool runsUnderWow64, const std::string &systemFolder);
std::string MapToSysnative(TallixHost &host, const std::string &path);

bool IsPe64Image(TallixHost &host, const std::string &path);
std::optional<VersionResource> ReadVersionResource(TallixHost &host, const std::string &path);
FileVersionInfoRec ReadFileVersionInfo(TallixHost &host, const std::string &path);

// The text of the element on the last line that holds its opening tag.
std::string FindXmlElementText(std::string_view element, const std::vector<std::string> &lines);
// "META-INF\AIR\application.xml" in the folder, as lines; empty unless it has content.
std::vector<std::string> ReadAirApplicationXml(TallixHost &host, const std::string &folder);
// The lines of a text file (CR LF, LF or CR ends a line); empty when unreadable.
std::vector<std::string> ReadTextLines(TallixHost &host, const std::string &path);

} // namespace vanix
