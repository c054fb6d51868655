// The entry points of the identification, over the three pipelines.
#include "identify/U_TallixFct.h"

#include "identify/TallixCleaners.h"
#include "identify/TallixReaders.h"
#include "identify/U_Version.h"
#include "util/OrmandText.h"

namespace vanix {

// The company lookup takes the name as input, so the name must be found first.
TDisplayedFileInfo GetDisplayedFileInfo(TallixHost &host, const std::string &path) {
  const std::string mapped = MapToSysnative(host, path);
  TDisplayedFileInfo info;
  info.ProductName = DetermineProductName(host, mapped);
  info.Company = DetermineCompany(host, mapped, info.ProductName);
  // The file name fills in only after the company lookup, which therefore sees the empty name;
  // with neither name nor company, both stay empty.
  if (info.ProductName.empty() && !info.Company.empty())
    info.ProductName = FileNameWithoutExtension(mapped);
  return info;
}

std::string GetProductVersionText(TallixHost &host, const std::string &path, const std::string &name,
                                  const std::string &company, bool raw) {
  std::string v = DetermineProductVersion(host, path, name, company);
  // An unusable text is returned as found, because parsing would turn its unreadable fields into
  // zeros.
  if (!raw && IsUsableVersionText(v))
    v = TTallixVersion(v).ToText();
  return v;
}

} // namespace vanix
