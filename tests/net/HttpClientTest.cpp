// The asynchronous client under Wine against real local servers: framings,
// error pages, oversized replies, refused and silent connections, a proxy,
// and TLS verified against the Windows root store.
#include "net/HttpClient.h"
#include "net/U_HTTP_Custo.h"

#include "CheckServer.h"
#include "MessageLoop.h"
#include "HttpsFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vanix {
namespace {

using test::CheckServer;

// The error starts at a value that is not success (0), so a completion that never came cannot pass
// for a good one.
struct Outcome {
  int calls = 0;
  THttpRequest request = httpGET;
  std::uint16_t error = 0xFFFF;
};

// Starts the request, runs the message loop until its completion.
Outcome RunRequest(TSslHttpCli &client, std::string &body) {
  Outcome outcome;
  // The body is emptied because a client may be used for several requests. The client holds only a
  // pointer to it, so the caller's string has to live until the request is over.
  body.clear();
  client.RcvdStream = &body;
  // Each run installs a new handler, replacing the one the caller or an earlier run had set,
  // because it writes to this run's outcome.
  client.OnRequestDone = [&outcome](TSslHttpCli &, THttpRequest request, std::uint16_t error) {
    ++outcome.calls;
    outcome.request = request;
    outcome.error = error;
  };
  client.GetASync();
  // Completion must come through the message loop even when the failure is known at once, as with
  // an invalid URL. A caller can then rely on GetASync having returned before its handler runs.
  EXPECT_EQ(outcome.calls, 0) << "completion ran inside GetASync";
  // EXPECT is used throughout because the ASSERT macros work only in functions returning void.
  EXPECT_TRUE(test::PumpMessagesUntil([&] { return outcome.calls > 0; }));
  // Nothing else arrives afterwards: the client is idle, and whatever was
  // posted before the completion has been handled without a second one.
  EXPECT_FALSE(client.Busy());
  EXPECT_TRUE(test::DispatchPostedMessages());
  EXPECT_EQ(outcome.calls, 1);
  return outcome;
}

// The query has a second parameter here, and SendsTheRequestOfTheSetup compares the request line
// in full, so a change must be made in both places.
std::string Url(const char *scheme, const char *host, std::uint16_t port) {
  return std::string(scheme) + "://" + host + ":" + std::to_string(port) + "/tallix/check.php?uid=0&VH=1";
}

// Every field is checked in every case, failures included: a reply that is too large still reports
// its status 200, but its body must be empty.
struct ReplyCase {
  const char *name;
  std::vector<std::string> server;
  HttpError error;
  int status;
  const char *reason;
  std::string body;
};

TEST(HttpClientTest, RepliesOfEveryFraming) {
  // The limit is 65536 bytes: that many are accepted and 65537 are refused. The refusal is tried
  // with each framing because only a length is announced in the head; with chunks or a close the
  // client has to notice while receiving.
  const ReplyCase cases[] = {
      {"length, trailing line break",
       {"--body", "4.0.2.5\\r\\n"},
       HttpError::kNone,
       200,
       "OK",
       "4.0.2.5\r\n"},
      {"chunked", {"--body", "4.0.2.0", "--framing", "chunked"}, HttpError::kNone, 200, "OK", "4.0.2.0"},
      {"close-delimited",
       {"--body", "4.0.2.0", "--framing", "close"},
       HttpError::kNone,
       200,
       "OK",
       "4.0.2.0"},
      {"error page",
       {"--status", "404 Not Found", "--body", "<html><body>Not Found</body></html>"},
       HttpError::kNone,
       404,
       "Not Found",
       "<html><body>Not Found</body></html>"},
      {"too large, by length", {"--body-size", "65537"}, HttpError::kTooLarge, 200, "Reply too large", ""},
      {"too large, chunked",
       {"--body-size", "70000", "--framing", "chunked"},
       HttpError::kTooLarge,
       200,
       "Reply too large",
       ""},
      {"too large, close-delimited",
       {"--body-size", "1000000", "--framing", "close"},
       HttpError::kTooLarge,
       200,
       "Reply too large",
       ""},
      {"largest accepted",
       {"--body-size", "65536", "--framing", "close"},
       HttpError::kNone,
       200,
       "OK",
       std::string(65536, '9')},
  };
  for (const ReplyCase &c : cases) {
    SCOPED_TRACE(c.name);
    CheckServer server(c.server);
    ASSERT_TRUE(server.Started());
    TSslHttpCli client;
    // The setup sets the timeout as well, so it has to run before the longer one is assigned
    // below.
    SetupHttpRequest(client);
    // The framings are under test, not the product's 3 seconds: ten thousand
    // chunks of seven bytes can take longer on a loaded machine.
    client.Timeout = 30;
    client.URL = Url("http", "127.0.0.1", server.Port());
    std::string body;
    Outcome outcome = RunRequest(client, body);
    EXPECT_EQ(outcome.request, httpGET);
    // The event carries the error as a plain 16-bit number, hence the cast here and in the tests
    // below.
    EXPECT_EQ(outcome.error, static_cast<std::uint16_t>(c.error));
    EXPECT_EQ(client.StatusCode(), c.status);
    EXPECT_EQ(client.ReasonPhrase(), c.reason);
    // The strings are compared inside EXPECT_TRUE so that a failure prints the size and not up to
    // 65536 characters.
    EXPECT_TRUE(body == c.body) << body.size() << " bytes received";
  }
}

TEST(HttpClientTest, SendsTheRequestOfTheSetup) {
  CheckServer server({"--body", "1.0.0.0"});
  ASSERT_TRUE(server.Started());
  TSslHttpCli client;
  SetupHttpRequest(client);
  client.URL = Url("http", "127.0.0.1", server.Port());
  std::string body;
  RunRequest(client, body);
  // The head is compared as one string, so the order, spelling and number of the headers all
  // count. Host includes the port because it is not the default for http.
  EXPECT_EQ(server.LastRequest(),
            "GET /tallix/check.php?uid=0&VH=1 HTTP/1.1\r\n"
            "Host: 127.0.0.1:" +
                std::to_string(server.Port()) +
                "\r\n"
                "User-Agent: Mozilla/5.0\r\n"
                "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8\r\n"
                "Accept-Language: fr,fr-fr;q=0.8,en-us;q=0.5,en;q=0.3\r\n"
                "Accept-Encoding: identity\r\n"
                "Connection: close\r\n\r\n");
}

TEST(HttpClientTest, RequestSetupValues) {
  TSslHttpCli client;
  SetupHttpRequest(client);
  EXPECT_EQ(client.Agent, "Mozilla/5.0");
  EXPECT_EQ(client.RequestVer, "1.1");
  // This is the value in seconds that a client gets from the setup; tests that need another assign
  // their own.
  EXPECT_EQ(client.Timeout, 3);
  EXPECT_EQ(client.ProxyAuth, httpAuthBasic);
}

// How a request fails before any reply: where it goes, what the event says.
enum class Target { RefusingPort, SilentServer, GivenUrl };

// The url is null unless the target is GivenUrl; for the other targets it is built from a port
// known only at run time.
struct FailureCase {
  const char *name;
  Target target;
  const char *url; // for GivenUrl
  HttpError error;
  const char *reason;
};

TEST(HttpClientTest, FailuresArriveThroughTheEvent) {
  // The rows with a given URL need no server. 99999 is refused because a port ends at 65535, and
  // the https row fails because no SslContext is assigned in this test.
  const FailureCase cases[] = {
      {"nothing listening", Target::RefusingPort, nullptr, HttpError::kConnect, "Connection refused"},
      {"a server that never answers", Target::SilentServer, nullptr, HttpError::kTimeout, "Timed out"},
      {"no URL", Target::GivenUrl, "", HttpError::kInvalidUrl, "Invalid URL"},
      {"not http", Target::GivenUrl, "ftp://host/", HttpError::kInvalidUrl, "Invalid URL"},
      {"a space in the path", Target::GivenUrl, "http://host/a b", HttpError::kInvalidUrl, "Invalid URL"},
      {"port out of range", Target::GivenUrl, "http://host:99999/", HttpError::kInvalidUrl, "Invalid URL"},
      {"https without a TLS context", Target::GivenUrl, "https://localhost:1/", HttpError::kNoTls,
       "TLS not available"},
  };
  for (const FailureCase &c : cases) {
    SCOPED_TRACE(c.name);
    // It is made for every case but used by one. It has to live until the request is over, as the
    // port is kept from other programs only that long.
    test::RefusingPort refusing;
    std::unique_ptr<CheckServer> silent;
    TSslHttpCli client;
    // One second keeps the case of the silent server short, since that one waits for the whole
    // timeout.
    client.Timeout = 1;
    switch (c.target) {
    case Target::RefusingPort:
      // Port 0 would mean that no socket could be bound, and the URL would then test something
      // else.
      ASSERT_NE(refusing.Port(), 0);
      client.URL = Url("http", "127.0.0.1", refusing.Port());
      break;
    case Target::SilentServer:
      silent = std::make_unique<CheckServer>(std::vector<std::string>{"--silent"});
      ASSERT_TRUE(silent->Started());
      client.URL = Url("http", "127.0.0.1", silent->Port());
      break;
    case Target::GivenUrl:
      client.URL = c.url;
      break;
    }
    std::string body;
    Outcome outcome = RunRequest(client, body);
    EXPECT_EQ(outcome.request, httpGET);
    EXPECT_EQ(outcome.error, static_cast<std::uint16_t>(c.error));
    // Zero means that no status line was received, which sets these failures apart from an error
    // page such as a 404.
    EXPECT_EQ(client.StatusCode(), 0);
    EXPECT_EQ(client.ReasonPhrase(), c.reason);
    EXPECT_EQ(body, "");
    // This shows that the timeout struck while waiting for the reply, not while connecting.
    if (silent) {
      EXPECT_NE(silent->LastRequest(), "") << "the server did get the request";
    }
  }
}

TEST(HttpClientTest, OneRequestAtATimeAndReusable) {
  CheckServer server({"--body", "2.0.0.0"});
  ASSERT_TRUE(server.Started());
  TSslHttpCli client;
  client.URL = Url("http", "localhost", server.Port());
  bool done = false;
  client.OnRequestDone = [&](TSslHttpCli &, THttpRequest, std::uint16_t) { done = true; };
  client.GetASync();
  // The client is busy from the moment GetASync returns until the completion. A second start in
  // between throws and must leave the running request alone, which the wait below confirms.
  EXPECT_TRUE(client.Busy());
  EXPECT_THROW(client.GetASync(), std::logic_error);
  ASSERT_TRUE(test::PumpMessagesUntil([&] { return done; }));
  EXPECT_FALSE(client.Busy());
  std::string body;
  // The same client object is used again with its URL unchanged, which shows that a completed
  // request leaves nothing behind that blocks the next.
  EXPECT_EQ(RunRequest(client, body).error, 0);
  EXPECT_EQ(body, "2.0.0.0");
}

TEST(HttpClientTest, DestroyedWhileRunningStaysSilent) {
  CheckServer server({"--silent"});
  ASSERT_TRUE(server.Started());
  // The counter stands outside the inner block because the handler refers to it: a late call after
  // the client's end would still have a valid place to write, and would be counted.
  int calls = 0;
  {
    // The server never answers, so the client is destroyed at the end of this block with its
    // request still pending.
    TSslHttpCli client;
    client.URL = Url("http", "localhost", server.Port());
    client.OnRequestDone = [&](TSslHttpCli &, THttpRequest, std::uint16_t) { ++calls; };
    client.GetASync();
  }
  // Messages already posted for the destroyed client would be delivered here, and must not reach
  // the handler.
  EXPECT_TRUE(test::DispatchPostedMessages());
  EXPECT_EQ(calls, 0);
}

TEST(HttpClientTest, PlainRequestThroughAProxy) {
  CheckServer proxy({"--proxy", "--body", "3.0.0.0"});
  ASSERT_TRUE(proxy.Started());
  TSslHttpCli client;
  // The .example names are reserved and belong to no real server, so the body can only have come
  // from the proxy.
  client.URL = "http://update.example/tallix/check.php?uid=0";
  client.Proxy = "127.0.0.1";
  client.ProxyPort = std::to_string(proxy.Port());
  client.ProxyUsername = "user";
  client.ProxyPassword = "secret";
  client.ProxyAuth = httpAuthBasic;
  std::string body;
  EXPECT_EQ(RunRequest(client, body).error, 0);
  EXPECT_EQ(body, "3.0.0.0");
  std::string request = proxy.LastRequest();
  // A proxy is sent the whole URL in the request line, while a server gets only the path and
  // query, as in SendsTheRequestOfTheSetup.
  EXPECT_EQ(request.substr(0, request.find("\r\n")),
            "GET http://update.example/tallix/check.php?uid=0 HTTP/1.1");
  // Basic authentication joins the user name and password with a colon and encodes them in Base64.
  // The line breaks around the text make sure that the whole header line matches.
  EXPECT_NE(request.find("\r\nProxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"), std::string::npos);
}

using HttpsClientTest = test::HttpsFixture;

struct TlsCase {
  const char *name;
  const char *certificate;
  const char *host;
  bool throughProxy;
  HttpError error;
  const char *reason;
};

TEST_F(HttpsClientTest, ChainCheckedBySystemAndNameAgainstTheHost) {
  const TlsCase cases[] = {
      {"trusted", "localhost.pem", "localhost", false, HttpError::kNone, "OK"},
      {"trusted, through a proxy tunnel", "localhost.pem", "localhost", true, HttpError::kNone, "OK"},
      {"trusted, by address", "localhost.pem", "127.0.0.1", false, HttpError::kNone, "OK"},
      {"trusted through the intermediate the server sent", "chained.pem", "localhost", false,
       HttpError::kNone, "OK"},
      {"unknown issuer", "untrusted.pem", "localhost", false, HttpError::kCertificate,
       "Certificate verification failed: no chain to a trusted root"},
      {"wrong host", "wrong-host.pem", "localhost", false, HttpError::kCertificate,
       "Certificate verification failed: hostname mismatch"},
      {"wrong host, by address", "wrong-host.pem", "127.0.0.1", false, HttpError::kCertificate,
       "Certificate verification failed: IP address mismatch"},
      {"expired", "expired.pem", "localhost", false, HttpError::kCertificate,
       "Certificate verification failed: certificate expired or not yet valid"},
      {"the intermediate alone, not sent", "via-inter.pem", "localhost", false, HttpError::kCertificate,
       "Certificate verification failed: no chain to a trusted root"},
  };
  for (const TlsCase &c : cases) {
    SCOPED_TRACE(c.name);
    CheckServer server(TlsServer(c.certificate));
    ASSERT_TRUE(server.Started());
    std::unique_ptr<CheckServer> proxy;
    TSslHttpCli client;
    SetupHttpRequest(client);
    client.SslContext = std::make_shared<LazyTlsContext>();
    client.URL = Url("https", c.host, server.Port());
    if (c.throughProxy) {
      proxy = std::make_unique<CheckServer>(std::vector<std::string>{"--proxy"});
      ASSERT_TRUE(proxy->Started());
      client.Proxy = "127.0.0.1";
      client.ProxyPort = std::to_string(proxy->Port());
    }
    std::string body;
    Outcome outcome = RunRequest(client, body);
    EXPECT_EQ(outcome.error, static_cast<std::uint16_t>(c.error));
    EXPECT_EQ(client.ReasonPhrase(), c.reason);
    EXPECT_EQ(body, c.error == HttpError::kNone ? "4.0.2.0" : "");
  }
}

TEST_F(HttpsClientTest, ARootInTheDisallowedStoreIsNotTrusted) {
  test::RootStoreGuard distrust(test::TestCaCertificate(), L"Disallowed");
  ASSERT_TRUE(distrust.Added());
  CheckServer server(TlsServer("localhost.pem"));
  ASSERT_TRUE(server.Started());
  TSslHttpCli client;
  SetupHttpRequest(client);
  client.SslContext = std::make_shared<LazyTlsContext>();
  client.URL = Url("https", "localhost", server.Port());
  std::string body;
  EXPECT_EQ(RunRequest(client, body).error, static_cast<std::uint16_t>(HttpError::kCertificate));
  EXPECT_EQ(client.ReasonPhrase(), "Certificate verification failed: certificate explicitly distrusted");
  EXPECT_EQ(body, "");
  EXPECT_EQ(server.LastRequest(), "") << "nothing is sent to a server that did not verify";
}

TEST_F(HttpsClientTest, ABodyUpToTheCloseNeedsTheTlsClose) {
  struct Case {
    const char *name;
    bool closeNotify;
    HttpError error;
    const char *reason;
  } const cases[] = {
      {"ended by close_notify", true, HttpError::kNone, "OK"},
      {"cut without close_notify", false, HttpError::kClosed,
       "Connection closed without the TLS close_notify"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = TlsServer("localhost.pem");
    arguments.insert(arguments.end(), {"--framing", "close"});
    if (!c.closeNotify)
      arguments.push_back("--no-close-notify");
    CheckServer server(arguments);
    ASSERT_TRUE(server.Started());
    TSslHttpCli client;
    SetupHttpRequest(client);
    client.SslContext = std::make_shared<LazyTlsContext>();
    client.URL = Url("https", "localhost", server.Port());
    std::string body;
    EXPECT_EQ(RunRequest(client, body).error, static_cast<std::uint16_t>(c.error));
    EXPECT_EQ(client.ReasonPhrase(), c.reason);
    EXPECT_EQ(body, c.error == HttpError::kNone ? "4.0.2.0" : "");
  }
}

TEST_F(HttpsClientTest, LoadedLibraryKeepsHttps) {
  EXPECT_EQ(GetOpenSslVersionText().rfind("OpenSSL 3.", 0), 0u) << GetOpenSslVersionText();
  // With the library loaded the URL stays as it is; HttpCustoTest covers the opposite, where https
  // turns into http.
  EXPECT_EQ(SelectHttpScheme("https://server/x"), "https://server/x");
}

} // namespace
} // namespace vanix
