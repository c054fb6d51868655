#include "erase/EmptyFolderRemoval.h"

#include <windows.h>

#include "shell/WidePath.h"

namespace vanix {

FolderOutcome RemoveEmptyFolder(const std::wstring &folder, unsigned long &error) {
  error = 0;
  // RemoveDirectory takes only an empty folder, and a link to a folder is
  // removed as the link: nothing inside is ever touched here.
  if (::RemoveDirectoryW(ExtendedLengthPath(folder).c_str()))
    return FolderOutcome::Removed;
  error = ::GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
    return FolderOutcome::Gone;
  return error == ERROR_DIR_NOT_EMPTY ? FolderOutcome::NotEmpty : FolderOutcome::Failed;
}

} // namespace vanix
