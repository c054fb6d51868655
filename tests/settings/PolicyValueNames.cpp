// Prints every policy value the program reads with the numbers it takes, one
// line each ("Passes 1 3"), for the check of the administrative templates.
#include <cstdio>

#include "settings/MachinePolicy.h"

int main() {
  for (const vanix::PolicyValueDefinition &definition : vanix::PolicyValueDefinitions()) {
    std::printf("%s", definition.name);
    for (const std::uint32_t value : definition.allowed)
      std::printf(" %u", static_cast<unsigned>(value));
    std::printf("\n");
  }
  return 0;
}
