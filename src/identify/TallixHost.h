#pragma once

// The identification's only door to the system: files, a few facts about the
// running Windows, and read access to the registry. The pipelines and the
// product rules are Windows-free code over this interface; the real one lives
// in the Windows build (SystemTallixHost), tests may bring their own.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vanix {

// The bytes of one file, mapped or read; valid while the object lives.
class FileBytes {
public:
  virtual ~FileBytes() = default;
  virtual std::span<const std::uint8_t> Bytes() const = 0;
};

enum class RegistryHive { LocalMachine, CurrentUser };

// One registry key opened for reading. Texts are Windows-1252.
class RegistryKeyReader {
public:
  virtual ~RegistryKeyReader() = default;
  // The names of the subkeys, in the order in which the registry lists them.
  virtual std::vector<std::string> SubkeyNames() = 0;
  virtual bool ValueExists(const std::string &name) = 0;
  // True when the value exists with the plain string type (REG_SZ).
  virtual bool IsStringValue(const std::string &name) = 0;
  // A string value's text (REG_SZ or REG_EXPAND_SZ, not expanded); an integer
  // value (REG_DWORD) as decimal digits; otherwise empty.
  virtual std::string ReadString(const std::string &name) = 0;
  // An integer value (REG_DWORD); nothing for other types or a missing value.
  virtual std::optional<std::uint32_t> ReadInteger(const std::string &name) = 0;
};

class TallixHost {
public:
  virtual ~TallixHost() = default;

  // 64-bit Windows (for a 64-bit process always true on 64-bit Windows).
  virtual bool IsWindows64() = 0;
  // This process is a 32-bit one on 64-bit Windows, where "system32" is
  // redirected and only "sysnative" reaches the real system folder.
  virtual bool RunsUnderWow64() = 0;
  // The system folder as the shell reports it (CSIDL_SYSTEM); empty when unknown.
  virtual std::string SystemFolder() = 0;

  virtual bool FileExists(const std::string &path) = 0;
  // An existing file of more than 0 bytes (folders are not files).
  virtual bool FileHasContent(const std::string &path) = 0;
  // The file's bytes, opened for reading with read sharing; null when it
  // cannot be opened.
  virtual std::unique_ptr<FileBytes> OpenFile(const std::string &path) = 0;
  // The fixed file version of the file's version resource as "a.b.c.d"; empty
  // without a usable resource; "File not found" for a missing file.
  virtual std::string FileVersionText(const std::string &path) = 0;
  // Full paths of the subfolders of a folder, in listing order.
  virtual std::vector<std::string> ListSubfolders(const std::string &folder) = 0;

  // A key of a hive opened for reading, in the 64-bit view on 64-bit Windows;
  // null when it cannot be opened.
  virtual std::unique_ptr<RegistryKeyReader> OpenRegistryKey(RegistryHive hive, const std::string &path) = 0;

  // ---- Used by the product rules only; a host without them finds nothing. ----
  // Files (not folders) directly in a folder, full paths, in listing order.
  virtual std::vector<std::string> ListFilesInFolder(const std::string & /*folder*/) { return {}; }
  // Files with this name (ignoring case) in the folder and all its subfolders,
  // depth first in listing order.
  virtual std::vector<std::string> FindFilesByNameRecursive(const std::string & /*folder*/,
                                                            const std::string & /*name*/) {
    return {};
  }
  // Files with this extension (given with its dot, ignoring case) in the folder
  // and all its subfolders, depth first in listing order.
  virtual std::vector<std::string> FindFilesByExtension(const std::string & /*folder*/,
                                                        const std::string & /*extension*/) {
    return {};
  }
  // An uninstall entry's display name begins with the text (ignoring case).
  virtual bool IsProgramInstalled(const std::string & /*displayNamePrefix*/) { return false; }
  // Runs an executable (path quoted, no window, a time limit) and returns its
  // standard output and error together, capped; empty when it cannot run.
  virtual std::string ProgramOutput(const std::string & /*exe*/, const std::vector<std::string> & /*args*/) {
    return {};
  }
};

} // namespace vanix
