#pragma once

// Identification of an executable: its product name, company and version as
// shown to the user and sent to the update server. Three pipelines (name,
// company, version) with the product rules of TallixRules.h at fixed places,
// and the building blocks they share. Windows-free: everything the system is
// asked goes through a TallixHost. Texts are Windows-1252 byte strings.
#include "identify/TallixHost.h"
#include "identify/TallixTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace vanix {

// Entry points.
TDisplayedFileInfo GetDisplayedFileInfo(TallixHost &host, const std::string &path);
// The version of the file; unless raw, a usable text is written in canonical
// form ("2.5" gives "2.5.0.0").
std::string GetProductVersionText(TallixHost &host, const std::string &path, const std::string &name,
                                  const std::string &company, bool raw);

// The three pipelines.
std::string DetermineProductName(TallixHost &host, const std::string &path);
std::string DetermineCompany(TallixHost &host, const std::string &path, const std::string &name);
std::string ApplyCompanyRules(TallixHost &host, const std::string &candidate, const std::string &path,
                              const std::string &name);
std::string DetermineProductVersion(TallixHost &host, const std::string &path, const std::string &name,
                                    const std::string &company);

// A 32-bit process on 64-bit Windows reaches the real system folder only as
// "sysnative": a path in the system folder gets its first "\system32\"
// replaced. The folder test is case-sensitive; nothing changes otherwise.
std::string MapToSysnative(const std::string &path, bool runsUnderWow64, const std::string &systemFolder);
std::string MapToSysnative(TallixHost &host, const std::string &path);

bool IsPe64Image(TallixHost &host, const std::string &path);
FileVersionInfoRec ReadFileVersionInfo(TallixHost &host, const std::string &path);

// The text of the element on the last line that holds its opening tag.
std::string FindXmlElementText(std::string_view element, const std::vector<std::string> &lines);
// "META-INF\AIR\application.xml" in the folder, as lines; empty unless it has content.
std::vector<std::string> ReadAirApplicationXml(TallixHost &host, const std::string &folder);
// The lines of a text file (CR LF, LF or CR ends a line); empty when unreadable.
std::vector<std::string> ReadTextLines(TallixHost &host, const std::string &path);

std::string CleanUpProductText(const std::string &input);
std::string CleanUpCopyrightText(const std::string &input);
std::string LeadingVersionDigits(std::string_view text);
bool IsDigitsAndDots(std::string_view text);
bool IsUsableVersionText(const std::string &text);

// The last word of a name counts as a version word ("2.5", "V2", "v1.0", not "2010").
bool IsVersionWord(std::string_view word);

} // namespace vanix
