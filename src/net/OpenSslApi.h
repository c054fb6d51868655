#pragma once

// The part of OpenSSL (1.1 or 3.x) that the update check uses, resolved at run
// time: LoadLibraryEx/GetProcAddress of the DLLs beside the executable, then
// of those in the system folder, by full path, under Windows (never from the
// current folder or PATH); dlopen elsewhere. Nothing links against
// OpenSSL, so the program runs without it (over plain http).
#include <cstddef>
#include <mutex>
#include <string>

namespace vanix {

namespace ossl {
// Opaque OpenSSL types: only pointers to them cross this interface.
struct SSL;
struct SSL_CTX;
struct SSL_METHOD;
struct BIO;
struct BIO_METHOD;
struct X509;
struct X509_STORE;
struct X509_VERIFY_PARAM;
struct OPENSSL_STACK;

// Values from the OpenSSL headers, stable across 1.1 and 3.x.
inline constexpr int kSslVerifyNone = 0x00;
inline constexpr int kSslVerifyPeer = 0x01;
inline constexpr int kSslErrorWantRead = 2;
inline constexpr int kSslErrorWantWrite = 3;
inline constexpr int kSslErrorSyscall = 5;
inline constexpr int kSslErrorZeroReturn = 6;
inline constexpr int kSslErrorSsl = 1;
inline constexpr int kCtrlSetTlsextHostname = 55;
inline constexpr long kTlsextNametypeHostName = 0;
inline constexpr int kCtrlSetMinProtoVersion = 123;
inline constexpr long kTls12Version = 0x0303;
inline constexpr int kX509VOk = 0;
inline constexpr int kOpenSslVersionText = 0;
using VerifyCallback = int (*)(int preverified, void *storeContext);
} // namespace ossl

struct OpenSslApi {
  // libcrypto
  const char *(*OpenSSL_version)(int type) = nullptr;
  unsigned long (*OpenSSL_version_num)() = nullptr;
  ossl::BIO *(*BIO_new)(const ossl::BIO_METHOD *method) = nullptr;
  const ossl::BIO_METHOD *(*BIO_s_mem)() = nullptr;
  int (*BIO_read)(ossl::BIO *bio, void *data, int length) = nullptr;
  int (*BIO_write)(ossl::BIO *bio, const void *data, int length) = nullptr;
  int (*BIO_free)(ossl::BIO *bio) = nullptr;
  ossl::X509 *(*d2i_X509)(ossl::X509 **out, const unsigned char **in, long length) = nullptr;
  void (*X509_free)(ossl::X509 *certificate) = nullptr;
  int (*X509_STORE_add_cert)(ossl::X509_STORE *store, ossl::X509 *certificate) = nullptr;
  const char *(*X509_verify_cert_error_string)(long code) = nullptr;
  int (*X509_VERIFY_PARAM_set1_ip_asc)(ossl::X509_VERIFY_PARAM *param, const char *address) = nullptr;
  int (*i2d_X509)(ossl::X509 *certificate, unsigned char **out) = nullptr;
  int (*X509_check_ip_asc)(ossl::X509 *certificate, const char *address, unsigned int flags) = nullptr;
  int (*OPENSSL_sk_num)(const ossl::OPENSSL_STACK *stack) = nullptr;
  void *(*OPENSSL_sk_value)(const ossl::OPENSSL_STACK *stack, int index) = nullptr;
  unsigned long (*ERR_get_error)() = nullptr;
  void (*ERR_error_string_n)(unsigned long code, char *buffer, std::size_t length) = nullptr;
  void (*ERR_clear_error)() = nullptr;
  // libssl
  int (*OPENSSL_init_ssl)(unsigned long long options, const void *settings) = nullptr;
  const ossl::SSL_METHOD *(*TLS_client_method)() = nullptr;
  ossl::SSL_CTX *(*SSL_CTX_new)(const ossl::SSL_METHOD *method) = nullptr;
  void (*SSL_CTX_free)(ossl::SSL_CTX *context) = nullptr;
  void (*SSL_CTX_set_verify)(ossl::SSL_CTX *context, int mode, ossl::VerifyCallback callback) = nullptr;
  ossl::X509_STORE *(*SSL_CTX_get_cert_store)(const ossl::SSL_CTX *context) = nullptr;
  long (*SSL_CTX_ctrl)(ossl::SSL_CTX *context, int command, long larg, void *parg) = nullptr;
  ossl::SSL *(*SSL_new)(ossl::SSL_CTX *context) = nullptr;
  void (*SSL_free)(ossl::SSL *ssl) = nullptr;
  void (*SSL_set_bio)(ossl::SSL *ssl, ossl::BIO *readBio, ossl::BIO *writeBio) = nullptr;
  void (*SSL_set_connect_state)(ossl::SSL *ssl) = nullptr;
  int (*SSL_do_handshake)(ossl::SSL *ssl) = nullptr;
  int (*SSL_read)(ossl::SSL *ssl, void *buffer, int length) = nullptr;
  int (*SSL_write)(ossl::SSL *ssl, const void *buffer, int length) = nullptr;
  int (*SSL_get_error)(const ossl::SSL *ssl, int result) = nullptr;
  long (*SSL_ctrl)(ossl::SSL *ssl, int command, long larg, void *parg) = nullptr;
  int (*SSL_set1_host)(ossl::SSL *ssl, const char *hostname) = nullptr;
  ossl::X509_VERIFY_PARAM *(*SSL_get0_param)(ossl::SSL *ssl) = nullptr;
  long (*SSL_get_verify_result)(const ossl::SSL *ssl) = nullptr;
  // The server's chain as sent, its own certificate first (client side).
  ossl::OPENSSL_STACK *(*SSL_get_peer_cert_chain)(const ossl::SSL *ssl) = nullptr;
};

// The process-wide library. A load that fails leaves nothing loaded and is
// tried again at the next call; a successful one stays for the life of the
// process. Thread-safe, though only the main thread uses it.
class OpenSslLibrary {
public:
  // 0: never tried; kLoadFailed: the last attempt failed; otherwise the
  // library's own version number.
  static constexpr unsigned long kLoadFailed = ~0ul;

  static OpenSslLibrary &Instance();

  // Loads the libraries unless they are loaded; true when they are.
  bool Load();
  bool Loaded() const;
  unsigned long VersionNumber() const;
  // OpenSSL's version string ("OpenSSL 3.0.x  <date>"); empty when not loaded.
  std::string VersionText() const;
  // The entry points; valid only once Load returned true.
  const OpenSslApi &Api() const { return api_; }

  // Tests only: look in this folder (ending with a separator) and nowhere
  // else (not beside the executable, not in the system folder).
  void RestrictToFolderForTesting(std::string folder);

private:
  OpenSslLibrary() = default;
  bool LoadLocked();
  void UnloadLocked();

  mutable std::mutex mutex_;
  OpenSslApi api_;
  void *crypto_ = nullptr;
  void *ssl_ = nullptr;
  unsigned long version_ = 0;
  std::string onlyFolder_;
  bool restricted_ = false;
};

} // namespace vanix
