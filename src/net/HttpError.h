#pragma once

// Outcome codes of one HTTP request, as the completion event reports them.
// 0 means the reply arrived whole; everything else is a failure of ours or of
// the network, described in words by HttpErrorText.
#include <cstdint>
#include <string>

namespace vanix {

enum class HttpError : std::uint16_t {
  kNone = 0,
  kInvalidUrl = 1,  // the URL or a header value cannot be sent
  kNameLookup = 2,  // the host name did not resolve
  kConnect = 3,     // no address accepted the connection
  kTimeout = 4,     // the request's time ran out
  kAborted = 5,     // cancelled by the program
  kTls = 6,         // the TLS handshake or record layer failed
  kCertificate = 7, // the server's certificate chain or name did not verify
  kProtocol = 8,    // the reply is not well-formed HTTP
  kTooLarge = 9,    // the reply is larger than we accept
  kClosed = 10,     // the server closed the connection before the reply ended
  kSocket = 11,     // any other socket failure
  kProxy = 12,      // the proxy refused to open the tunnel
  kNoTls = 13,      // https asked for but no TLS library is loaded
};

// A short English description, used as the reason phrase of a failure.
std::string HttpErrorText(HttpError error);

} // namespace vanix
