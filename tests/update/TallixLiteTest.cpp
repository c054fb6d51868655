// The update check end to end under Wine: a fixture executable identified
// for real, a real local server answering GET /tallix/check.php, the log
// lines at their levels and the two result flags.
#include "update/U_Tallix_Lite.h"
#include "log/U_Log.h"
#include "net/U_HTTP_Custo.h"

#include "net/CheckServer.h"
#include "net/MessageLoop.h"
#include "net/HttpsFixture.h"
#include "TallixLiteSupport.h"

#include <gtest/gtest.h>

#include <regex>

namespace vanix {
namespace {

using test::CheckRun;
using test::CheckServer;

constexpr char kQuery[] = "/tallix/"
                          "check.php?uid=0&ProductName=My%20Tool%20%2864%20bits%29&Company=Acme%20%26%20Co%"
                          "20%E9&VH=262144&VL=65536";

// Construction starts nothing: there is no client before the first CheckForUpdate, and a null log
// is accepted.
TEST(TallixLiteTest, StartsIdleAndEmpty) {
  TTallixLite updater(nullptr, "Vanix");
  EXPECT_FALSE(updater.CheckRunning());
  EXPECT_FALSE(updater.NewVersionAvailable());
  EXPECT_FALSE(updater.ReplyValid());
  EXPECT_FALSE(updater.UsesProxy());
  EXPECT_TRUE(updater.Reply().empty());
  EXPECT_FALSE(updater.Client());
}

TEST(TallixLiteTest, SendsTheIdentityAsPercentEncodedAnsi) {
  CheckServer server({"--body", "4.0.1.0"});
  ASSERT_TRUE(server.Started());
  CheckRun run(server.Port());
  run.Check();
  std::string request = server.LastRequest();
  // The request line ends at the first CRLF, so the whole line is compared, the order of its
  // parameters included.
  EXPECT_EQ(request.substr(0, request.find("\r\n")), std::string("GET ") + kQuery + " HTTP/1.1");
  // The CRLF on both sides makes this match a complete header line, not a longer value that merely
  // contains the text.
  EXPECT_NE(request.find("\r\nUser-Agent: Mozilla/5.0\r\n"), std::string::npos);
}

// One scripted reply and what the check makes of it. `server` holds the arguments the CheckServer
// is started with, and a null `verbose` also sets the number of log lines expected, 2 instead of
// 3.
struct ReplyCase {
  const char *name;
  std::vector<std::string> server;
  // An equal or older version is valid but not newer; no row is newer without being valid.
  bool valid;
  bool newer;
  const char *replied; // the version as the Info line prints it
  const char *verbose; // the Verbose line, when one is expected
};

TEST(TallixLiteTest, RepliesSetTheFlags) {
  // The running version is 4.0.1.0.
  const ReplyCase cases[] = {
      {"newer", {"--body", "4.0.2.0"}, true, true, "4.0.2.0", nullptr},
      {"equal", {"--body", "4.0.1.0"}, true, false, "4.0.1.0", nullptr},
      {"older", {"--body", "4.0.0.9"}, true, false, "4.0.0.9", nullptr},
      {"newer in the fourth number, lost to the line break",
       {"--body", "4.0.1.5\\r\\n"},
       true,
       false,
       "4.0.1.0",
       nullptr},
      {"newer with a line break", {"--body", "4.0.2.5\\r\\n"}, true, true, "4.0.2.0", nullptr},
      {"chunked", {"--body", "4.0.2.0", "--framing", "chunked"}, true, true, "4.0.2.0", nullptr},
      {"close-delimited", {"--body", "4.0.2.0", "--framing", "close"}, true, true, "4.0.2.0", nullptr},
      {"error page",
       {"--status", "404 Not Found", "--body", "<html><head><title>404 Not Found</title></head></html>"},
       false,
       false,
       "0.0.0.0",
       "Vanix Update self check : Server error (0 Cause : Not Found)"},
      {"empty body",
       {"--body", ""},
       false,
       false,
       "0.0.0.0",
       "Vanix Update self check : Server error (0 Cause : OK)"},
      // The fuzzer's: a negative field made this newer than any version.
      {"negative field",
       {"--body", "0.-1.0.2"},
       false,
       false,
       "0.-1.0.2",
       "Vanix Update self check : Server error (0 Cause : OK)"},
      {"negative through hexadecimal",
       {"--body", "4.$FFFFFFFF.0.0"},
       false,
       false,
       "4.-1.0.0",
       "Vanix Update self check : Server error (0 Cause : OK)"},
      {"empty field",
       {"--body", "5..0.0"},
       false,
       false,
       "5.0.0.0",
       "Vanix Update self check : Server error (0 Cause : OK)"},
      {"empty last field",
       {"--body", "5.0.0."},
       false,
       false,
       "5.0.0.0",
       "Vanix Update self check : Server error (0 Cause : OK)"},
      // Not 2xx: the body is never read as a version.
      {"newer version on an error page",
       {"--status", "500 Internal Server Error", "--body", "9.0.0.0"},
       false,
       false,
       "0.0.0.0",
       "Vanix Update self check : Server error (0 Cause : Internal Server Error)"},
      {"newer version on a redirect",
       {"--status", "302 Found", "--body", "9.0.0.0"},
       false,
       false,
       "0.0.0.0",
       "Vanix Update self check : Server error (0 Cause : Found)"},
      {"newer version as the body of a 404",
       {"--status", "404 Not Found", "--body", "9.0.0.0"},
       false,
       false,
       "0.0.0.0",
       "Vanix Update self check : Server error (0 Cause : Not Found)"},
      {"another 2xx",
       {"--status", "203 Non-Authoritative Information", "--body", "4.0.2.0"},
       true,
       true,
       "4.0.2.0",
       nullptr},
  };
  for (const ReplyCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own server and run, so the log holds the lines of this one check and no
    // flag carries over from the row before.
    CheckServer server(c.server);
    ASSERT_TRUE(server.Started());
    CheckRun run(server.Port());
    run.Check();
    EXPECT_EQ(run.updater.ReplyValid(), c.valid);
    EXPECT_EQ(run.updater.NewVersionAvailable(), c.newer);
    std::vector<test::LogLine> lines = run.Lines();
    // An assertion, since the lines are indexed below. The "Server replied" line is written for
    // rejected replies too; the Verbose line then comes as a third.
    ASSERT_EQ(lines.size(), c.verbose ? 3u : 2u);
    EXPECT_EQ(lines[0], (test::LogLine{1, "Vanix Update self check : Initialization"}));
    EXPECT_EQ(lines[1].level, 1);
    // The elapsed time differs from run to run, so the pattern only asks for digits there;
    // regex_match has to cover the whole message.
    EXPECT_TRUE(std::regex_match(
        lines[1].message,
        std::regex(std::string("Vanix Update self check : Server replied ") + c.replied + " in [0-9]+ms")))
        << lines[1].message;
    if (c.verbose) {
      // A rejected reply is logged at level 0 with error number 0, because the HTTP exchange
      // itself succeeded. The cause is the reason phrase of the status, which is why an empty 200
      // body reads "Cause : OK".
      EXPECT_EQ(lines[2], (test::LogLine{0, c.verbose}));
    }
  }
}

// One exchange that ends without a usable HTTP reply. Unlike the rejected replies above, it has an
// HttpError of its own, and its number appears in the log.
struct FailureCase {
  const char *name;
  std::vector<std::string> server; // empty: nothing listens
  HttpError error;
  const char *reason; // named in the Error line
};

// These checks still complete and call back, but no "Server replied" line is written: the log goes
// from the initialization straight to one line at level 2.
TEST(TallixLiteTest, FailuresLeaveOneErrorLineAndNoResult) {
  const FailureCase cases[] = {
      {"nothing listening", {}, HttpError::kConnect, "Connection refused"},
      {"reply above the cap", {"--body-size", "70000"}, HttpError::kTooLarge, "Reply too large"},
      {"accepts and never answers", {"--silent"}, HttpError::kTimeout, "Timed out"},
  };
  for (const FailureCase &c : cases) {
    SCOPED_TRACE(c.name);
    // A pointer, so that the row without arguments can run with no server at all.
    std::unique_ptr<CheckServer> server;
    if (!c.server.empty()) {
      server = std::make_unique<CheckServer>(c.server);
      ASSERT_TRUE(server->Started());
    }
    // Lives in the loop body, ahead of the run, so it lasts until the check has ended. Its port is
    // used only by the row that has no server, and the assertion below requires it only there.
    test::RefusingPort refusing;
    ASSERT_TRUE(server || refusing.Port() != 0);
    CheckRun run(server ? server->Port() : refusing.Port());
    run.Check();
    EXPECT_FALSE(run.updater.ReplyValid());
    EXPECT_FALSE(run.updater.NewVersionAvailable());
    std::vector<test::LogLine> lines = run.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], (test::LogLine{2, "Vanix Update self check : Server error (" +
                                              std::to_string(static_cast<int>(c.error)) +
                                              " Cause : " + c.reason + ")"}));
  }
}

