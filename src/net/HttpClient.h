#pragma once

// The update check's HTTP client: one asynchronous GET at a time on the
// thread that created it. Sockets are non-blocking and report through window
// messages to a message-only window of the client's own (WSAAsyncSelect), a
// window timer bounds the whole request, and only the blocking name lookup
// runs on a helper thread, which posts its result back. The completion event
// therefore always runs inside that thread's message loop, exactly once per
// started request, and never from inside GetASync.
#include "net/HttpExchange.h"
#include "net/SocketHandle.h"
#include "net/TlsClient.h"
#include "wingui/BaseWindow.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vanix {

enum THttpRequest { httpGET };
enum THttpAuthType { httpAuthNone, httpAuthBasic };

// Not a TLS context itself but the holder that makes the client's one
// (a TlsContext) at the first https request, when OpenSSL can be loaded, and
// keeps it for later requests; the server's chain is judged by the system's
// chain engine (CheckServerChain).
class LazyTlsContext {
public:
  LazyTlsContext() = default;
  LazyTlsContext(const LazyTlsContext &) = delete;
  LazyTlsContext &operator=(const LazyTlsContext &) = delete;

  // Null when no TLS library can be loaded or it cannot make a context.
  const TlsContext *Context();

private:
  std::unique_ptr<TlsContext> context_;
};

class TSslHttpCli : public BaseWindow<TSslHttpCli> {
public:
  using RequestDoneEvent =
      std::function<void(TSslHttpCli &sender, THttpRequest request, std::uint16_t error)>;

  // Throws std::runtime_error when the client's window cannot be made.
  TSslHttpCli();
  // A request still running is dropped without its completion event.
  ~TSslHttpCli();
  TSslHttpCli(const TSslHttpCli &) = delete;
  TSslHttpCli &operator=(const TSslHttpCli &) = delete;

  std::string URL;
  std::string Proxy;     // host of an HTTP proxy; empty: connect directly
  std::string ProxyPort; // decimal; empty: 80
  std::string ProxyUsername;
  std::string ProxyPassword;
  THttpAuthType ProxyAuth = httpAuthNone;
  int Timeout = 30; // seconds for the whole request; 0: no limit
  std::string Agent;
  std::string RequestVer = "1.1";
  std::string Accept;
  std::string AcceptLanguage;
  // Receives the body of a reply that arrived whole (appended to).
  std::string *RcvdStream = nullptr;
  std::shared_ptr<LazyTlsContext> SslContext;
  RequestDoneEvent OnRequestDone;

  // Starts a GET of URL and returns at once. Every failure, a malformed URL
  // included, arrives through OnRequestDone. Throws std::logic_error while a
  // request runs.
  void GetASync();
  bool Busy() const { return busy_; }

  // After completion: the server's status (0 when no reply arrived) and its
  // status text, or our description of the failure.
  int StatusCode() const { return statusCode_; }
  const std::string &ReasonPhrase() const { return reasonPhrase_; }

private:
  struct Lookup;
  friend class BaseWindow<TSslHttpCli>;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void StartLookup();
  void LookupDone(std::uintptr_t serial);
  void ConnectNext();
  void SocketEvent(UINT_PTR socket, int event, int error);
  void ReadOnce();
  void Drain();
  void Flush();
  void FailNow(HttpError error, std::string text);
  void FinishIfDone();
  void Complete();
  void CloseSocket();

  bool busy_ = false;
  std::unique_ptr<HttpExchange> exchange_;
  std::shared_ptr<Lookup> lookup_;
  std::vector<std::vector<unsigned char>> addresses_; // sockaddr bytes, in lookup order
  std::size_t nextAddress_ = 0;
  int lastConnectError_ = 0;
  SocketHandle socket_;
  bool connected_ = false;
  std::string pending_; // bytes the socket did not take yet
  int statusCode_ = 0;
  std::string reasonPhrase_;
};

} // namespace vanix
