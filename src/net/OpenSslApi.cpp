// Built into the Windows library under Windows (it needs the ANSI path
// conversions) and into the core library elsewhere.
#include "net/OpenSslApi.h"

#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"
#else
#include <dlfcn.h>
#endif

namespace vanix {

namespace {

struct LibraryNames {
  const char *crypto;
  const char *ssl;
};

#if defined(_WIN32)
#if defined(_WIN64)
constexpr LibraryNames kCandidates[] = {{"libcrypto-3-x64.dll", "libssl-3-x64.dll"},
                                        {"libcrypto-1_1-x64.dll", "libssl-1_1-x64.dll"}};
#else
constexpr LibraryNames kCandidates[] = {{"libcrypto-3.dll", "libssl-3.dll"},
                                        {"libcrypto-1_1.dll", "libssl-1_1.dll"}};
#endif

// Beside the executable, then the system folder (for a 32-bit process on
// 64-bit Windows the system redirects it to the 32-bit one). Never the
// current folder nor PATH: a library planted there would run in this process.
std::vector<std::string> LibraryFolders() {
  std::vector<std::string> folders{WideToAnsi(WideFolderOf(WideModuleFileName(nullptr)))};
  wchar_t system[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
  if (length > 0 && length < MAX_PATH)
    folders.push_back(WideToAnsi(WideFolderOf(std::wstring(system, length) + L"\\")));
  return folders;
}

void *OpenModule(const std::string &folder, const char *name) {
  // Only a full path is loaded: an empty folder would mean a search.
  if (folder.empty() || folder.back() != '\\')
    return nullptr;
  const std::wstring path = AnsiToWide(folder) + AnsiToWide(name);
  // Its dependencies from its own folder and the system folder only.
  if (HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr,
                                        LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32))
    return module;
  // Systems without those flags refuse them; the full path still decides
  // where the library comes from, and its dependencies are looked for beside
  // it first (the current folder is out of the process's search by then).
  if (::GetLastError() != ERROR_INVALID_PARAMETER)
    return nullptr;
  return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void CloseModule(void *module) { ::FreeLibrary(static_cast<HMODULE>(module)); }

void *Symbol(void *module, const char *name) {
  return reinterpret_cast<void *>(::GetProcAddress(static_cast<HMODULE>(module), name));
}
#else
constexpr LibraryNames kCandidates[] = {{"libcrypto.so.3", "libssl.so.3"},
                                        {"libcrypto.so.1.1", "libssl.so.1.1"}};

// The system's libraries, found by the loader's own search.
std::vector<std::string> LibraryFolders() { return {std::string()}; }

void *OpenModule(const std::string &folder, const char *name) {
  return ::dlopen((folder + name).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void CloseModule(void *module) { ::dlclose(module); }

void *Symbol(void *module, const char *name) { return ::dlsym(module, name); }
#endif

template <class Function> bool Resolve(void *module, const char *name, Function &target) {
  target = reinterpret_cast<Function>(Symbol(module, name));
  return target != nullptr;
}

bool ResolveAll(void *crypto, void *ssl, OpenSslApi &api) {
  bool ok = true;
  ok &= Resolve(crypto, "OpenSSL_version", api.OpenSSL_version);
  ok &= Resolve(crypto, "OpenSSL_version_num", api.OpenSSL_version_num);
  ok &= Resolve(crypto, "BIO_new", api.BIO_new);
  ok &= Resolve(crypto, "BIO_s_mem", api.BIO_s_mem);
  ok &= Resolve(crypto, "BIO_read", api.BIO_read);
  ok &= Resolve(crypto, "BIO_write", api.BIO_write);
  ok &= Resolve(crypto, "BIO_free", api.BIO_free);
  ok &= Resolve(crypto, "d2i_X509", api.d2i_X509);
  ok &= Resolve(crypto, "X509_free", api.X509_free);
  ok &= Resolve(crypto, "X509_STORE_add_cert", api.X509_STORE_add_cert);
  ok &= Resolve(crypto, "X509_verify_cert_error_string", api.X509_verify_cert_error_string);
  ok &= Resolve(crypto, "X509_VERIFY_PARAM_set1_ip_asc", api.X509_VERIFY_PARAM_set1_ip_asc);
  ok &= Resolve(crypto, "i2d_X509", api.i2d_X509);
  ok &= Resolve(crypto, "X509_check_ip_asc", api.X509_check_ip_asc);
  ok &= Resolve(crypto, "OPENSSL_sk_num", api.OPENSSL_sk_num);
  ok &= Resolve(crypto, "OPENSSL_sk_value", api.OPENSSL_sk_value);
  ok &= Resolve(crypto, "ERR_get_error", api.ERR_get_error);
  ok &= Resolve(crypto, "ERR_error_string_n", api.ERR_error_string_n);
  ok &= Resolve(crypto, "ERR_clear_error", api.ERR_clear_error);
  ok &= Resolve(ssl, "OPENSSL_init_ssl", api.OPENSSL_init_ssl);
  ok &= Resolve(ssl, "TLS_client_method", api.TLS_client_method);
  ok &= Resolve(ssl, "SSL_CTX_new", api.SSL_CTX_new);
  ok &= Resolve(ssl, "SSL_CTX_free", api.SSL_CTX_free);
  ok &= Resolve(ssl, "SSL_CTX_set_verify", api.SSL_CTX_set_verify);
  ok &= Resolve(ssl, "SSL_CTX_get_cert_store", api.SSL_CTX_get_cert_store);
  ok &= Resolve(ssl, "SSL_CTX_ctrl", api.SSL_CTX_ctrl);
  ok &= Resolve(ssl, "SSL_new", api.SSL_new);
  ok &= Resolve(ssl, "SSL_free", api.SSL_free);
  ok &= Resolve(ssl, "SSL_set_bio", api.SSL_set_bio);
  ok &= Resolve(ssl, "SSL_set_connect_state", api.SSL_set_connect_state);
  ok &= Resolve(ssl, "SSL_do_handshake", api.SSL_do_handshake);
  ok &= Resolve(ssl, "SSL_read", api.SSL_read);
  ok &= Resolve(ssl, "SSL_write", api.SSL_write);
  ok &= Resolve(ssl, "SSL_get_error", api.SSL_get_error);
  ok &= Resolve(ssl, "SSL_ctrl", api.SSL_ctrl);
  ok &= Resolve(ssl, "SSL_set1_host", api.SSL_set1_host);
  ok &= Resolve(ssl, "SSL_get0_param", api.SSL_get0_param);
  ok &= Resolve(ssl, "SSL_get_verify_result", api.SSL_get_verify_result);
  ok &= Resolve(ssl, "SSL_get_peer_cert_chain", api.SSL_get_peer_cert_chain);
  return ok;
}

} // namespace

OpenSslLibrary &OpenSslLibrary::Instance() {
  static OpenSslLibrary library;
  return library;
}

bool OpenSslLibrary::Load() {
  std::lock_guard lock(mutex_);
  if (crypto_)
    return true;
  return LoadLocked();
}

bool OpenSslLibrary::Loaded() const {
  std::lock_guard lock(mutex_);
  return crypto_ != nullptr;
}

unsigned long OpenSslLibrary::VersionNumber() const {
  std::lock_guard lock(mutex_);
  return version_;
}

std::string OpenSslLibrary::VersionText() const {
  std::lock_guard lock(mutex_);
  if (!crypto_)
    return {};
  const char *text = api_.OpenSSL_version(ossl::kOpenSslVersionText);
  return text ? text : "";
}

void OpenSslLibrary::RestrictToFolderForTesting(std::string folder) {
  std::lock_guard lock(mutex_);
  onlyFolder_ = std::move(folder);
  restricted_ = true;
}

void OpenSslLibrary::UnloadLocked() {
  if (ssl_)
    CloseModule(ssl_);
  if (crypto_)
    CloseModule(crypto_);
  ssl_ = nullptr;
  crypto_ = nullptr;
  api_ = OpenSslApi{};
}

bool OpenSslLibrary::LoadLocked() {
  const std::vector<std::string> folders =
      restricted_ ? std::vector<std::string>{onlyFolder_} : LibraryFolders();
  for (const LibraryNames &names : kCandidates) {
    // Both libraries from one folder: libssl binds to the libcrypto already
    // loaded under its name.
    for (const std::string &folder : folders) {
      crypto_ = OpenModule(folder, names.crypto);
      ssl_ = crypto_ ? OpenModule(folder, names.ssl) : nullptr;
      if (crypto_ && ssl_ && ResolveAll(crypto_, ssl_, api_) && api_.OPENSSL_init_ssl(0, nullptr) == 1) {
        version_ = api_.OpenSSL_version_num();
        return true;
      }
      UnloadLocked();
    }
  }
  version_ = kLoadFailed;
  return false;
}

} // namespace vanix
