/*
 * Runs the client side of TLS over a pair of memory BIOs, so the caller does all network traffic.
 * A context fixes how server chains are judged, and a session is then made from it for one host.
 * The caller repeats FeedCipher, Handshake and TakeCipher until HandshakeDone, then uses
 * WritePlain and ReadPlain, with TakeCipher again to fetch what is to be sent. The first failure
 * stays in error_, and Handshake, WritePlain and ReadPlain return false from then on.
 */
#include "net/TlsClient.h"

#include "net/HttpUrl.h"

#include <algorithm>
#include <climits>

namespace vanix {

std::unique_ptr<TlsContext> TlsContext::CreateBare(const OpenSslApi &api) {
  ossl::SSL_CTX *raw = api.SSL_CTX_new(api.TLS_client_method());
  if (!raw)
    return nullptr;
  // Owned from here on, so the early return below frees the SSL_CTX through the destructor.
  std::unique_ptr<TlsContext> context(new TlsContext(api, raw));
  if (api.SSL_CTX_ctrl(raw, ossl::kCtrlSetMinProtoVersion, ossl::kTls12Version, nullptr) != 1)
    return nullptr; // never a context that would accept older versions
  return context;
}

std::unique_ptr<TlsContext> TlsContext::Create(const OpenSslApi &api, ChainVerifier verifier) {
  // An empty verifier is refused: with kSslVerifyNone set and nothing to call, Handshake would
  // accept any chain.
  if (!verifier)
    return nullptr;
  std::unique_ptr<TlsContext> context = CreateBare(api);
  if (!context)
    return nullptr;
  // OpenSSL lets the handshake finish whatever it thinks of the chain; the
  // session holds back every byte of ours until the verifier said yes.
  api.SSL_CTX_set_verify(context->context_, ossl::kSslVerifyNone, nullptr);
  context->verifier_ = std::move(verifier);
  return context;
}

std::unique_ptr<TlsContext> TlsContext::Create(const OpenSslApi &api,
                                               const std::vector<DerCertificate> &anchors) {
  std::unique_ptr<TlsContext> context = CreateBare(api);
  if (!context)
    return nullptr;
  ossl::SSL_CTX *raw = context->context_;
  // With this mode OpenSSL itself fails the handshake when the chain does not lead to an anchor.
  api.SSL_CTX_set_verify(raw, ossl::kSslVerifyPeer, nullptr);
  ossl::X509_STORE *store = api.SSL_CTX_get_cert_store(raw);
  for (const DerCertificate &der : anchors) {
    if (der.empty() || der.size() > LONG_MAX)
      continue;
    // d2i_X509 advances the pointer it is given, so it gets a copy.
    const unsigned char *cursor = der.data();
    ossl::X509 *certificate = api.d2i_X509(nullptr, &cursor, static_cast<long>(der.size()));
    if (!certificate)
      continue;
    if (api.X509_STORE_add_cert(store, certificate) == 1)
      ++context->anchors_;
    // The store holds its own reference, so ours is released whether or not the add succeeded.
    api.X509_free(certificate);
  }
  // Duplicates and unparsable certificates leave entries we do not want to
  // see later as the cause of an unrelated failure.
  api.ERR_clear_error();
  // A context without a single usable anchor is still returned; AnchorCount tells the caller so.
  return context;
}

// SSL_new takes its own reference on the SSL_CTX and a session copies the verifier, so a session
// may outlive its context. The OpenSslApi table must outlive both.
TlsContext::~TlsContext() { api_.SSL_CTX_free(context_); }

TlsSession::TlsSession(const TlsContext &context, const std::string &host)
    : api_(context.Api()), verifier_(context.Verifier()), host_(host) {
  // SSL_get_error also looks at the thread's error queue, so stale entries could turn a harmless
  // result into a failure.
  api_.ERR_clear_error();
  ssl_ = api_.SSL_new(context.Get());
  networkIn_ = api_.BIO_new(api_.BIO_s_mem());
  networkOut_ = api_.BIO_new(api_.BIO_s_mem());
  if (!ssl_ || !networkIn_ || !networkOut_) {
    // The SSL does not own the BIOs yet, so they are freed by hand; ssl_, if made, is left to the
    // destructor. The null pointers then turn FeedCipher and TakeCipher into no-ops.
    if (networkIn_)
      api_.BIO_free(networkIn_);
    if (networkOut_)
      api_.BIO_free(networkOut_);
    networkIn_ = networkOut_ = nullptr;
    error_ = HttpError::kTls;
    errorText_ = "TLS session could not be created";
    return;
  }
  api_.SSL_set_bio(ssl_, networkIn_, networkOut_);
  api_.SSL_set_connect_state(ssl_);
  bool named = true;
  if (IsIpAddressLiteral(host)) {
    // Addresses are checked against the certificate's IP entries; SNI
    // carries names only.
    if (!verifier_)
      named = api_.X509_VERIFY_PARAM_set1_ip_asc(api_.SSL_get0_param(ssl_), host.c_str()) == 1;
  } else {
    // SNI is set in both modes, but the name check is given to OpenSSL only without a verifier;
    // otherwise VerifyPeer passes the host on.
    named = api_.SSL_ctrl(ssl_, ossl::kCtrlSetTlsextHostname, ossl::kTlsextNametypeHostName,
                          const_cast<char *>(host.c_str())) == 1 &&
            (verifier_ || api_.SSL_set1_host(ssl_, host.c_str()) == 1);
  }
  if (!named) {
    error_ = HttpError::kTls;
    errorText_ = "TLS host name not accepted";
  }
}

TlsSession::~TlsSession() {
  if (ssl_)
    api_.SSL_free(ssl_);
}

std::string TlsSession::QueuedErrors() {
  std::string text;
  // ERR_get_error removes the entry it returns, so this also empties the queue.
  while (unsigned long code = api_.ERR_get_error()) {
    char buffer[256] = {};
    api_.ERR_error_string_n(code, buffer, sizeof buffer);
    if (!text.empty())
      text += "; ";
    text += buffer;
  }
  return text;
}

// Sorts a result that was not a success: true means fatal, with error_ set; false means more
// ciphertext is needed or the server closed, which sets closed_. Call it right after the SSL call,
// before anything else touches the error queue.
bool TlsSession::Failed(int result) {
  int reason = api_.SSL_get_error(ssl_, result);
  if (reason == ossl::kSslErrorWantRead || reason == ossl::kSslErrorWantWrite)
    return false;
  if (reason == ossl::kSslErrorZeroReturn) {
    closed_ = true;
    return false;
  }
  // With a verifier OpenSSL's own verdict on the chain means nothing.
  long verify = verifier_ ? ossl::kX509VOk : api_.SSL_get_verify_result(ssl_);
  // Asked before the queue is read, so that a rejected certificate is reported as kCertificate and
  // not as a general TLS failure.
  if (verify != ossl::kX509VOk) {
    error_ = HttpError::kCertificate;
    errorText_ =
        std::string("Certificate verification failed: ") + api_.X509_verify_cert_error_string(verify);
    api_.ERR_clear_error();
    return true;
  }
  error_ = HttpError::kTls;
  std::string detail = QueuedErrors();
  errorText_ = detail.empty() ? "TLS failure" : "TLS failure: " + detail;
  return true;
}

// True does not mean finished: while more server bytes are needed it returns true with
// HandshakeDone still false.
bool TlsSession::Handshake() {
  if (error_ != HttpError::kNone)
    return false;
  if (handshakeDone_)
    return true;
  int result = api_.SSL_do_handshake(ssl_);
  if (result == 1) {
    // handshakeDone_ is set only after the verifier agreed, and WritePlain refuses to work without
    // it.
    if (verifier_ && !VerifyPeer())
      return false;
    handshakeDone_ = true;
    return true;
  }
  if (Failed(result))
    return false;
  // Failed treats close_notify as a normal end, which it is for reading but not before the
  // handshake is complete.
  if (closed_) {
    error_ = HttpError::kTls;
    errorText_ = "TLS session closed during the handshake";
    return false;
  }
  return true;
}

std::vector<DerCertificate> TlsSession::PeerChain() {
  std::vector<DerCertificate> chain;
  // The stack and its certificates still belong to the SSL, so nothing is freed here.
  const ossl::OPENSSL_STACK *stack = api_.SSL_get_peer_cert_chain(ssl_);
  const int count = stack ? api_.OPENSSL_sk_num(stack) : 0;
  for (int i = 0; i < count; ++i) {
    auto *certificate = static_cast<ossl::X509 *>(api_.OPENSSL_sk_value(stack, i));
    // A null output only asks for the length; the second call writes the bytes and advances the
    // cursor.
    const int length = certificate ? api_.i2d_X509(certificate, nullptr) : 0;
    // One certificate that cannot be encoded empties the whole result, which VerifyPeer rejects,
    // so the verifier never judges a partial chain.
    if (length <= 0)
      return {};
    DerCertificate der(static_cast<std::size_t>(length));
    unsigned char *cursor = der.data();
    if (api_.i2d_X509(certificate, &cursor) != length)
      return {};
    chain.push_back(std::move(der));
  }
  return chain;
}

bool TlsSession::VerifyPeer() {
  const std::vector<DerCertificate> chain = PeerChain();
  std::string reason;
  if (chain.empty()) {
    reason = "no certificate from the server";
  } else if (IsIpAddressLiteral(host_)) {
    const unsigned char *cursor = chain.front().data();
    ossl::X509 *leaf = api_.d2i_X509(nullptr, &cursor, static_cast<long>(chain.front().size()));
    const bool matches = leaf && api_.X509_check_ip_asc(leaf, host_.c_str(), 0) == 1;
    if (leaf)
      api_.X509_free(leaf);
    // The address was matched above, so the verifier gets an empty host and judges the chain
    // alone.
    reason = matches ? verifier_(chain, std::string()) : "IP address mismatch";
  } else {
    reason = verifier_(chain, host_);
  }
  // A failed parse or address check may leave queue entries that a later SSL_get_error would take
  // for its own.
  api_.ERR_clear_error();
  if (reason.empty())
    return true;
  error_ = HttpError::kCertificate;
  errorText_ = "Certificate verification failed: " + reason;
  return false;
}

void TlsSession::FeedCipher(std::string_view bytes) {
  while (!bytes.empty() && networkIn_) {
    // BIO_write takes an int length: 3221225472 bytes would go in as 2147483647 and then
    // 1073741825.
    int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
    int written = api_.BIO_write(networkIn_, bytes.data(), chunk);
    if (written <= 0)
      break;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::string TlsSession::TakeCipher() {
  std::string out;
  if (!networkOut_)
    return out;
  char buffer[16 * 1024];
  while (true) {
    int count = api_.BIO_read(networkOut_, buffer, sizeof buffer);
    // An empty memory BIO reports a count of zero or less, which here just means that all pending
    // output was taken.
    if (count <= 0)
      break;
    out.append(buffer, static_cast<std::size_t>(count));
  }
  return out;
}

bool TlsSession::WritePlain(std::string_view bytes) {
  if (error_ != HttpError::kNone || !handshakeDone_)
    return false;
  while (!bytes.empty()) {
    // One TLS record carries at most 16 KiB of plaintext, so 40000 bytes go out as 16384, 16384
    // and 7232.
    int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 16 * 1024));
    int written = api_.SSL_write(ssl_, bytes.data(), chunk);
    if (written <= 0) {
      // A memory BIO never pushes back, so anything but success is final.
      if (!Failed(written)) {
        // Failed left error_ unset for a result it does not count as fatal; setting it here gives
        // each false return a reason.
        error_ = HttpError::kTls;
        errorText_ = "TLS write failed";
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool TlsSession::ReadPlain(std::string &out) {
  if (error_ != HttpError::kNone)
    return false;
  char buffer[16 * 1024];
  while (!closed_) {
    int count = api_.SSL_read(ssl_, buffer, sizeof buffer);
    if (count > 0) {
      out.append(buffer, static_cast<std::size_t>(count));
      continue;
    }
    // Needing more ciphertext and close_notify both end the loop with true; Closed tells them
    // apart. Plaintext appended by earlier rounds stays in out even when a later read fails.
    if (Failed(count))
      return false;
    break;
  }
  return true;
}

} // namespace vanix
