/*
 * Writes the GET and CONNECT requests as text and parses replies that arrive in pieces of any
 * size. Feed loops over its input and lets state_ choose the step: TakeLine gathers lines across
 * calls, HeadersComplete decides how the body is delimited, and FeedBody collects it accordingly.
 * A failure sets kFailed, which ends the loops. The owner has to call FeedEnd when the connection
 * closes, as nothing else can complete a body that has no stated length.
 */
#include "net/HttpMessage.h"

#include "util/TextAndPath.h"

#include <algorithm>
#include <cctype>

namespace vanix {

namespace {

constexpr std::size_t kMaxHeaderCount = 100;
// Bounds a chunk-size line or the line end behind chunk data, counting what earlier calls left in
// line_. Trailer lines are charged to kMaxReplyHead instead.
constexpr std::size_t kMaxChunkLine = 1024;

// A CR or LF inside a value would end its header line early and turn the rest into further lines
// of the request.
bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// Comma-separated list items of every header of that name, trimmed, empty items dropped.
std::vector<std::string> ListItems(const std::vector<std::pair<std::string, std::string>> &headers,
                                   std::string_view name) {
  std::vector<std::string> items;
  for (const auto &[key, value] : headers) {
    // An exact comparison is enough because ParseHeaderLine stores names in lower case; callers
    // must pass name in lower case too.
    if (key != name)
      continue;
    std::string_view rest = value;
    while (true) {
      std::size_t comma = rest.find(',');
      // Without a comma the count is npos and substr takes all that is left. The value "5, ,6"
      // yields "5" and "6".
      std::string_view item = Trim(rest.substr(0, comma));
      if (!item.empty())
        items.emplace_back(item);
      if (comma == std::string_view::npos)
        break;
      rest.remove_prefix(comma + 1);
    }
  }
  return items;
}

// Accepts the characters HTTP allows in a header name. A space is not among them, so "Name : x" is
// refused as malformed.
bool IsTokenChar(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  if (byte <= 0x20 || byte >= 0x7F)
    return false;
  return std::string_view("\"(),/:;<=>?@[\\]{}").find(c) == std::string_view::npos;
}

std::string HeaderLines(const HttpRequestHeaders &headers) {
  std::string text;
  if (!headers.agent.empty())
    text += "User-Agent: " + headers.agent + "\r\n";
  if (!headers.accept.empty())
    text += "Accept: " + headers.accept + "\r\n";
  if (!headers.acceptLanguage.empty())
    text += "Accept-Language: " + headers.acceptLanguage + "\r\n";
  return text;
}

bool HeadersSendable(const HttpRequestHeaders &headers) {
  return (headers.requestVer == "1.1" || headers.requestVer == "1.0") && !HasLineBreak(headers.agent) &&
         !HasLineBreak(headers.accept) && !HasLineBreak(headers.acceptLanguage);
}

// User and password need no line-break check, since the Base64 text consists of alphabet
// characters and '=' only.
std::string ProxyAuthorization(const HttpProxy &proxy) {
  if (!proxy.basicAuth || proxy.user.empty())
    return {};
  return "Proxy-Authorization: Basic " + Base64Encode(proxy.user + ":" + proxy.password) + "\r\n";
}

} // namespace

std::string Base64Encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // Three bytes form one 24-bit number that is cut into four 6-bit indexes: "Man" becomes 19,
    // 22, 5, 46 and so "TWFu".
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16 |
                          static_cast<unsigned char>(bytes[i + 1]) << 8 |
                          static_cast<unsigned char>(bytes[i + 2]);
    text += kAlphabet[group >> 18 & 63];
    text += kAlphabet[group >> 12 & 63];
    text += kAlphabet[group >> 6 & 63];
    text += kAlphabet[group & 63];
  }
  if (i < bytes.size()) {
    // One or two bytes are left. The missing ones count as zero bits and '=' fills the group up to
    // four characters: "M" gives "TQ==", "Ma" gives "TWE=".
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size())
      group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    text += kAlphabet[group >> 18 & 63];
    text += kAlphabet[group >> 12 & 63];
    text += i + 1 < bytes.size() ? kAlphabet[group >> 6 & 63] : '=';
    text += '=';
  }
  return text;
}

std::string BuildGetRequest(const HttpUrl &url, const HttpRequestHeaders &headers,
                            const HttpProxy *plainProxy) {
  if (!HeadersSendable(headers))
    return {};
  std::string target = plainProxy ? url.Absolute() : url.target;
  std::string text = "GET " + target + " HTTP/" + headers.requestVer + "\r\n";
  text += "Host: " + url.HostHeader() + "\r\n";
  text += HeaderLines(headers);
  // One request per connection, and the body as it is: both keep the reply
  // framing simple and the reply small.
  text += "Accept-Encoding: identity\r\n";
  text += "Connection: close\r\n";
  // For https the credentials travel in the CONNECT request instead, outside the tunnel.
  if (plainProxy)
    text += ProxyAuthorization(*plainProxy);
  text += "\r\n";
  return text;
}

