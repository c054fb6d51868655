#pragma once

// The absolute http and https URLs the update check sends. The parser is
// strict on purpose: what it accepts goes onto the wire unchanged, so it takes
// nothing that could split a request line or a header.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vanix {

struct HttpUrl {
  bool secure = false; // https
  std::string host;    // a name or an address; an IPv6 address without brackets
  std::uint16_t port = 0;
  std::string target = "/"; // path and query, never empty, no fragment

  std::uint16_t DefaultPort() const { return secure ? 443 : 80; }
  // The Host header: the host, bracketed for IPv6, and the port unless default.
  std::string HostHeader() const;
  // host:port, as a CONNECT request names its destination.
  std::string Authority() const;
  // The URL written back in absolute form (scheme, Host header, target).
  std::string Absolute() const;
};

// http://host[:port][/path][?query][#fragment], scheme letters in any case.
// Refuses user information, an empty or malformed host, a port outside
// 1..65535, and any control byte, space or byte above 0x7E in the target.
std::optional<HttpUrl> ParseHttpUrl(std::string_view url);

// A host name or an IPv4 or bracket-less IPv6 address, as accepted by ParseHttpUrl.
bool IsValidHostName(std::string_view host);
// True for a dotted IPv4 address or an IPv6 address (which TLS checks by address).
bool IsIpAddressLiteral(std::string_view host);

} // namespace vanix
