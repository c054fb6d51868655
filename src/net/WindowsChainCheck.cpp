/*
 * Passes a server's certificates through several gates in turn and returns the reason of the first
 * one that fails, or an empty text. The certificates go into a temporary memory store, Windows
 * builds a chain from the first of them, and that chain is then searched for distrusted
 * certificates, checked with the SSL policy and finally read for the engine's own error bits. The
 * later gates run even when the system has found nothing wrong, so an acceptance needs all of them
 * to agree.
 */
#include "net/WindowsChainCheck.h"

#include "shell/Handles.h"
#include "shell/U_UnicodeUtils.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>

namespace vanix {

namespace {

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

#ifndef TRUST_E_EXPLICIT_DISTRUST
#define TRUST_E_EXPLICIT_DISTRUST _HRESULT_TYPEDEF_(0x800B0111L)
#endif
#ifndef CERT_TRUST_IS_EXPLICIT_DISTRUST
#define CERT_TRUST_IS_EXPLICIT_DISTRUST 0x04000000
#endif

std::string PolicyErrorText(DWORD error) {
  // The status field is an unsigned DWORD while the case constants are HRESULTs, negative for
  // failures; the cast brings both to one type.
  switch (static_cast<HRESULT>(error)) {
  case CERT_E_UNTRUSTEDROOT:
    return "untrusted root";
  case CERT_E_CHAINING:
    return "no chain to a trusted root";
  case CERT_E_EXPIRED:
    return "certificate expired or not yet valid";
  case CERT_E_CN_NO_MATCH:
    return "hostname mismatch";
  case CERT_E_WRONG_USAGE:
    return "not valid for server authentication";
  case CERT_E_REVOKED:
  case CRYPT_E_REVOKED:
    return "certificate revoked";
  case TRUST_E_EXPLICIT_DISTRUST:
    return "certificate explicitly distrusted";
  case TRUST_E_CERT_SIGNATURE:
    return "bad certificate signature";
  case TRUST_E_BASIC_CONSTRAINTS:
    return "invalid basic constraints";
  default:
    break;
  }
  // The longest text takes 24 bytes: 15 for the words and "0x", 8 hex digits and the terminator.
  char text[40];
  std::snprintf(text, sizeof text, "policy error 0x%08lX", static_cast<unsigned long>(error));
  return text;
}

// The chain engine's own findings that make a chain unusable whatever a
// policy says of them; a policy that overlooks one does not let it through.
std::string ChainErrorText(DWORD status) {
  struct Finding {
    DWORD bit;
    const char *text;
  };
  // The order is a priority, since the first matching bit gives the text: a chain both revoked and
  // expired is reported as revoked. A bit absent from this table does not fail the chain here.
  static constexpr Finding kFindings[] = {
      {CERT_TRUST_IS_EXPLICIT_DISTRUST, "certificate explicitly distrusted"},
      {CERT_TRUST_IS_REVOKED, "certificate revoked"},
      {CERT_TRUST_IS_NOT_SIGNATURE_VALID, "bad certificate signature"},
      {CERT_TRUST_IS_UNTRUSTED_ROOT, "untrusted root"},
      {CERT_TRUST_IS_PARTIAL_CHAIN, "no chain to a trusted root"},
      {CERT_TRUST_IS_CYCLIC, "no chain to a trusted root"},
      {CERT_TRUST_IS_NOT_TIME_VALID, "certificate expired or not yet valid"},
      {CERT_TRUST_IS_NOT_VALID_FOR_USAGE, "not valid for server authentication"},
      {CERT_TRUST_INVALID_BASIC_CONSTRAINTS, "invalid basic constraints"},
  };
  for (const Finding &finding : kFindings)
    if (status & finding.bit)
      return finding.text;
  return {};
}

// True when a certificate of the chain is among those the user or the machine
// distrusts. The chain engine says so itself from Vista on; asked here too
// because an engine that overlooks that store (Wine's does) must not let
// such a chain through.
bool ChainHasDistrusted(PCCERT_CHAIN_CONTEXT chain) {
  // Without this test the read of rgpChain[0] below would run past an empty array.
  if (chain->cChain == 0)
    return false;
  const CERT_SIMPLE_CHAIN *simple = chain->rgpChain[0];
  for (const DWORD location : {CERT_SYSTEM_STORE_CURRENT_USER, CERT_SYSTEM_STORE_LOCAL_MACHINE}) {
    // With the open-existing flag a missing store is not created but gives no handle, and the loop
    // goes on to the other location. The read-only flag lets it work without administrator rights.
    const CertStoreHandle disallowed(
        ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                        location | CERT_STORE_READONLY_FLAG | CERT_STORE_OPEN_EXISTING_FLAG, L"Disallowed"));
    if (!disallowed)
      continue;
    for (DWORD i = 0; i < simple->cElement; ++i) {
      // CERT_FIND_EXISTING looks for this very certificate, not merely one with the same subject.
      // Every element is looked up, so a distrusted intermediate or root counts as much as the
      // server's own certificate.
      const CertContextHandle found(::CertFindCertificateInStore(
          disallowed.get(), kEncoding, 0, CERT_FIND_EXISTING, simple->rgpElement[i]->pCertContext, nullptr));
      if (found)
        return true;
    }
  }
  return false;
}

} // namespace

