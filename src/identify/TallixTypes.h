#pragma once

// The values the product identification passes around. Texts are Windows-1252
// byte strings; paths are narrow paths in the process's ANSI code page.
#include <string>

namespace vanix {

// The eight texts of a version resource, in this order. A value the resource
// lacks is empty.
struct FileVersionInfoRec {
  std::string FileDescription;
  std::string CompanyName;
  std::string FileVersion;
  std::string InternalName;
  std::string LegalCopyright;
  std::string OriginalFilename;
  std::string ProductName;
  std::string ProductVersion;

  bool operator==(const FileVersionInfoRec &) const = default;
};

// What is shown to the user and sent to the update server about a file.
struct TDisplayedFileInfo {
  std::string ProductName;
  std::string Company;

  bool operator==(const TDisplayedFileInfo &) const = default;
};

} // namespace vanix
