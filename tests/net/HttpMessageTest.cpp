// URLs, requests and the reply parser, including replies no honest server sends.
#include "net/HttpExchange.h"
#include "net/HttpMessage.h"
#include "net/HttpUrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vanix {
namespace {

struct UrlCase {
  const char *url;
  bool valid;
  bool secure;
  const char *host;
  int port;
  const char *target;
  const char *hostHeader;
};

TEST(HttpUrlTest, ParsesWhatTheCheckSendsAndRefusesTheRest) {
  const UrlCase cases[] = {
      {"https://update.example/tallix/check.php?uid=0&ProductName=My%20Tool", true, true, "update.example",
       443, "/tallix/check.php?uid=0&ProductName=My%20Tool", "update.example"},
      {"http://127.0.0.1:8080/x", true, false, "127.0.0.1", 8080, "/x", "127.0.0.1:8080"},
      {"HTTPS://Server/x", true, true, "Server", 443, "/x", "Server"},
      {"http://host", true, false, "host", 80, "/", "host"},
      {"http://host?q=1", true, false, "host", 80, "/?q=1", "host"},
      {"http://host:80/a#frag", true, false, "host", 80, "/a", "host"},
      {"https://localhost:443/", true, true, "localhost", 443, "/", "localhost"},
      {"http://[::1]:81/v6", true, false, "::1", 81, "/v6", "[::1]:81"},
      {"ftp://host/", false, false, "", 0, "", ""},
      {"http://", false, false, "", 0, "", ""},
      {"http://:80/", false, false, "", 0, "", ""},
      {"http://host:0/", false, false, "", 0, "", ""},
      {"http://host:65536/", false, false, "", 0, "", ""},
      {"http://host:8a/", false, false, "", 0, "", ""},
      {"http://user:pw@host/", false, false, "", 0, "", ""},
      {"http://ho st/", false, false, "", 0, "", ""},
      {"http://host/a b", false, false, "", 0, "", ""},
      {"http://host/a\r\nX-Injected: 1", false, false, "", 0, "", ""},
      {"http://host/\xE9", false, false, "", 0, "", ""},
      {"http://[::1/", false, false, "", 0, "", ""},
      {"http://-host/", false, false, "", 0, "", ""},
  };
  for (const UrlCase &c : cases) {
    SCOPED_TRACE(c.url);
    std::optional<HttpUrl> url = ParseHttpUrl(c.url);
    ASSERT_EQ(url.has_value(), c.valid);
    if (!c.valid)
      continue;
    EXPECT_EQ(url->secure, c.secure);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->target, c.target);
    EXPECT_EQ(url->HostHeader(), c.hostHeader);
  }
}

TEST(HttpMessageTest, Base64MatchesTheStandardVectors) {
  const std::pair<const char *, const char *> cases[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"},
                                                         {"user:p\xE4ss", "dXNlcjpw5HNz"}};
  for (const auto &[plain, encoded] : cases)
    EXPECT_EQ(Base64Encode(plain), encoded) << plain;
}

HttpRequestHeaders SampleHeaders() {
  HttpRequestHeaders headers;
  headers.agent = "Mozilla/5.0";
  headers.accept = "text/html,*/*;q=0.8";
  headers.acceptLanguage = "fr,en;q=0.3";
  return headers;
}

TEST(HttpMessageTest, GetRequestDirectAndThroughAProxy) {
  HttpUrl url = *ParseHttpUrl("http://update.example:8080/tallix/check.php?uid=0");
  EXPECT_EQ(BuildGetRequest(url, SampleHeaders(), nullptr), "GET /tallix/check.php?uid=0 HTTP/1.1\r\n"
                                                            "Host: update.example:8080\r\n"
                                                            "User-Agent: Mozilla/5.0\r\n"
                                                            "Accept: text/html,*/*;q=0.8\r\n"
                                                            "Accept-Language: fr,en;q=0.3\r\n"
                                                            "Accept-Encoding: identity\r\n"
                                                            "Connection: close\r\n\r\n");

  HttpProxy proxy{"proxy.example", 3128, "Aladdin", "open sesame", true};
  EXPECT_EQ(BuildGetRequest(url, HttpRequestHeaders{}, &proxy),
            "GET http://update.example:8080/tallix/check.php?uid=0 HTTP/1.1\r\n"
            "Host: update.example:8080\r\n"
            "Accept-Encoding: identity\r\n"
            "Connection: close\r\n"
            "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n");

  proxy.basicAuth = false; // credentials stay home unless Basic is chosen
  EXPECT_EQ(BuildGetRequest(url, HttpRequestHeaders{}, &proxy).find("Proxy-Authorization"),
            std::string::npos);

  HttpUrl secure = *ParseHttpUrl("https://update.example/x");
  proxy.basicAuth = true;
  EXPECT_EQ(BuildConnectRequest(secure, HttpRequestHeaders{}, proxy),
            "CONNECT update.example:443 HTTP/1.1\r\n"
            "Host: update.example:443\r\n"
            "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n");
}