// Starts the check directly instead of through CheckRun::Check, because the callback has to look
// at the updater's state at the moment it is called.
TEST(TallixLiteTest, CompletionComesOnceAfterTheCheckEnded) {
  CheckServer server({"--body", "4.0.2.0"});
  ASSERT_TRUE(server.Started());
  CheckRun run(server.Port());
  // Starts as true, so the final expectation fails unless the callback ran and saw the check
  // already ended.
  bool runningSeen = true;
  run.updater.CheckForUpdate(test::ToolPath(), [&](TTallixLite &sender) {
    ++run.calls;
    runningSeen = sender.CheckRunning();
  });
  // Read before any message is pumped: CheckForUpdate returns while the check is still under way,
  // and the completion arrives through the message loop.
  EXPECT_TRUE(run.updater.CheckRunning());
  ASSERT_TRUE(test::PumpMessagesUntil([&] { return run.calls > 0; }));
  EXPECT_FALSE(run.updater.CheckRunning());
  // Dispatches what is still posted after the first completion; a second one would raise the count
  // to 2.
  EXPECT_TRUE(test::DispatchPostedMessages());
  EXPECT_EQ(run.calls, 1);
  EXPECT_FALSE(runningSeen);
  EXPECT_TRUE(run.updater.Client()); // kept until the next check
}

