// The exchange against real local servers, driven by blocking POSIX sockets:
// plain replies of every framing, and TLS with the system's OpenSSL loaded at
// run time (trusted, untrusted, wrong host, through a CONNECT proxy, judged by
// OpenSSL or by a chain verifier, bodies up to the close).
#include "CheckServer.h"
#include "net/HttpExchange.h"
#include "net/OpenSslApi.h"
#include "net/TlsClient.h"

#include <gtest/gtest.h>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace vanix {
namespace {

using test::CheckServer;

// Runs the exchange to its end over one blocking connection.
void Drive(HttpExchange &exchange) {
  // The exchange itself names the host and port to connect to. With a proxy set that is the proxy,
  // not the URL's server, so the tunnel case needs no code of its own here.
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (::getaddrinfo(exchange.ConnectHost().c_str(), std::to_string(exchange.ConnectPort()).c_str(), &hints,
                    &found) != 0) {
    exchange.Fail(HttpError::kNameLookup, "");
    return;
  }
  int s = -1;
  // Addresses are tried in the order given, up to the first that connects. A failed connect puts s
  // back to -1, which keeps the loop going and, after the last address, marks the failure.
  for (addrinfo *a = found; a && s < 0; a = a->ai_next) {
    s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (s >= 0 && ::connect(s, a->ai_addr, a->ai_addrlen) != 0) {
      ::close(s);
      s = -1;
    }
  }
  ::freeaddrinfo(found);
  if (s < 0) {
    exchange.Fail(HttpError::kConnect, "");
    return;
  }
  exchange.Connected();
  while (true) {
    // Output is sent before Finished is checked, so bytes queued in the exchange's last step still
    // go out. MSG_NOSIGNAL keeps a peer that has already closed from ending the test process with
    // SIGPIPE.
    std::string out = exchange.TakeOutput();
    if (!out.empty())
      ::send(s, out.data(), out.size(), MSG_NOSIGNAL);
    // Without this check a finished exchange would wait in poll for data that need not come.
    if (exchange.Finished())
      break;
    pollfd p{s, POLLIN, 0};
    // Zero means ten seconds without data and a negative value means poll failed; both end as a
    // timeout. The ten seconds start again with each wait, so they limit silence, not the whole
    // exchange.
    if (::poll(&p, 1, 10000) <= 0) {
      exchange.Fail(HttpError::kTimeout, "");
      break;
    }
    char buffer[4096];
    // Both an orderly close (0) and a receive error (-1) are reported as a close. Whether that
    // ends the body or breaks it off is for the exchange to decide, and the next turn of the loop
    // sees the result.
    ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
    if (n > 0)
      exchange.Received(std::string_view(buffer, static_cast<std::size_t>(n)));
    else
      exchange.PeerClosed();
  }
  ::close(s);
}

HttpRequestHeaders Headers() {
  HttpRequestHeaders headers;
  headers.agent = "Mozilla/5.0";
  return headers;
}

// The port is written out even for https, because each server gets its own. The path and query are
// repeated in the request line check of the plain test, so change them together.
std::string Url(const char *scheme, const char *host, std::uint16_t port) {
  return std::string(scheme) + "://" + host + ":" + std::to_string(port) + "/tallix/check.php?uid=0";
}

// The server field holds arguments for the server script. Status and body are compared only when
// the expected error is kNone, so the values in the "too large" row are not checked.
struct PlainCase {
  const char *name;
  std::vector<std::string> server;
  HttpError error;
  int status;
  std::string body;
};

TEST(ExchangeNativeTest, PlainRepliesFromARealServer) {
  // The doubled backslashes pass the text \r\n to the script, which turns it into a real line
  // break: the expected body ends in those two bytes.
  const PlainCase cases[] = {
      {"length", {"--body", "4.0.2.0\\r\\n"}, HttpError::kNone, 200, "4.0.2.0\r\n"},
      {"chunked", {"--body", "4.0.2.0", "--framing", "chunked"}, HttpError::kNone, 200, "4.0.2.0"},
      {"close", {"--body", "4.0.2.0", "--framing", "close"}, HttpError::kNone, 200, "4.0.2.0"},
      {"404",
       {"--status", "404 Not Found", "--body", "<html>gone</html>"},
       HttpError::kNone,
       404,
       "<html>gone</html>"},
      {"too large", {"--body-size", "70000", "--framing", "close"}, HttpError::kTooLarge, 200, ""},
  };
  for (const PlainCase &c : cases) {
    SCOPED_TRACE(c.name);
    CheckServer server(c.server);
    ASSERT_TRUE(server.Started());
    // The URL is built here and well formed, so the parse result is used unchecked. Plain http
    // needs neither a proxy nor a TLS context.
    HttpExchange exchange(*ParseHttpUrl(Url("http", "127.0.0.1", server.Port())), Headers(), std::nullopt,
                          nullptr);
    Drive(exchange);
    EXPECT_EQ(exchange.Error(), c.error) << exchange.ReasonPhrase();
    if (c.error == HttpError::kNone) {
      EXPECT_EQ(exchange.StatusCode(), c.status);
      EXPECT_EQ(exchange.Body(), c.body);
    }
    // This holds for the oversized reply too, since the request went out before the reply was
    // judged. The text compared is 36 characters long: 4 for "GET ", 23 for the path and query, 9
    // for " HTTP/1.1".
    EXPECT_EQ(server.LastRequest().substr(0, 36), "GET /tallix/check.php?uid=0 HTTP/1.1");
  }
}

class TlsNativeTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no test sees the null context_.
    if (!OpenSslLibrary::Instance().Load())
      GTEST_SKIP() << "openssl: no OpenSSL library to load";
    context_ = TlsContext::Create(OpenSslLibrary::Instance().Api(), {test::TestCaCertificate()});
    ASSERT_TRUE(context_);
    // One anchor shows that the CA's bytes were accepted. Otherwise a bad certificate file would
    // only show up later, as failed verifications.
    ASSERT_EQ(context_->AnchorCount(), 1u);
  }

  // One key file goes with every certificate, so each certificate must have been issued for that
  // key.
  std::vector<std::string> TlsServer(const char *certificate) {
    std::string folder = test::TestCertificateFolder();
    return {"--tls", folder + "/" + certificate, folder + "/server.key", "--body", "4.0.2.0"};
  }

  std::unique_ptr<TlsContext> context_;
};

