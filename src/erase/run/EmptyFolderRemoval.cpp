#include "erase/run/EmptyFolderRemoval.h"

#include "erase/engine/FolderRemoval.h"
#include "shell/WidePath.h"

namespace vanix {

FolderTry RemoveEmptyFolder(const std::wstring &folder, std::size_t streamPasses) {
  const FolderRemovalResult result =
      RemoveEmptiedFolder(folder, SystemEraseFileCalls(), ProcessStreamLister(), streamPasses);
  if (result.Removed)
    return {FolderOutcome::Removed, {}, result.StreamsErased, result.StreamBytes};
  if (result.Reason == "not found")
    return {FolderOutcome::Gone, {}, result.StreamsErased, result.StreamBytes};
  if (result.Reason == "is not empty")
    return {FolderOutcome::NotEmpty, {}, result.StreamsErased, result.StreamBytes};
  std::string reason = result.Reason;
  // A folder left under its random name: the log says where it is.
  if (!result.RemainingPath.empty() && result.RemainingPath != folder)
    reason += ", it is now " + WideToUtf8(result.RemainingPath);
  return {FolderOutcome::Failed, reason, result.StreamsErased, result.StreamBytes};
}

} // namespace vanix
