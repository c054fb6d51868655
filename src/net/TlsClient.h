#pragma once

// A TLS client that never touches a socket: ciphertext goes in and out
// through OpenSSL memory BIOs and the caller moves it over its own connection.
// The server's chain and name (or address) are verified against the host we
// asked for, either by OpenSSL against the trust anchors of the context or,
// when the context has one, by a chain verifier of the platform's; SNI names
// the host. Nothing is sent to the server before that verification passed.
#include "net/HttpError.h"
#include "net/OpenSslApi.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vanix {

using DerCertificate = std::vector<unsigned char>;

// Judges the chain a server sent (its own certificate first, then the others
// in the order sent) for the host name asked for: the empty text when it is
// trusted for that name, else why not, in words. Called only with a host name;
// an address literal is matched against the certificate by OpenSSL, with
// the chain still judged here (the host then empty).
using ChainVerifier =
    std::function<std::string(const std::vector<DerCertificate> &chain, const std::string &host)>;

// An SSL_CTX for clients: TLS 1.2 at least, peer verification on.
class TlsContext {
public:
  // The given certificates as the only trust anchors of OpenSSL's own
  // verification. Null when OpenSSL cannot make a context. Certificates that
  // do not parse are skipped.
  static std::unique_ptr<TlsContext> Create(const OpenSslApi &api,
                                            const std::vector<DerCertificate> &anchors);
  // The verifier judges every server's chain after the handshake, in place
  // of OpenSSL's anchors.
  static std::unique_ptr<TlsContext> Create(const OpenSslApi &api, ChainVerifier verifier);
  ~TlsContext();
  TlsContext(const TlsContext &) = delete;
  TlsContext &operator=(const TlsContext &) = delete;

  const OpenSslApi &Api() const { return api_; }
  ossl::SSL_CTX *Get() const { return context_; }
  std::size_t AnchorCount() const { return anchors_; }
  const ChainVerifier &Verifier() const { return verifier_; }

private:
  TlsContext(const OpenSslApi &api, ossl::SSL_CTX *context) : api_(api), context_(context) {}
  static std::unique_ptr<TlsContext> CreateBare(const OpenSslApi &api);
  const OpenSslApi &api_;
  ossl::SSL_CTX *context_;
  std::size_t anchors_ = 0;
  ChainVerifier verifier_;
};

class TlsSession {
public:
  TlsSession(const TlsContext &context, const std::string &host);
  ~TlsSession();
  TlsSession(const TlsSession &) = delete;
  TlsSession &operator=(const TlsSession &) = delete;

  // Runs the handshake as far as the received bytes allow. False on failure
  // (see Error and ErrorText); a verification failure is kCertificate.
  bool Handshake();
  bool HandshakeDone() const { return handshakeDone_; }

  // Ciphertext received from the server.
  void FeedCipher(std::string_view bytes);
  // Ciphertext to send to the server.
  std::string TakeCipher();

  // Encrypts plaintext for the server (after the handshake). False on failure.
  bool WritePlain(std::string_view bytes);
  // Appends the plaintext that the received records carry. False on failure.
  bool ReadPlain(std::string &out);
  // The server ended the session with close_notify.
  bool Closed() const { return closed_; }

  HttpError Error() const { return error_; }
  const std::string &ErrorText() const { return errorText_; }

private:
  bool Failed(int result);
  bool VerifyPeer();
  std::vector<DerCertificate> PeerChain();
  std::string QueuedErrors();

  const OpenSslApi &api_;
  ChainVerifier verifier_;
  std::string host_;
  ossl::SSL *ssl_ = nullptr;
  ossl::BIO *networkIn_ = nullptr;  // owned by ssl_
  ossl::BIO *networkOut_ = nullptr; // owned by ssl_
  bool handshakeDone_ = false;
  bool closed_ = false;
  HttpError error_ = HttpError::kNone;
  std::string errorText_;
};

} // namespace vanix