std::string BuildConnectRequest(const HttpUrl &url, const HttpRequestHeaders &headers,
                                const HttpProxy &proxy) {
  if (!HeadersSendable(headers))
    return {};
  // CONNECT needs the port even when it is the default, hence Authority and not HostHeader:
  // "CONNECT example.com:443 HTTP/1.1".
  std::string text = "CONNECT " + url.Authority() + " HTTP/" + headers.requestVer + "\r\n";
  text += "Host: " + url.Authority() + "\r\n";
  if (!headers.agent.empty())
    text += "User-Agent: " + headers.agent + "\r\n";
  text += ProxyAuthorization(proxy);
  text += "\r\n";
  return text;
}

HttpReplyParser::HttpReplyParser(bool headOnly, std::size_t bodyCap)
    : headOnly_(headOnly), bodyCap_(bodyCap) {}

std::optional<std::string> HttpReplyParser::Header(std::string_view name) const {
  std::string key = LowerAscii(name);
  for (const auto &[headerName, value] : headers_) {
    if (headerName == key)
      return value;
  }
  return std::nullopt;
}

void HttpReplyParser::Fail(HttpError error, std::string text) {
  state_ = State::kFailed;
  error_ = error;
  failure_ = std::move(text);
}

// Returns true with one whole line, stripped of its line end, and false when the input ran out or
// a limit was hit. "HTTP/1.1 2" followed by "00 OK\r\n" in the next call yields a single line on
// that second call.
bool HttpReplyParser::TakeLine(std::string_view data, std::size_t &used, std::string &line) {
  bool inHead = state_ == State::kStatusLine || state_ == State::kHeaders ||
                (state_ == State::kBody && chunkStep_ == ChunkStep::kTrailer);
  // headBytes_ is not reset by an interim reply, so a server that sends 1xx replies without end
  // runs into the limit as well.
  std::size_t limit = inHead ? kMaxReplyHead - std::min(headBytes_, kMaxReplyHead) : kMaxChunkLine;
  std::size_t newline = data.find('\n', used);
  std::size_t end = newline == std::string_view::npos ? data.size() : newline + 1;
  std::size_t count = end - used;
  // Checked before the append, so line_ itself never grows past the limit.
  if (line_.size() + count > limit) {
    if (inHead)
      Fail(HttpError::kTooLarge, "Reply headers too large");
    else
      Fail(HttpError::kProtocol, "Malformed chunk");
    used = data.size();
    return false;
  }
  line_.append(data.substr(used, count));
  used = end;
  if (inHead)
    headBytes_ += count;
  // The unfinished part stays in line_ and the next call continues it.
  if (newline == std::string_view::npos)
    return false;
  // Removes the LF and at most one CR, so lines that end in a bare LF are accepted too.
  line_.pop_back();
  if (!line_.empty() && line_.back() == '\r')
    line_.pop_back();
  line = std::move(line_);
  // A moved-from string has an unspecified value, so it is emptied explicitly before the next line
  // is gathered.
  line_.clear();
  return true;
}

void HttpReplyParser::ParseStatusLine(const std::string &line) {
  // HTTP/1.x SP 3DIGIT [SP reason]
  if (line.size() < 12 || line.compare(0, 7, "HTTP/1.") != 0 || (line[7] != '0' && line[7] != '1') ||
      line[8] != ' ' ||
      !std::all_of(line.begin() + 9, line.begin() + 12, [](char c) { return c >= '0' && c <= '9'; }) ||
      (line.size() > 12 && line[12] != ' ')) {
    Fail(HttpError::kProtocol, "Malformed status line");
    return;
  }
  // In "HTTP/1.1 200 OK" the code fills offsets 9 to 11 and the reason starts at 13. The digits
  // were checked above, so stoi cannot throw.
  status_ = std::stoi(line.substr(9, 3));
  if (status_ < 100) {
    Fail(HttpError::kProtocol, "Malformed status line");
    return;
  }
  std::string reason = line.size() > 13 ? line.substr(13) : std::string();
  // Control characters could upset whoever displays or logs the phrase. Bytes from 0x80 up pass
  // unchanged.
  for (char &c : reason) {
    unsigned char byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
      c = '?';
  }
  reason_ = std::string(Trim(reason));
  // Headers of an interim reply must not take part in the framing of the real one.
  headers_.clear();
  state_ = State::kHeaders;
}

