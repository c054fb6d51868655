#pragma once

// The bytes of one HTTP/1.1 GET exchange: the request we send and an
// incremental parser for the reply, with hard limits so that a hostile or
// broken server can make the request fail but never make us grow without bound.
#include "net/HttpError.h"
#include "net/HttpUrl.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vanix {

// The largest reply body we accept: a version text is a few bytes, an error
// page a few KiB.
inline constexpr std::size_t kMaxReplyBody = 64 * 1024;
// Status line, headers and chunk trailers together.
inline constexpr std::size_t kMaxReplyHead = 16 * 1024;

struct HttpRequestHeaders {
  std::string agent; // User-Agent, left out when empty
  std::string requestVer = "1.1";
  std::string accept;         // left out when empty
  std::string acceptLanguage; // left out when empty
};

// A proxy in the path of the request. The credentials are sent (Basic) only
// when basicAuth is set and a user name is given.
struct HttpProxy {
  std::string host;
  std::uint16_t port = 80;
  std::string user;
  std::string password;
  bool basicAuth = false;
};

std::string Base64Encode(std::string_view bytes);

// A 2xx status: the body is the answer asked for. Any other reply (an error
// page, a redirect we do not follow) carries no answer, whatever its body says.
inline bool IsSuccessStatus(int status) { return status >= 200 && status <= 299; }

// The GET request. Through a proxy and over plain http the request line names
// the absolute URL; otherwise (direct, or inside a CONNECT tunnel) only the
// target. Empty when a header value would contain a line break or the
// version is not 1.0 or 1.1.
std::string BuildGetRequest(const HttpUrl &url, const HttpRequestHeaders &headers,
                            const HttpProxy *plainProxy);

// The CONNECT request that opens a tunnel to url's host through the proxy.
std::string BuildConnectRequest(const HttpUrl &url, const HttpRequestHeaders &headers,
                                const HttpProxy &proxy);

class HttpReplyParser {
public:
  enum class State { kStatusLine, kHeaders, kBody, kDone, kFailed };

  // headOnly: the reply carries no body whatever its headers say (the answer
  // to CONNECT, after which the tunnel starts). bodyCap: the most body bytes.
  explicit HttpReplyParser(bool headOnly = false, std::size_t bodyCap = kMaxReplyBody);

  // Consumes bytes of the reply; returns how many were used. Bytes after the
  // end of the reply are left unconsumed (after CONNECT they belong to the
  // tunnel).
  std::size_t Feed(std::string_view data);
  // The server closed the connection: a close-delimited body ends here, any
  // other unfinished reply fails.
  void FeedEnd();

  State GetState() const { return state_; }
  bool Done() const { return state_ == State::kDone; }
  bool Failed() const { return state_ == State::kFailed; }
  HttpError Error() const { return error_; }
  // Why the parse failed, in words.
  const std::string &FailureText() const { return failure_; }

  int StatusCode() const { return status_; }
  // The status line's text after the code, control characters replaced.
  const std::string &ReasonPhrase() const { return reason_; }
  // The first header of that name (case ignored), if any.
  std::optional<std::string> Header(std::string_view name) const;
  const std::string &Body() const { return body_; }

private:
  enum class Framing { kNone, kLength, kChunked, kUntilClose };
  enum class ChunkStep { kSize, kData, kDataEnd, kTrailer };

  bool TakeLine(std::string_view data, std::size_t &used, std::string &line);
  void ParseStatusLine(const std::string &line);
  void ParseHeaderLine(const std::string &line);
  void HeadersComplete();
  std::size_t FeedBody(std::string_view data);
  std::size_t FeedChunked(std::string_view data);
  void AppendBody(std::string_view bytes);
  void Fail(HttpError error, std::string text);

  bool headOnly_;
  std::size_t bodyCap_;
  State state_ = State::kStatusLine;
  HttpError error_ = HttpError::kNone;
  std::string failure_;
  std::string line_;          // the unfinished line
  std::size_t headBytes_ = 0; // counted against kMaxReplyHead
  bool sawAnyByte_ = false;
  int status_ = 0;
  std::string reason_;
  std::vector<std::pair<std::string, std::string>> headers_;
  Framing framing_ = Framing::kNone;
  std::uint64_t remaining_ = 0; // of the body (length) or of the chunk
  ChunkStep chunkStep_ = ChunkStep::kSize;
  std::string body_;
};

} // namespace vanix
