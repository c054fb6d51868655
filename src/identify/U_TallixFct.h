#pragma once

// Identification of an executable: its product name, company and version as
// shown to the user and sent to the update server. Three pipelines (name,
// company, version) with the product rules of TallixRules.h at fixed places;
// below them the readers (TallixReaders.h) and cleaners (TallixCleaners.h)
// they share. Windows-free: everything the system is asked goes through a
// TallixHost. Texts are Windows-1252 byte strings.
#include "identify/TallixHost.h"
#include "identify/TallixTypes.h"

#include <string>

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

} // namespace vanix
