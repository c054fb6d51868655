/*
 * Carries one GET through an optional proxy tunnel, an optional TLS handshake and the reply, as a
 * state machine that never touches a socket. Incoming bytes go to the tunnel parser, the TLS
 * session or the reply parser, depending on phase_, while outgoing bytes gather in output_ until
 * the caller takes them. Connected has to come first, because bytes received in kIdle are dropped.
 * kDone and kFailed are final, and entering either discards unsent output.
 */
#include "net/HttpExchange.h"

#include <utility>

namespace vanix {

HttpExchange::HttpExchange(HttpUrl url, HttpRequestHeaders headers, std::optional<HttpProxy> proxy,
                           const TlsContext *tls)
    : url_(std::move(url)), headers_(std::move(headers)), proxy_(std::move(proxy)), tls_(tls) {
  // Over plain http a proxy gets the absolute URL; inside a tunnel the origin
  // sees an ordinary request.
  const HttpProxy *plainProxy = proxy_ && !url_.secure ? &*proxy_ : nullptr;
  // Built before anything connects, so a header that cannot be sent leaves the exchange finished
  // when the constructor returns, and Connected then does nothing.
  request_ = BuildGetRequest(url_, headers_, plainProxy);
  if (request_.empty())
    Fail(HttpError::kInvalidUrl, "Invalid request header");
}

const std::string &HttpExchange::ConnectHost() const { return proxy_ ? proxy_->host : url_.host; }

std::uint16_t HttpExchange::ConnectPort() const { return proxy_ ? proxy_->port : url_.port; }

void HttpExchange::Fail(HttpError error, std::string text) {
  // The first outcome stands: a late timeout or close cannot overwrite a complete reply or an
  // earlier failure.
  if (Finished())
    return;
  phase_ = Phase::kFailed;
  error_ = error;
  reason_ = text.empty() ? HttpErrorText(error) : std::move(text);
  output_.clear();
}

std::string HttpExchange::TakeOutput() { return std::exchange(output_, std::string()); }

void HttpExchange::Connected() {
  if (phase_ != Phase::kIdle)
    return;
  if (proxy_ && url_.secure) {
    std::string connect = BuildConnectRequest(url_, headers_, *proxy_);
    if (connect.empty()) {
      Fail(HttpError::kInvalidUrl, "Invalid request header");
      return;
    }
    output_ += connect;
    phase_ = Phase::kTunnel;
    return;
  }
  StartSecureOrRequest();
}

void HttpExchange::StartSecureOrRequest() {
  if (!url_.secure) {
    output_ += request_;
    phase_ = Phase::kReply;
    return;
  }
  if (!tls_) {
    Fail(HttpError::kNoTls, "");
    return;
  }
  // The client speaks first in TLS, so the pump runs once without input to put the opening
  // handshake bytes into output_.
  session_ = std::make_unique<TlsSession>(*tls_, url_.host);
  phase_ = Phase::kHandshake;
  PumpTls();
}

void HttpExchange::PumpTls() {
  if (!session_->HandshakeDone()) {
    if (!session_->Handshake()) {
      Fail(session_->Error(), session_->ErrorText());
      return;
    }
    // The same call goes on to read, because application data may directly follow the bytes that
    // completed the handshake.
    if (session_->HandshakeDone()) {
      if (!session_->WritePlain(request_)) {
        Fail(session_->Error(), session_->ErrorText());
        return;
      }
      phase_ = Phase::kReply;
    }
  }
  if (session_->HandshakeDone()) {
    std::string plain;
    // What was decrypted is parsed before the result is judged, so a reply that is already
    // complete counts even when the session fails behind it.
    bool ok = session_->ReadPlain(plain);
    if (!plain.empty())
      FeedReply(plain);
    if (!ok && !Finished()) {
      Fail(session_->Error(), session_->ErrorText());
      return;
    }
    if (session_->Closed() && !Finished()) {
      reply_.FeedEnd();
      CheckReply();
    }
  }
  if (!Finished())
    output_ += session_->TakeCipher();
}

void HttpExchange::FeedReply(std::string_view plain) {
  reply_.Feed(plain);
  CheckReply();
}

void HttpExchange::CheckReply() {
  if (reply_.Done()) {
    phase_ = Phase::kDone;
    error_ = HttpError::kNone;
    reason_ = reply_.ReasonPhrase();
    output_.clear();
  } else if (reply_.Failed()) {
    Fail(reply_.Error(), reply_.FailureText());
  }
}

void HttpExchange::Received(std::string_view bytes) {
  switch (phase_) {
  case Phase::kTunnel: {
    std::size_t used = tunnel_.Feed(bytes);
    if (tunnel_.Failed()) {
      Fail(HttpError::kProxy, "Proxy: " + tunnel_.FailureText());
      return;
    }
    if (!tunnel_.Done())
      return;
    // Only the 2xx class opens the tunnel: 200 / 100 is 2, while 407 / 100 is 4 and fails.
    if (tunnel_.StatusCode() / 100 != 2) {
      Fail(HttpError::kProxy,
           "Proxy: " + std::to_string(tunnel_.StatusCode()) + " " + tunnel_.ReasonPhrase());
      return;
    }
    StartSecureOrRequest();
    // Bytes behind the proxy's answer belong to TLS. The phase is no longer kTunnel here, so this
    // recursion goes one level deep.
    if (used < bytes.size())
      Received(bytes.substr(used));
    return;
  }
  case Phase::kHandshake:
  case Phase::kReply:
    if (session_) {
      session_->FeedCipher(bytes);
      PumpTls();
    } else {
      FeedReply(bytes);
    }
    return;
  case Phase::kIdle:
  case Phase::kDone:
  case Phase::kFailed:
    return;
  }
}

void HttpExchange::PeerClosed() {
  switch (phase_) {
  case Phase::kIdle:
  case Phase::kTunnel:
    Fail(HttpError::kClosed, "Connection closed without a reply");
    return;
  case Phase::kHandshake:
    Fail(HttpError::kTls, "Connection closed during the TLS handshake");
    return;
  case Phase::kReply:
    // Over TLS only close_notify ends a body that runs until the close: a
    // bare TCP close may be an attacker cutting the reply short.
    if (session_ && !session_->Closed()) {
      Fail(HttpError::kClosed, "Connection closed without the TLS close_notify");
      return;
    }
    // FeedEnd leaves the parser either done or failed, so CheckReply is sure to finish the
    // exchange.
    reply_.FeedEnd();
    CheckReply();
    return;
  case Phase::kDone:
  case Phase::kFailed:
    return;
  }
}

} // namespace vanix