TEST(HttpMessageTest, RequestVersionAndUnsendableHeaders) {
  HttpUrl url = *ParseHttpUrl("http://host/");
  HttpRequestHeaders headers;
  headers.requestVer = "1.0";
  EXPECT_EQ(BuildGetRequest(url, headers, nullptr).substr(0, 16), "GET / HTTP/1.0\r\n");
  headers.requestVer = "2";
  EXPECT_EQ(BuildGetRequest(url, headers, nullptr), "");
  headers.requestVer = "1.1";
  headers.agent = "x\r\nX-Injected: 1";
  EXPECT_EQ(BuildGetRequest(url, headers, nullptr), "");
}

struct ReplyCase {
  const char *name;
  std::string reply;
  bool closeAfter; // the server closes after sending
  HttpReplyParser::State state;
  HttpError error;
  int status;
  const char *reason;
  std::string body;
};

std::string Repeat(char c, std::size_t count) { return std::string(count, c); }

const std::vector<ReplyCase> &ReplyCases() {
  using S = HttpReplyParser::State;
  const std::string cap = Repeat('9', kMaxReplyBody);
  static const std::vector<ReplyCase> cases = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n4.0.2.0\r\n", false, S::kDone, HttpError::kNone,
       200, "OK", "4.0.2.0\r\n"},
      {"length, extra bytes ignored", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n1.2junk", false, S::kDone,
       HttpError::kNone, 200, "OK", "1.2"},
      {"chunked with extensions and trailer",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;a=b\r\n4.0.\r\n03\r\n2.0\r\n0\r\nX-T: "
       "1\r\n\r\n",
       false, S::kDone, HttpError::kNone, 200, "OK", "4.0.2.0"},
      {"chunked wins over length",
       "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: Chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n",
       false, S::kDone, HttpError::kNone, 200, "OK", "x"},
      {"close-delimited", "HTTP/1.0 200 OK\r\n\r\n4.0.2.0", true, S::kDone, HttpError::kNone, 200, "OK",
       "4.0.2.0"},
      {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\n42", false, S::kDone, HttpError::kNone, 200,
       "OK", "42"},
      {"interim reply skipped", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n7",
       false, S::kDone, HttpError::kNone, 200, "OK", "7"},
      {"no content", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", false, S::kDone,
       HttpError::kNone, 204, "No Content", ""},
      {"not found page", "HTTP/1.1 404 Not Found\r\nContent-Length: 22\r\n\r\n<html>Not Found</html>", false,
       S::kDone, HttpError::kNone, 404, "Not Found", "<html>Not Found</html>"},
      {"no reason phrase", "HTTP/1.1 200\r\nContent-Length: 0\r\n\r\n", false, S::kDone, HttpError::kNone,
       200, "", ""},
      {"control bytes in reason",
       std::string("HTTP/1.1 200 O\x01K\0\x1b[2J\r\nContent-Length: 0\r\n\r\n", 44), false, S::kDone,
       HttpError::kNone, 200, "O?K??[2J", ""},
      {"equal duplicate lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 1, 1\r\n\r\nz",
       false, S::kDone, HttpError::kNone, 200, "OK", "z"},
      {"body exactly at the cap", "HTTP/1.1 200 OK\r\nContent-Length: 65536\r\n\r\n" + cap, false, S::kDone,
       HttpError::kNone, 200, "OK", cap},
      // Failures.
      {"length above the cap", "HTTP/1.1 200 OK\r\nContent-Length: 65537\r\n\r\n", false, S::kFailed,
       HttpError::kTooLarge, 200, "OK", ""},
      {"huge length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n", false, S::kFailed,
       HttpError::kProtocol, 200, "OK", ""},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, S::kFailed,
       HttpError::kProtocol, 200, "OK", ""},
      {"conflicting lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", false,
       S::kFailed, HttpError::kProtocol, 200, "OK", ""},
      {"close-delimited above the cap", "HTTP/1.1 200 OK\r\n\r\n" + cap + "9", true, S::kFailed,
       HttpError::kTooLarge, 200, "OK", cap},
      {"chunk above the cap", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10001\r\n", false,
       S::kFailed, HttpError::kTooLarge, 200, "OK", ""},
      {"chunks adding up above the cap",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8000\r\n" + cap.substr(0, 0x8000) +
           "\r\n8000\r\n" + cap.substr(0, 0x8000) + "\r\n1\r\n",
       false, S::kFailed, HttpError::kTooLarge, 200, "OK", cap},
      {"overflowing chunk size",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffffff\r\n", false, S::kFailed,
       HttpError::kProtocol, 200, "OK", ""},
      {"chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, S::kFailed,
       HttpError::kProtocol, 200, "OK", ""},
      {"chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nxy\r\n",
       false, S::kFailed, HttpError::kProtocol, 200, "OK", "x"},
      {"endless chunk size line",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;" + Repeat('a', 2000) + "\r\n", false,
       S::kFailed, HttpError::kProtocol, 200, "OK", ""},
      {"unsupported coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", false, S::kFailed,
       HttpError::kProtocol, 200, "OK", ""},
      {"not HTTP", "ICY 200 OK\r\n\r\n", false, S::kFailed, HttpError::kProtocol, 0, "", ""},
      {"HTTP/2 status line", "HTTP/2 200\r\n\r\n", false, S::kFailed, HttpError::kProtocol, 0, "", ""},
      {"status not a number", "HTTP/1.1 2x0 OK\r\n\r\n", false, S::kFailed, HttpError::kProtocol, 0, "", ""},
      {"status too short", "HTTP/1.1 20\r\n\r\n", false, S::kFailed, HttpError::kProtocol, 0, "", ""},
      {"protocol switch", "HTTP/1.1 101 Switching Protocols\r\n\r\n", false, S::kFailed, HttpError::kProtocol,
       101, "Switching Protocols", ""},
      {"folded header", "HTTP/1.1 200 OK\r\nX-A: 1\r\n  2\r\n\r\n", false, S::kFailed, HttpError::kProtocol,
       200, "OK", ""},
      {"header without colon", "HTTP/1.1 200 OK\r\nContent-Length 1\r\n\r\n", false, S::kFailed,
       HttpError::kProtocol, 200, "OK", ""},
      {"space in header name", "HTTP/1.1 200 OK\r\nContent-Length : 1\r\n\r\n", false, S::kFailed,
       HttpError::kProtocol, 200, "OK", ""},
      {"endless header", "HTTP/1.1 200 OK\r\nX-A: " + Repeat('a', kMaxReplyHead), false, S::kFailed,
       HttpError::kTooLarge, 200, "OK", ""},
      {"endless status line", "HTTP/1.1 200 " + Repeat('a', kMaxReplyHead), false, S::kFailed,
       HttpError::kTooLarge, 0, "", ""},
      {"endless interim replies",
       [] {
         std::string text;
         while (text.size() <= kMaxReplyHead)
           text += "HTTP/1.1 100 Continue\r\n\r\n";
         return text;
       }(),
       false, S::kFailed, HttpError::kTooLarge, 100, "Continue", ""},
      {"too many headers",
       "HTTP/1.1 200 OK\r\n" +
           [] {
             std::string text;
             for (int i = 0; i < 101; ++i)
               text += "X: 1\r\n";
             return text;
           }(),
       false, S::kFailed, HttpError::kTooLarge, 200, "OK", ""},
      {"closed before anything", "", true, S::kFailed, HttpError::kClosed, 0, "", ""},
      {"closed in the headers", "HTTP/1.1 200 OK\r\nContent-", true, S::kFailed, HttpError::kClosed, 200,
       "OK", ""},
      {"closed in a length body", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n4.0", true, S::kFailed,
       HttpError::kClosed, 200, "OK", "4.0"},
      {"closed in a chunked body", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\n4.0\r\n", true,
       S::kFailed, HttpError::kClosed, 200, "OK", "4.0"},
  };
  return cases;
}

