/*
 * Everything about TLS here hangs on one question, whether OpenSslLibrary has a usable version
 * number after a load attempt. The version text and the choice between https and http both go
 * through IsSslAvailable; the request settings don't depend on it.
 */
#include "net/U_HTTP_Custo.h"

#include "probes/OrmandProbes.h"
#include "util/OrmandText.h"
#include "net/OpenSslApi.h"

namespace vanix {

bool IsSslAvailable() {
  OpenSslLibrary &library = OpenSslLibrary::Instance();
  try {
    if (!IsWindowsBeforeVista())
      library.Load();
  } catch (...) {
    // A load that goes wrong in any way leaves TLS unavailable.
  }
  // Read whether the load was skipped, succeeded or threw: zero and kLoadFailed both mean no TLS.
  unsigned long version = library.VersionNumber();
  return version != 0 && version != OpenSslLibrary::kLoadFailed;
}

std::string GetOpenSslVersionText() {
  std::string text = "Not Available";
  try {
    if (IsSslAvailable())
      text = OpenSslLibrary::Instance().VersionText();
  } catch (...) {
    // The text stays what it was.
  }
  return text;
}

std::string SelectHttpScheme(const std::string &url) {
  // An http URL never triggers a load, because the prefix is tested first.
  if (StartsText(url, "https") && !IsSslAvailable())
    return "http" + RemovePrefixText(url, "https");
  return url;
}

void SetupHttpRequest(TSslHttpCli &client) {
  client.Agent = "Mozilla/5.0";
  client.RequestVer = "1.1";
  client.Accept = "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8";
  client.AcceptLanguage = "fr,fr-fr;q=0.8,en-us;q=0.5,en;q=0.3";
  client.Timeout = 3;
  client.ProxyAuth = httpAuthBasic;
}

} // namespace vanix