void HttpReplyParser::ParseHeaderLine(const std::string &line) {
  if (line.empty()) {
    HeadersComplete();
    return;
  }
  if (line.front() == ' ' || line.front() == '\t') {
    Fail(HttpError::kProtocol, "Folded header line");
    return;
  }
  std::size_t colon = line.find(':');
  if (colon == std::string::npos || colon == 0 ||
      !std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon), IsTokenChar)) {
    Fail(HttpError::kProtocol, "Malformed header line");
    return;
  }
  if (headers_.size() >= kMaxHeaderCount) {
    Fail(HttpError::kTooLarge, "Too many reply headers");
    return;
  }
  headers_.emplace_back(LowerAscii(line.substr(0, colon)),
                        std::string(Trim(std::string_view(line).substr(colon + 1))));
}

// Picks the framing by precedence: the status first, then Transfer-Encoding, then Content-Length,
// and reading until the close when none of them settles it. Swapping the two header tests would
// misread a chunked reply that also names a length.
void HttpReplyParser::HeadersComplete() {
  if (status_ == 101) {
    Fail(HttpError::kProtocol, "Unexpected protocol switch");
    return;
  }
  if (status_ < 200) { // an interim reply: the real one follows
    state_ = State::kStatusLine;
    return;
  }
  // 204 and 304 have no body by definition. A 304 may still name a Content-Length, and obeying it
  // would mean waiting for bytes that do not come.
  if (headOnly_ || status_ == 204 || status_ == 304) {
    state_ = State::kDone;
    return;
  }
  std::vector<std::string> codings = ListItems(headers_, "transfer-encoding");
  if (!codings.empty()) {
    // The request asked for the body as it is, so chunked is the one coding understood; "gzip,
    // chunked" makes two items and fails.
    if (codings.size() != 1 || LowerAscii(codings.front()) != "chunked") {
      Fail(HttpError::kProtocol, "Unsupported transfer coding");
      return;
    }
    framing_ = Framing::kChunked;
    chunkStep_ = ChunkStep::kSize;
    state_ = State::kBody;
    return;
  }
  std::vector<std::string> lengths = ListItems(headers_, "content-length");
  if (!lengths.empty()) {
    const std::string &first = lengths.front();
    // 18 digits fit into 64 bits, so stoull below cannot overflow. ListItems drops empty items, so
    // there is at least one digit.
    bool wellFormed = first.size() <= 18 &&
                      std::all_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Repeated lengths pass only when their text is identical: "5, 5" is accepted, "5, 05" is not.
    bool agreeing =
        std::all_of(lengths.begin(), lengths.end(), [&](const std::string &item) { return item == first; });
    if (!wellFormed || !agreeing) {
      Fail(HttpError::kProtocol, "Malformed Content-Length");
      return;
    }
    remaining_ = std::stoull(first);
    if (remaining_ > bodyCap_) {
      Fail(HttpError::kTooLarge, "Reply too large");
      return;
    }
    framing_ = Framing::kLength;
    // An empty body has to finish here: no further byte need arrive, and FeedEnd would report
    // kBody with a known length as cut short.
    state_ = remaining_ == 0 ? State::kDone : State::kBody;
    return;
  }
  framing_ = Framing::kUntilClose;
  state_ = State::kBody;
}

void HttpReplyParser::AppendBody(std::string_view bytes) {
  // body_ never exceeds bodyCap_, so the subtraction cannot wrap, whereas adding the sizes might.
  if (bytes.size() > bodyCap_ - body_.size()) {
    Fail(HttpError::kTooLarge, "Reply too large");
    return;
  }
  body_.append(bytes);
}

