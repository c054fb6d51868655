#pragma once

// The server's chain judged by the system's own certificate chain engine, as
// for every other program on the machine: roots the system fetches on demand,
// the Disallowed store and the roots' usage restrictions all count.
#include "net/TlsClient.h"

#include <string>
#include <vector>

namespace vanix {

// A ChainVerifier: builds the chain from the server's certificate with the
// others it sent as extra material, for server authentication, and checks it
// with the SSL policy for the host (no name check when host is empty); a
// certificate of the chain in a Disallowed store fails it whatever the engine
// says. The empty text when trusted, else the reason in words.
std::string CheckServerChain(const std::vector<DerCertificate> &chain, const std::string &host);

} // namespace vanix
