// The update server's URL (a setting a user can edit): a taken URL written
// back in absolute form parses to the same parts, its target holds nothing
// that could split a request line, and the GET request built from it has its
// line breaks only where the request puts them.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "net/HttpMessage.h"
#include "net/HttpUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const auto url = vanix::ParseHttpUrl(vanix::fuzz::AsText(data, size));
  vanix::IsIpAddressLiteral(vanix::fuzz::AsText(data, size));
  if (!url)
    return 0;
  FUZZ_CHECK(vanix::IsValidHostName(url->host));
  FUZZ_CHECK(url->port != 0);
  FUZZ_CHECK(!url->target.empty() && url->target.front() == '/');
  for (char c : url->target)
    FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F && c != '#');
  const auto again = vanix::ParseHttpUrl(url->Absolute());
  FUZZ_CHECK(again);
  FUZZ_CHECK(again->secure == url->secure && again->host == url->host && again->port == url->port &&
             again->target == url->target);
  const std::string request = vanix::BuildGetRequest(*url, vanix::HttpRequestHeaders{}, nullptr);
  FUZZ_CHECK(!request.empty());
  FUZZ_CHECK(request.ends_with("\r\n\r\n"));
  for (std::size_t at = 0; at < request.size(); ++at) {
    if (request[at] == '\n')
      FUZZ_CHECK(at > 0 && request[at - 1] == '\r');
    if (request[at] == '\r')
      FUZZ_CHECK(at + 1 < request.size() && request[at + 1] == '\n');
  }
  // The request line names exactly the target.
  FUZZ_CHECK(request.starts_with("GET " + url->target + " HTTP/1.1\r\n"));
  return 0;
}
