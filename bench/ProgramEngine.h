#pragma once

// The wipe engine set up for the benchmarks' "engine alone" figure the way
// the window's worker and vanixc set it up for a run: the volume's answers
// kept for the run, the move to a random name, the same method. Without the
// cache every file would pay a volume query (about a millisecond under Wine)
// that neither program pays, and the window's ratio would compare other work.
#include <cstdint>
#include <string>

#include "erase/engine/OverwriteReachProbe.h"
#include "erase/engine/U_Amnesia.h"

class ProgramEngine {
public:
  // One file erased as a run erases it; `witness` is the record kept, if any.
  vanix::EraseReport Erase(const std::wstring &path, vanix::EraseWitness *witness = nullptr,
                           std::uint8_t method = vanix::kEraseThreeTimes) {
    vanix::TAmnesia engine;
    engine.MoveToRandomName = true;
    engine.Reach = volumes_.Calls();
    engine.Witness = witness;
    return engine.Erase(path, method, true);
  }

private:
  vanix::VolumeFactsCache volumes_; // one run's, as the programs keep it
};
