#pragma once

// A property a fuzz program checks beyond "no crash": when it does not hold
// the input is a fault, reported like a crash (libFuzzer saves it; the replay
// fails).
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                                \
  do {                                                                                                       \
    if (!(condition)) {                                                                                      \
      std::fprintf(stderr, "fuzz property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);            \
      std::abort();                                                                                          \
    }                                                                                                        \
  } while (false)
