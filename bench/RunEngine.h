#pragma once

// The wipe engine for the benchmarks' "engine alone" figure, set up by the
// program's own set-up (erase/run/EngineSetUp), with the volume's answers kept
// for the run as the erase worker keeps them. Without the cache every file
// would pay a volume query (about a millisecond under Wine) that neither
// program pays, and the window's ratio would compare other work.
#include <cstdint>
#include <string>

#include "erase/engine/OverwriteReachProbe.h"
#include "erase/run/EngineSetUp.h"

class RunEngine {
public:
  // One file erased as a run erases it; `witness` is the record kept, if any.
  vanix::EraseReport Erase(const std::wstring &path, vanix::EraseWitness *witness = nullptr,
                           std::uint8_t method = vanix::kEraseThreeTimes) {
    vanix::EraseSettings settings;
    settings.method = method;
    settings.witness = witness;
    return vanix::EraseWithProgramEngine(path, settings, &volumes_);
  }

private:
  vanix::VolumeFactsCache volumes_; // one run's, as the programs keep it
};
