/*
 * Supplies ResolvePolicies with values from the live registry, opening and closing the key for
 * each value read.
 */
#include "settings/PolicyStore.h"

#include <windows.h>

#include "shell/RegistryKey.h"
#include "shell/U_UnicodeUtils.h"

namespace vanix {

std::optional<RawPolicyValue> RegistryPolicySource::Read(PolicyScope scope, std::string_view name) const {
  const HKEY root = scope == PolicyScope::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  const RegistryKey key = RegistryKey::Open(root, AnsiToWide(kPolicyKeyPath), KEY_READ | KEY_WOW64_64KEY);
  // A missing key and a missing value look the same to the resolver: no policy in this scope, and
  // no problem line.
  if (!key.valid())
    return std::nullopt;
  const std::optional<RegistryValue> value = key.ReadValue(AnsiToWide(name));
  if (!value)
    return std::nullopt;
  return RawPolicyValue{value->type, value->data};
}

Policies ReadPolicies() { return ResolvePolicies(RegistryPolicySource{}); }

} // namespace vanix
