#pragma once

// Puts the test CA into the current user's trusted root store for the life of
// the object, as an administrator installs a company CA, and takes it out
// again; or into another of the user's system stores ("Disallowed": the
// certificates nobody may trust). The store is closed after each change: Wine writes a system store's
// changes to the registry when it is closed.
#include <windows.h>
#include <wincrypt.h>

#include <vector>

namespace vanix::test {

class RootStoreGuard {
public:
  explicit RootStoreGuard(std::vector<unsigned char> der, const wchar_t *storeName = L"Root")
      : der_(std::move(der)), storeName_(storeName) {
    HCERTSTORE store = Open();
    if (!store)
      return;
    added_ = !der_.empty() && ::CertAddEncodedCertificateToStore(
                                  store, X509_ASN_ENCODING, der_.data(), static_cast<DWORD>(der_.size()),
                                  CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != FALSE;
    ::CertCloseStore(store, 0);
  }
  ~RootStoreGuard() {
    if (!added_)
      return;
    // Wine 8 does not carry a deletion through the system store to the
    // registry that backs it: delete from that registry store itself.
    HCERTSTORE store =
        ::CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, storeName_);
    if (!store)
      return;
    PCCERT_CONTEXT wanted =
        ::CertCreateCertificateContext(X509_ASN_ENCODING, der_.data(), static_cast<DWORD>(der_.size()));
    if (wanted) {
      PCCERT_CONTEXT found =
          ::CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, wanted, nullptr);
      if (found)
        ::CertDeleteCertificateFromStore(found); // frees found
      ::CertFreeCertificateContext(wanted);
    }
    ::CertCloseStore(store, 0);
  }
  RootStoreGuard(const RootStoreGuard &) = delete;
  RootStoreGuard &operator=(const RootStoreGuard &) = delete;

  bool Added() const { return added_; }

private:
  HCERTSTORE Open() const {
    return ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, storeName_);
  }

  std::vector<unsigned char> der_;
  const wchar_t *storeName_;
  bool added_ = false;
};

} // namespace vanix::test