// The first server never answers, so the first check is certainly unfinished when the second
// starts. The base URL is changed in between, and the result has to come from the second server.
TEST(TallixLiteTest, ANewCheckDropsTheRunningOne) {
  CheckServer silent({"--silent"});
  CheckServer answering({"--body", "4.0.2.0"});
  ASSERT_TRUE(silent.Started() && answering.Started());
  CheckRun run(silent.Port());
  int firstCalls = 0;
  run.updater.CheckForUpdate(test::ToolPath(), [&](TTallixLite &) { ++firstCalls; });
  run.updater.SetBaseUrl("http://127.0.0.1:" + std::to_string(answering.Port()));
  run.Check();
  // Check() has pumped messages up to the second completion, so a callback of the dropped check
  // had its chance to arrive.
  EXPECT_EQ(firstCalls, 0);
  EXPECT_TRUE(run.updater.NewVersionAvailable());
}

// The silent server keeps the check running when the updater goes out of scope. The counter is
// declared outside that scope, so a late callback would be counted rather than write to a dead
// variable.
TEST(TallixLiteTest, DestroyedWhileRunningCallsNobody) {
  CheckServer server({"--silent"});
  ASSERT_TRUE(server.Started());
  int calls = 0;
  {
    TTallixLite updater(nullptr, "Vanix");
    updater.SetBaseUrl("http://127.0.0.1:" + std::to_string(server.Port()));
    updater.CheckForUpdate(test::ToolPath(), [&](TTallixLite &) { ++calls; });
  }
  // Without this dispatch a completion left in the queue would go unnoticed and the count would be
  // 0 either way.
  EXPECT_TRUE(test::DispatchPostedMessages());
  EXPECT_EQ(calls, 0);
}