// Walks the chunk steps as far as the input reaches. "4\r\nWiki\r\n0\r\n\r\n" goes through kSize
// (4), kData, kDataEnd and kSize (0) to kTrailer, where the empty line ends the reply. A break
// leaves only the switch; the loop condition notices failure, completion or exhausted input.
std::size_t HttpReplyParser::FeedChunked(std::string_view data) {
  std::size_t used = 0;
  std::string line;
  while (used < data.size() && state_ == State::kBody) {
    switch (chunkStep_) {
    case ChunkStep::kSize: {
      if (!TakeLine(data, used, line))
        break;
      // Chunk extensions are ignored: "1A;x=1" is a chunk of 26 bytes.
      std::string_view sizeText = Trim(std::string_view(line).substr(0, line.find(';')));
      // Zero padding must not count against the digit limit below. The last digit stays, so that
      // "000" still reads as 0.
      while (sizeText.size() > 1 && sizeText.front() == '0')
        sizeText.remove_prefix(1);
      // 15 hex digits are 60 bits, which keeps stoull within range.
      if (sizeText.empty() || sizeText.size() > 15 ||
          !std::all_of(sizeText.begin(), sizeText.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
        Fail(HttpError::kProtocol, "Malformed chunk");
        break;
      }
      remaining_ = std::stoull(std::string(sizeText), nullptr, 16);
      // Compares with the room left after earlier chunks, so many small chunks cannot add up past
      // the cap.
      if (remaining_ > bodyCap_ - body_.size()) {
        Fail(HttpError::kTooLarge, "Reply too large");
        break;
      }
      chunkStep_ = remaining_ == 0 ? ChunkStep::kTrailer : ChunkStep::kData;
      break;
    }
    case ChunkStep::kData: {
      // The minimum is taken in 64 bits and is no larger than the input, so narrowing it to size_t
      // loses nothing.
      std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, data.size() - used));
      AppendBody(data.substr(used, count));
      used += count;
      remaining_ -= count;
      if (remaining_ == 0)
        chunkStep_ = ChunkStep::kDataEnd;
      break;
    }
    case ChunkStep::kDataEnd:
      if (!TakeLine(data, used, line))
        break;
      if (!line.empty())
        Fail(HttpError::kProtocol, "Malformed chunk");
      else
        chunkStep_ = ChunkStep::kSize;
      break;
    case ChunkStep::kTrailer:
      if (!TakeLine(data, used, line))
        break;
      // Trailer fields are read and dropped; only the empty line completes the reply.
      if (line.empty())
        state_ = State::kDone;
      break;
    }
  }
  return used;
}

std::size_t HttpReplyParser::FeedBody(std::string_view data) {
  switch (framing_) {
  case Framing::kLength: {
    std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, data.size()));
    AppendBody(data.substr(0, count));
    remaining_ -= count;
    // The state test keeps a failure set by AppendBody from being turned into kDone.
    if (remaining_ == 0 && state_ == State::kBody)
      state_ = State::kDone;
    return count;
  }
  case Framing::kChunked:
    return FeedChunked(data);
  case Framing::kUntilClose:
    // The state stays kBody however much arrives, until FeedEnd marks the end.
    AppendBody(data);
    return data.size();
  // HeadersComplete sets a framing before it enters kBody. Any new way into that state must do the
  // same, because Feed would loop without progress on a result of 0.
  case Framing::kNone:
    break;
  }
  return 0;
}

std::size_t HttpReplyParser::Feed(std::string_view data) {
  if (!data.empty())
    sawAnyByte_ = true;
  std::size_t used = 0;
  std::string line;
  // Each pass uses up input or changes the state, so the loop ends. A reply that stops exactly at
  // the end of data is already kDone when the loop leaves.
  while (used < data.size()) {
    switch (state_) {
    case State::kStatusLine:
      if (TakeLine(data, used, line))
        ParseStatusLine(line);
      break;
    case State::kHeaders:
      if (TakeLine(data, used, line))
        ParseHeaderLine(line);
      break;
    case State::kBody:
      used += FeedBody(data.substr(used));
      break;
    case State::kDone:
    case State::kFailed:
      return used;
    }
  }
  return used;
}

void HttpReplyParser::FeedEnd() {
  switch (state_) {
  case State::kStatusLine:
  case State::kHeaders:
    // sawAnyByte_ affects only the wording; a close after an interim reply therefore also reads as
    // one in the headers.
    Fail(HttpError::kClosed,
         sawAnyByte_ ? "Connection closed in the reply headers" : "Connection closed without a reply");
    break;
  case State::kBody:
    if (framing_ == Framing::kUntilClose)
      state_ = State::kDone;
    else
      Fail(HttpError::kClosed, "Connection closed before the end of the reply");
    break;
  case State::kDone:
  case State::kFailed:
    break;
  }
}

std::string HttpErrorText(HttpError error) {
  switch (error) {
  case HttpError::kNone:
    return "OK";
  case HttpError::kInvalidUrl:
    return "Invalid request";
  case HttpError::kNameLookup:
    return "Host name not found";
  case HttpError::kConnect:
    return "Connection failed";
  case HttpError::kTimeout:
    return "Timed out";
  case HttpError::kAborted:
    return "Aborted";
  case HttpError::kTls:
    return "TLS failure";
  case HttpError::kCertificate:
    return "Certificate verification failed";
  case HttpError::kProtocol:
    return "Malformed reply";
  case HttpError::kTooLarge:
    return "Reply too large";
  case HttpError::kClosed:
    return "Connection closed";
  case HttpError::kSocket:
    return "Socket error";
  case HttpError::kProxy:
    return "Proxy refused the connection";
  case HttpError::kNoTls:
    return "TLS not available";
  }
  // Reached only by a value outside the enumeration, for instance one cast from a number.
  return "Unknown error";
}

} // namespace vanix
