#pragma once

// One GET request from the first byte sent to the last byte received, with
// the proxy tunnel and TLS in between, independent of how the bytes travel.
// The socket driver connects to ConnectHost:ConnectPort, calls Connected, then
// feeds what it receives and sends what TakeOutput returns until Finished.
#include "net/HttpError.h"
#include "net/HttpMessage.h"
#include "net/HttpUrl.h"
#include "net/TlsClient.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vanix {

class HttpExchange {
public:
  // tls: the context for an https URL; without one an https request fails
  // with kNoTls. The context must outlive the exchange.
  HttpExchange(HttpUrl url, HttpRequestHeaders headers, std::optional<HttpProxy> proxy,
               const TlsContext *tls);

  const std::string &ConnectHost() const;
  std::uint16_t ConnectPort() const;

  void Connected();
  void Received(std::string_view bytes);
  void PeerClosed();
  // A failure seen by the driver (lookup, connect, timeout, abort); ignored
  // once finished.
  void Fail(HttpError error, std::string text);

  std::string TakeOutput();
  bool Finished() const { return phase_ == Phase::kDone || phase_ == Phase::kFailed; }
  HttpError Error() const { return error_; }
  // The server's status text when a reply arrived, else the failure's description.
  const std::string &ReasonPhrase() const { return reason_; }
  int StatusCode() const { return reply_.StatusCode(); }
  const std::string &Body() const { return reply_.Body(); }

private:
  enum class Phase { kIdle, kTunnel, kHandshake, kReply, kDone, kFailed };

  void StartSecureOrRequest();
  void PumpTls();
  void FeedReply(std::string_view plain);
  void CheckReply();

  HttpUrl url_;
  HttpRequestHeaders headers_;
  std::optional<HttpProxy> proxy_;
  const TlsContext *tls_;
  std::unique_ptr<TlsSession> session_;
  Phase phase_ = Phase::kIdle;
  HttpReplyParser tunnel_{true};
  HttpReplyParser reply_;
  std::string request_;
  std::string output_;
  HttpError error_ = HttpError::kNone;
  std::string reason_;
};

} // namespace vanix