std::string CheckServerChain(const std::vector<DerCertificate> &chain, const std::string &host) {
  if (chain.empty())
    return "no certificate from the server";
  // The intermediates the server sent, as extra material for the engine;
  // trust comes only from the system's stores.
  const CertStoreHandle sent(
      ::CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr));
  if (!sent)
    return "no memory store for the chain";
  PCCERT_CONTEXT leafRaw = nullptr;
  // Only the first certificate, the server's own, has to be readable. One of the others that fails
  // to parse is left out, and the engine may still complete the chain without it. ADD_ALWAYS keeps
  // a certificate sent twice from being an error.
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const DerCertificate &der = chain[i];
    if (!::CertAddEncodedCertificateToStore(sent.get(), kEncoding, der.data(), static_cast<DWORD>(der.size()),
                                            CERT_STORE_ADD_ALWAYS, i == 0 ? &leafRaw : nullptr) &&
        i == 0)
      return "the server's certificate cannot be read";
  }
  const CertContextHandle leaf(leafRaw);

  LPSTR serverAuth[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
  CERT_CHAIN_PARA parameters{};
  parameters.cbSize = sizeof parameters;
  // With a single identifier in the list, AND simply means that the chain must be good for server
  // authentication.
  parameters.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  parameters.RequestedUsage.Usage.cUsageIdentifier = 1;
  parameters.RequestedUsage.Usage.rgpszUsageIdentifier = serverAuth;
  PCCERT_CHAIN_CONTEXT chainRaw = nullptr;
  // Success means only that a chain was built, even an incomplete or untrusted one; what is wrong
  // with it is recorded in its TrustStatus and judged below. The null time stands for the current
  // time.
  if (!::CertGetCertificateChain(nullptr, leaf.get(), nullptr, sent.get(), &parameters, 0, nullptr,
                                 &chainRaw))
    return "the chain cannot be built";
  const CertChainHandle built(chainRaw);
  if (ChainHasDistrusted(built.get()))
    return "certificate explicitly distrusted";

  // The policy data points into this string, so it has to live until the policy call returns.
  std::wstring wideHost = AnsiToWide(host);
  HTTPSPolicyCallbackData https{};
  https.cbStruct = sizeof https;
  https.dwAuthType = AUTHTYPE_SERVER;
  https.pwszServerName = host.empty() ? nullptr : wideHost.data();
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof policy;
  policy.pvExtraPolicyPara = &https;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  if (!::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, built.get(), &policy, &status))
    return "the SSL policy cannot be checked";
  // The call's return value told only whether the policy could be applied; the verdict on the
  // chain is in dwError.
  if (status.dwError != 0)
    return PolicyErrorText(status.dwError);
  // Reached only when the policy is satisfied, so a remaining error bit of the table still turns
  // the result into a refusal.
  return ChainErrorText(built.get()->TrustStatus.dwErrorStatus);
}

} // namespace vanix
