// Prints every policy value the program reads with the numbers it takes, one
// line each ("Passes 1 3"), for the check of the administrative templates.
#include <cstdio>

#include "settings/MachinePolicy.h"

int main() {
  for (const vanix::PolicyValueSpec &spec : vanix::PolicyValueSpecs()) {
    std::printf("%s", spec.name);
    for (const std::uint32_t value : spec.allowed)
      std::printf(" %u", static_cast<unsigned>(value));
    std::printf("\n");
  }
  return 0;
}