TEST_F(TlsNativeTest, VersionTextNamesTheLibrary) {
  // rfind with position 0 matches at the start only, so this is a prefix test.
  EXPECT_EQ(OpenSslLibrary::Instance().VersionText().rfind("OpenSSL ", 0), 0u);
  // Zero stands for no load tried yet and kLoadFailed for a failed one; a loaded library reports
  // neither.
  EXPECT_NE(OpenSslLibrary::Instance().VersionNumber(), 0u);
  EXPECT_NE(OpenSslLibrary::Instance().VersionNumber(), OpenSslLibrary::kLoadFailed);
}

// Despite its name, reasonStart is compared with the whole reason phrase, so a longer phrase fails
// the test.
struct TlsCase {
  const char *name;
  const char *certificate;
  const char *host;
  bool throughProxy;
  HttpError error;
  const char *reasonStart;
};

TEST_F(TlsNativeTest, ChainAndNameAreVerified) {
  // localhost.pem has to be valid for the name and for the address, as both rows use it. The
  // wrong-host rows fail on the name or address and not on the issuer, which keeps the two checks
  // apart.
  const TlsCase cases[] = {
      {"trusted, by name", "localhost.pem", "localhost", false, HttpError::kNone, "OK"},
      {"trusted, by address", "localhost.pem", "127.0.0.1", false, HttpError::kNone, "OK"},
      {"trusted, through a proxy tunnel", "localhost.pem", "localhost", true, HttpError::kNone, "OK"},
      {"unknown issuer", "untrusted.pem", "localhost", false, HttpError::kCertificate,
       "Certificate verification failed: unable to get local issuer certificate"},
      {"another host's certificate", "wrong-host.pem", "localhost", false, HttpError::kCertificate,
       "Certificate verification failed: hostname mismatch"},
      {"another host's certificate, by address", "wrong-host.pem", "127.0.0.1", false,
       HttpError::kCertificate, "Certificate verification failed: IP address mismatch"},
  };
  for (const TlsCase &c : cases) {
    SCOPED_TRACE(c.name);
    CheckServer server(TlsServer(c.certificate));
    ASSERT_TRUE(server.Started());
    std::unique_ptr<CheckServer> proxy;
    std::optional<HttpProxy> proxySetting;
    if (c.throughProxy) {
      proxy = std::make_unique<CheckServer>(std::vector<std::string>{"--proxy"});
      ASSERT_TRUE(proxy->Started());
      proxySetting = HttpProxy{"127.0.0.1", proxy->Port(), "", "", false};
    }
    HttpExchange exchange(*ParseHttpUrl(Url("https", c.host, server.Port())), Headers(), proxySetting,
                          context_.get());
    Drive(exchange);
    EXPECT_EQ(exchange.Error(), c.error);
    EXPECT_EQ(exchange.ReasonPhrase(), c.reasonStart);
    if (c.error == HttpError::kNone) {
      EXPECT_EQ(exchange.Body(), "4.0.2.0");
      // The Host header must name the server from the URL even when the connection went to the
      // proxy. The colon shows that the port follows.
      EXPECT_NE(server.LastRequest().find("\r\nHost: " + std::string(c.host) + ":"), std::string::npos);
    }
    // This proves that the tunnel was used: a direct connection would have given the same body.
    if (proxy) {
      EXPECT_EQ(proxy->LastRequest().substr(0, 8), "CONNECT ");
    }
  }
}

