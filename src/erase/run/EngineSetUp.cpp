#include "erase/run/EngineSetUp.h"

namespace vanix {

TAmnesia ProgramEngine(const EraseSettings &settings, VolumeFactsCache *volumes) {
  TAmnesia engine;
  engine.MoveToRandomName = true;
  engine.Witness = settings.witness;
  if (volumes)
    engine.Reach = volumes->Calls();
  if (settings.holders)
    engine.Holders = settings.holders;
  if (settings.onStep)
    engine.OnStep = [onStep = settings.onStep](EraseStep step, const std::wstring &) { onStep(step); };
  return engine;
}

EraseReport EraseWithProgramEngine(const std::wstring &path, const EraseSettings &settings,
                                   VolumeFactsCache *volumes) {
  return ProgramEngine(settings, volumes).Erase(path, settings.method, true);
}

} // namespace vanix