void ExpectOutcome(const ReplyCase &c, const HttpReplyParser &parser) {
  EXPECT_EQ(parser.GetState(), c.state);
  EXPECT_EQ(parser.Error(), c.error);
  EXPECT_EQ(parser.StatusCode(), c.status);
  EXPECT_EQ(parser.ReasonPhrase(), c.reason);
  if (parser.Done())
    EXPECT_TRUE(parser.Body() == c.body) << parser.Body().size() << " body bytes";
  else
    EXPECT_FALSE(parser.FailureText().empty());
}

TEST(HttpReplyParserTest, WholeReplyAtOnce) {
  for (const ReplyCase &c : ReplyCases()) {
    SCOPED_TRACE(c.name);
    HttpReplyParser parser;
    parser.Feed(c.reply);
    if (c.closeAfter)
      parser.FeedEnd();
    ExpectOutcome(c, parser);
  }
}

TEST(HttpReplyParserTest, ReplyInPiecesOfEverySmallSize) {
  // Reads end wherever the network pleases: one byte, a few, a record.
  for (std::size_t piece : {1u, 2u, 3u, 5u, 7u, 1000u}) {
    for (const ReplyCase &c : ReplyCases()) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      HttpReplyParser parser;
      for (std::size_t at = 0; at < c.reply.size(); at += piece)
        parser.Feed(std::string_view(c.reply).substr(at, piece));
      if (c.closeAfter)
        parser.FeedEnd();
      ExpectOutcome(c, parser);
    }
  }
}