// A context whose chains are judged by a verifier of the test's own, as the
// program's are by the system's chain engine.
class TlsVerifierTest : public TlsNativeTest {
protected:
  struct Call {
    std::size_t certificates = 0;
    std::string host;
  };

  // An empty verdict accepts the chain; any other text refuses it and ends up in the reason
  // phrase. The lambda keeps its own copy of the verdict but writes to calls_ through this, so the
  // context must not be used after the fixture is gone.
  std::unique_ptr<TlsContext> VerifierContext(std::string verdict) {
    return TlsContext::Create(
        OpenSslLibrary::Instance().Api(),
        [this, verdict](const std::vector<DerCertificate> &chain, const std::string &host) {
          calls_.push_back({chain.size(), host});
          return verdict;
        });
  }

  std::vector<Call> calls_;
};

TEST_F(TlsVerifierTest, TheVerifierJudgesTheChainTheServerSent) {
  struct Case {
    const char *name;
    const char *certificate;
    const char *host;
    const char *verdict;
    HttpError error;
    const char *reason;
    std::size_t certificates; // handed to the verifier; 0: not asked
    const char *hostAsked;
  } const cases[] = {
      {"trusted by name", "localhost.pem", "localhost", "", HttpError::kNone, "OK", 1, "localhost"},
      {"leaf and intermediate", "chained.pem", "localhost", "", HttpError::kNone, "OK", 2, "localhost"},
      {"refused", "localhost.pem", "localhost", "untrusted root", HttpError::kCertificate,
       "Certificate verification failed: untrusted root", 1, "localhost"},
      // Addresses are matched here; the verifier judges the chain alone.
      {"trusted by address", "localhost.pem", "127.0.0.1", "", HttpError::kNone, "OK", 1, ""},
      {"another host's certificate, by address", "wrong-host.pem", "127.0.0.1", "", HttpError::kCertificate,
       "Certificate verification failed: IP address mismatch", 0, ""},
      // OpenSSL's own view of the chain no longer counts.
      {"an issuer OpenSSL does not know", "untrusted.pem", "localhost", "", HttpError::kNone, "OK", 1,
       "localhost"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through the whole loop, so calls left from an earlier case would break the
    // count of one.
    calls_.clear();
    // The verdict is fixed when the context is made, so each case needs a new one. It is declared
    // before the exchange that points to it and therefore outlives it.
    std::unique_ptr<TlsContext> context = VerifierContext(c.verdict);
    ASSERT_TRUE(context);
    CheckServer server(TlsServer(c.certificate));
    ASSERT_TRUE(server.Started());
    HttpExchange exchange(*ParseHttpUrl(Url("https", c.host, server.Port())), Headers(), std::nullopt,
                          context.get());
    Drive(exchange);
    EXPECT_EQ(exchange.Error(), c.error);
    EXPECT_EQ(exchange.ReasonPhrase(), c.reason);
    // The address is compared before the verifier is asked, so a mismatch leaves no call behind.
    if (c.certificates == 0) {
      EXPECT_TRUE(calls_.empty());
    } else {
      ASSERT_EQ(calls_.size(), 1u);
      EXPECT_EQ(calls_[0].certificates, c.certificates);
      EXPECT_EQ(calls_[0].host, c.hostAsked);
    }
    if (c.error != HttpError::kNone) {
      EXPECT_EQ(server.LastRequest(), "") << "nothing is sent before the verifier said yes";
    }
  }
}

TEST_F(TlsNativeTest, ABodyUpToTheCloseNeedsTheTlsClose) {
  for (bool closeNotify : {true, false}) {
    SCOPED_TRACE(closeNotify ? "close_notify" : "bare close");
    std::vector<std::string> arguments = TlsServer("localhost.pem");
    // With this framing only the end of the connection marks the end of the body. TLS tells a real
    // end from a cut connection by close_notify, so a bare close must be an error even though all
    // the bytes arrived.
    arguments.insert(arguments.end(), {"--framing", "close"});
    if (!closeNotify)
      arguments.push_back("--no-close-notify");
    CheckServer server(arguments);
    ASSERT_TRUE(server.Started());
    HttpExchange exchange(*ParseHttpUrl(Url("https", "localhost", server.Port())), Headers(), std::nullopt,
                          context_.get());
    Drive(exchange);
    EXPECT_EQ(exchange.Error(), closeNotify ? HttpError::kNone : HttpError::kClosed);
    if (closeNotify) {
      EXPECT_EQ(exchange.Body(), "4.0.2.0");
    }
  }
}

} // namespace
} // namespace vanix
