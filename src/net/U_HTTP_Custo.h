#pragma once

// The policy around the HTTP client: whether TLS can be used here, how the
// log names the TLS library, how https falls back to http when it cannot, and
// the fixed settings of every request.
#include "net/HttpClient.h"

#include <string>

namespace vanix {

// Loads OpenSSL (Vista and later only) unless loaded; true when it is. A
// failed load is tried again at the next call.
bool IsSslAvailable();
// "Not Available", or OpenSSL's own version text.
std::string GetOpenSslVersionText();
// The URL unchanged, or, when it begins with "https" (any case) and TLS is not
// available, "http" followed by the URL without its first five characters.
std::string SelectHttpScheme(const std::string &url);
// Agent, RequestVer, Accept, AcceptLanguage, Timeout (3 s) and ProxyAuth.
void SetupHttpRequest(TSslHttpCli &client);

} // namespace vanix
