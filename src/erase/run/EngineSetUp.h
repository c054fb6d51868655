#pragma once

// The one set-up of the wipe engine for every erase the program makes: a
// run's files, a Recycle Bin item's "$I" file, the activity log at close, the
// files left for the next sign-in.
#include <cstdint>
#include <functional>

#include "erase/engine/EraseMethod.h"
#include "erase/engine/HolderQuery.h"
#include "erase/engine/OverwriteReachProbe.h"
#include "erase/engine/U_Amnesia.h"

namespace vanix {

// How the engine is set up for the files of a run.
struct EraseSettings {
  std::uint8_t method = kEraseThreeTimes;
  // Told of each file in hand (the process's record of erases); none when null.
  EraseWitness *witness = nullptr;
  // Who holds a file: the system's answer when empty (tests and pictures
  // answer as Windows would).
  HoldingProgramsQuery holders;
  // For tests: called on the erasing thread after each step of an erase.
  std::function<void(EraseStep)> onStep;
};

// The program's engine: each file is moved to a random name after its passes
// (its name leaves the folder before it is cut and deleted). `volumes`: the
// run's volume facts, asked once a volume; each file asks when null.
TAmnesia ProgramEngine(const EraseSettings &settings = {}, VolumeFactsCache *volumes = nullptr);

// Erases one file with the program's engine, its method and the cut.
EraseReport EraseWithProgramEngine(const std::wstring &path, const EraseSettings &settings = {},
                                   VolumeFactsCache *volumes = nullptr);

} // namespace vanix