TEST(HttpReplyParserTest, HeaderLookupIgnoresCase) {
  HttpReplyParser parser;
  parser.Feed("HTTP/1.1 200 OK\r\nContent-TYPE:  text/plain \r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(parser.Header("content-type").value_or(""), "text/plain");
  EXPECT_FALSE(parser.Header("Location").has_value());
}

TEST(HttpReplyParserTest, TunnelReplyLeavesTheFollowingBytes) {
  HttpReplyParser parser(true);
  std::string bytes = "HTTP/1.1 200 Connection established\r\nContent-Length: 50\r\n\r\n\x16\x03\x01";
  EXPECT_EQ(parser.Feed(bytes), bytes.size() - 3);
  EXPECT_TRUE(parser.Done());
  EXPECT_EQ(parser.StatusCode(), 200);
}

// The exchange over plain http, with the server played by the test.
struct Exchange {
  explicit Exchange(const char *url, std::optional<HttpProxy> proxy = std::nullopt)
      : exchange(*ParseHttpUrl(url), SampleHeaders(), std::move(proxy), nullptr) {}
  HttpExchange exchange;
};

TEST(HttpExchangeTest, PlainRequestAndReply) {
  Exchange e("http://127.0.0.1:8080/tallix/check.php?uid=0");
  EXPECT_EQ(e.exchange.ConnectHost(), "127.0.0.1");
  EXPECT_EQ(e.exchange.ConnectPort(), 8080);
  e.exchange.Connected();
  std::string sent = e.exchange.TakeOutput();
  EXPECT_EQ(sent.substr(0, sent.find("\r\n")), "GET /tallix/check.php?uid=0 HTTP/1.1");
  e.exchange.Received("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n4.0.2.0");
  EXPECT_TRUE(e.exchange.Finished());
  EXPECT_EQ(e.exchange.Error(), HttpError::kNone);
  EXPECT_EQ(e.exchange.ReasonPhrase(), "OK");
  EXPECT_EQ(e.exchange.Body(), "4.0.2.0");
  e.exchange.Fail(HttpError::kTimeout, "Timeout"); // too late: the reply is in
  EXPECT_EQ(e.exchange.Error(), HttpError::kNone);
}

TEST(HttpExchangeTest, FailuresCarryTheirReason) {
  Exchange broken("http://host/");
  broken.exchange.Connected();
  broken.exchange.Received("HTTP/1.1 200 OK\r\nContent-Length: 70000\r\n\r\n");
  EXPECT_EQ(broken.exchange.Error(), HttpError::kTooLarge);
  EXPECT_EQ(broken.exchange.ReasonPhrase(), "Reply too large");

  Exchange silent("http://host/");
  silent.exchange.Connected();
  silent.exchange.Fail(HttpError::kTimeout, "");
  EXPECT_EQ(silent.exchange.ReasonPhrase(), "Timed out");

  Exchange closed("http://host/");
  closed.exchange.Connected();
  closed.exchange.PeerClosed();
  EXPECT_EQ(closed.exchange.Error(), HttpError::kClosed);

  Exchange noTls("https://host/");
  noTls.exchange.Connected();
  EXPECT_EQ(noTls.exchange.Error(), HttpError::kNoTls);
  EXPECT_EQ(noTls.exchange.TakeOutput(), "");
}

TEST(HttpExchangeTest, PlainProxyGetsTheAbsoluteUrl) {
  Exchange e("http://update.example/x", HttpProxy{"proxy.example", 3128, "", "", true});
  EXPECT_EQ(e.exchange.ConnectHost(), "proxy.example");
  EXPECT_EQ(e.exchange.ConnectPort(), 3128);
  e.exchange.Connected();
  EXPECT_EQ(e.exchange.TakeOutput().substr(0, 36), "GET http://update.example/x HTTP/1.1");
}

TEST(HttpExchangeTest, RefusedTunnelFailsWithTheProxyStatus) {
  Exchange e("https://update.example/x", HttpProxy{"proxy.example", 3128, "u", "p", true});
  e.exchange.Connected();
  std::string sent = e.exchange.TakeOutput();
  EXPECT_EQ(sent.substr(0, sent.find("\r\n")), "CONNECT update.example:443 HTTP/1.1");
  e.exchange.Received("HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(e.exchange.Error(), HttpError::kProxy);
  EXPECT_EQ(e.exchange.ReasonPhrase(), "Proxy: 407 Proxy Authentication Required");
}

} // namespace
} // namespace vanix