// The proxy answers in place of the origin. The base URL uses a reserved name that is not meant to
// resolve, so a valid reply shows that the request went through the proxy.
TEST(TallixLiteTest, ProxyFieldsReachTheClientOnlyWhenAsked) {
  CheckServer proxy({"--proxy", "--body", "4.0.2.0"});
  ASSERT_TRUE(proxy.Started());
  test::RefusingPort origin; // never contacted
  ASSERT_NE(origin.Port(), 0);
  CheckRun run(origin.Port());
  run.updater.SetBaseUrl("http://update.example");
  run.updater.SetProxy(UpdateProxy{"127.0.0.1", proxy.Port(), "user", "secret"});
  run.Check();
  EXPECT_TRUE(run.updater.NewVersionAvailable());
  EXPECT_EQ(run.updater.Client()->Proxy, "127.0.0.1");
  EXPECT_EQ(run.updater.Client()->ProxyPort, std::to_string(proxy.Port()));
  std::string request = proxy.LastRequest();
  // Through a proxy the request line carries the absolute URL, not just the path that the direct
  // check sends.
  EXPECT_EQ(request.substr(0, request.find("\r\n")),
            std::string("GET http://update.example") + kQuery + " HTTP/1.1");
  // Basic credentials are the user name and password joined by a colon, in base64, so this one
  // header covers both fields.
  EXPECT_NE(request.find("Proxy-Authorization: Basic dXNlcjpzZWNyZXQ="), std::string::npos);

  run.updater.SetProxy(std::nullopt);
  // The client belongs to the latest check, so clearing the proxy shows only after a new one is
  // started. Its settings can be read as soon as the call returns; nothing is pumped, and no
  // callback is given.
  run.updater.CheckForUpdate(test::ToolPath(), nullptr);
  EXPECT_EQ(run.updater.Client()->Proxy, "");
  EXPECT_EQ(run.updater.Client()->ProxyPort, "");
  EXPECT_EQ(run.updater.Client()->ProxyUsername, "");
  EXPECT_EQ(run.updater.Client()->ProxyPassword, "");
}

using TallixLiteTlsTest = test::HttpsFixture;

struct TlsCase {
  const char *name;
  const char *certificate;
  bool succeeds;
};

TEST_F(TallixLiteTlsTest, HttpsIsVerifiedAndNeverDowngraded) {
  const TlsCase cases[] = {
      {"trusted", "localhost.pem", true},
      {"untrusted", "untrusted.pem", false},
      {"wrong host name", "wrong-host.pem", false},
  };
  for (const TlsCase &c : cases) {
    SCOPED_TRACE(c.name);
    CheckServer server(TlsServer(c.certificate));
    ASSERT_TRUE(server.Started());
    CheckRun run(server.Port());
    run.updater.SetBaseUrl("https://localhost:" + std::to_string(server.Port()));
    run.Check();
    // Checked for the failing rows too: a refused certificate must not lead to a second try over
    // http.
    EXPECT_EQ(run.updater.Client()->URL.rfind("https://localhost:", 0), 0u);
    EXPECT_EQ(run.updater.ReplyValid(), c.succeeds);
    EXPECT_EQ(run.updater.NewVersionAvailable(), c.succeeds);
    std::vector<test::LogLine> lines = run.Lines();
    ASSERT_EQ(lines.size(), 2u); // no downgrade line
    if (c.succeeds) {
      EXPECT_EQ(lines[1].message.rfind("Vanix Update self check : Server replied 4.0.2.0 in ", 0), 0u);
    } else {
      EXPECT_EQ(lines[1].level, 2);
      // 7 is the number of the HttpError for this failure. The text after the last colon is left
      // open and printed if the match fails.
      EXPECT_EQ(lines[1].message.rfind("Vanix Update self check : Server error (7 Cause : Certificate "
                                       "verification failed: ",
                                       0),
                0u)
          << lines[1].message;
    }
  }
}

} // namespace
} // namespace vanix
