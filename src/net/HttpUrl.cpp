/*
 * Splits an http or https URL into scheme, host, port and target, and joins them again in the
 * forms that requests need. ParseHttpUrl works from left to right and returns nullopt at the first
 * part it cannot accept, never a partial result. The helpers before it decide what passes as an
 * address, host name, port or target byte. An IPv6 host is kept without its brackets, which
 * BracketedHost puts back for output.
 */
#include "net/HttpUrl.h"

#include "util/TextAndPath.h"

#include <algorithm>
#include <cctype>

namespace vanix {

namespace {

// Only text is folded to lower case, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size())
    return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (LowerAsciiChar(text[i]) != prefix[i])
      return false;
  }
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsAlnum(char c) {
  // isalnum depends on the locale and may accept bytes above ASCII; the bound rules them out.
  return std::isalnum(static_cast<unsigned char>(c)) != 0 && static_cast<unsigned char>(c) < 0x80;
}

bool IsIpv4(std::string_view host) {
  int parts = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = host.find('.', start);
    std::string_view part =
        host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), IsDigit))
      return false;
    if (std::stoi(std::string(part)) > 255)
      return false;
    ++parts;
    if (dot == std::string_view::npos)
      break;
    start = dot + 1;
  }
  return parts == 4;
}

bool IsIpv6(std::string_view host) {
  // Enough to keep the bracketed form apart from anything else; the socket
  // layer has the final word on the address itself.
  return host.find(':') != std::string_view::npos && host.size() <= 45 &&
         std::all_of(host.begin(), host.end(), [](char c) { return IsHexDigit(c) || c == ':' || c == '.'; });
}

std::optional<std::uint16_t> ParsePort(std::string_view text) {
  // Five digits fit an int, so stoi cannot overflow; "0" and "65536" are refused by the range
  // test.
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), IsDigit))
    return std::nullopt;
  int value = std::stoi(std::string(text));
  if (value < 1 || value > 65535)
    return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

bool IsTargetByte(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  // Excludes spaces, control characters and non-ASCII bytes, which would break up the request
  // line. The URL has to arrive percent-encoded.
  return byte > 0x20 && byte < 0x7F;
}

} // namespace

bool IsIpAddressLiteral(std::string_view host) { return IsIpv4(host) || IsIpv6(host); }

bool IsValidHostName(std::string_view host) {
  if (host.empty() || host.size() > 253)
    return false;
  // Comes before the character test, which would refuse the colons of an IPv6 address.
  if (IsIpAddressLiteral(host))
    return true;
  if (host.front() == '.' || host.front() == '-')
    return false;
  return std::all_of(host.begin(), host.end(),
                     [](char c) { return IsAlnum(c) || c == '-' || c == '.' || c == '_'; });
}

namespace {
// Appends piece by piece: GCC 12 warns wrongly (-Wrestrict) about
// "literal" + std::string at -O2.
std::string BracketedHost(const std::string &host) {
  // Without brackets the address would run into the port: "::1" with port 8080 must read
  // "[::1]:8080".
  if (!IsIpv6(host))
    return host;
  std::string text(1, '[');
  text += host;
  text += ']';
  return text;
}
} // namespace

std::string HttpUrl::HostHeader() const {
  std::string text = BracketedHost(host);
  if (port != DefaultPort()) {
    text += ':';
    text += std::to_string(port);
  }
  return text;
}

std::string HttpUrl::Authority() const {
  std::string text = BracketedHost(host);
  text += ':';
  text += std::to_string(port);
  return text;
}

std::string HttpUrl::Absolute() const { return (secure ? "https://" : "http://") + HostHeader() + target; }

std::optional<HttpUrl> ParseHttpUrl(std::string_view url) {
  HttpUrl result;
  if (StartsWithNoCase(url, "https://")) {
    result.secure = true;
    url.remove_prefix(8);
  } else if (StartsWithNoCase(url, "http://")) {
    url.remove_prefix(7);
  } else {
    return std::nullopt;
  }

  std::size_t authorityEnd = url.find_first_of("/?#");
  std::string_view authority = url.substr(0, authorityEnd);
  std::string_view rest =
      authorityEnd == std::string_view::npos ? std::string_view() : url.substr(authorityEnd);

  std::string_view host = authority;
  std::string_view portText;
  bool hasPort = false;
  if (!authority.empty() && authority.front() == '[') {
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos)
      return std::nullopt;
    // For "[::1]:8080" close is 4, so the host is the 3 characters from offset 1 and ":8080"
    // remains.
    host = authority.substr(1, close - 1);
    if (!IsIpv6(host))
      return std::nullopt;
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':')
        return std::nullopt;
      portText = after.substr(1);
      hasPort = true;
    }
  } else {
    // An IPv6 address without brackets does not get through: "fe80::1" splits into "fe80" and the
    // port text ":1", which ParsePort refuses.
    std::size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      portText = authority.substr(colon + 1);
      hasPort = true;
    }
    if (IsIpv6(host) || !IsValidHostName(host))
      return std::nullopt;
  }
  result.host = std::string(host);
  // A colon with nothing behind it is an error, not a request for the default port, which is why
  // hasPort is kept apart from portText.
  if (hasPort) {
    auto port = ParsePort(portText);
    if (!port)
      return std::nullopt;
    result.port = *port;
  } else {
    result.port = result.DefaultPort();
  }

  // A fragment is not sent to servers. It is cut before the byte check, so its characters do not
  // matter.
  std::size_t fragment = rest.find('#');
  if (fragment != std::string_view::npos)
    rest = rest.substr(0, fragment);
  if (!std::all_of(rest.begin(), rest.end(), IsTargetByte))
    return std::nullopt;
  result.target.clear();
  // A request target has to start with a slash: "" becomes "/" and "?x=1" becomes "/?x=1".
  if (rest.empty() || rest.front() == '?')
    result.target += '/';
  result.target += rest;
  return result;
}

} // namespace vanix
