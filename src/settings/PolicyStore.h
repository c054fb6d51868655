#pragma once

// The policy values as the registry holds them: the machine's key in the
// 64-bit view (a 32-bit copy on 64-bit Windows would otherwise read the
// Wow6432Node copy, which policy tools do not write) and the user's policy
// key. Read afresh on every call; a key that cannot be opened holds nothing.
#include "settings/MachinePolicy.h"

namespace vanix {

class RegistryPolicySource : public PolicySource {
public:
  std::optional<RawPolicyValue> Read(PolicyScope scope, std::string_view name) const override;
};

// The policies in force now.
Policies ReadPolicies();

} // namespace vanix
