#include "erase/engine/OverwriteReachProbe.h"

#include <winioctl.h>

#include "shell/Handles.h"

namespace vanix {

namespace {

PathFacts ReadPathFacts(const std::wstring &longPath) {
  // A directory search reads the entry and its reparse tag without opening
  // the file, so a placeholder is not recalled.
  PathFacts facts;
  WIN32_FIND_DATAW found{};
  const FindHandle search(
      ::FindFirstFileExW(longPath.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
  if (!search)
    return facts;
  facts.Known = true;
  facts.Attributes = found.dwFileAttributes;
  facts.ReparseTag = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? found.dwReserved0 : 0;
  return facts;
}

bool IsNetworkPath(const std::wstring &path) {
  if (path.starts_with(L"\\\\?\\UNC\\"))
    return true;
  return path.starts_with(L"\\\\") && !path.starts_with(L"\\\\?\\") && !path.starts_with(L"\\\\.\\");
}

VolumeFacts ReadVolumeFacts(HANDLE file, const std::wstring &path) {
  VolumeFacts facts;
  wchar_t fileSystem[MAX_PATH + 1] = {};
  DWORD flags = 0;
  if (::GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, fileSystem, MAX_PATH + 1)) {
    facts.Known = true;
    facts.FileSystem = fileSystem;
    facts.Flags = flags;
  }
  if (IsNetworkPath(path)) {
    facts.Location = VolumeLocation::Network;
    return facts;
  }
  const std::wstring drive = DriveOfPath(path);
  if (drive.size() == 2) {
    const UINT type = ::GetDriveTypeW((drive + L"\\").c_str());
    facts.Location = type == DRIVE_REMOTE                                 ? VolumeLocation::Network
                     : type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR ? VolumeLocation::Unknown
                                                                          : VolumeLocation::Local;
  }
  return facts;
}

bool QueryProperty(HANDLE volume, STORAGE_PROPERTY_ID id, void *out, DWORD size) {
  STORAGE_PROPERTY_QUERY query{};
  query.PropertyId = id;
  query.QueryType = PropertyStandardQuery;
  DWORD returned = 0;
  return ::DeviceIoControl(volume, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, out, size, &returned,
                           nullptr) &&
         returned >= sizeof(DWORD) * 2;
}

} // namespace

const ReachCalls &SystemReachCalls() {
  static const ReachCalls calls{ReadPathFacts, ReadVolumeFacts};
  return calls;
}

ReachCalls VolumeFactsCache::Calls() {
  ReachCalls calls = SystemReachCalls();
  calls.ReadVolume = [this](HANDLE file, const std::wstring &path) {
    const std::wstring drive = DriveOfPath(path);
    if (drive.empty())
      return ReadVolumeFacts(file, path);
    if (const auto known = volumes_.find(drive); known != volumes_.end())
      return known->second;
    const VolumeFacts facts = ReadVolumeFacts(file, path);
    if (facts.Known) // a volume that did not answer is asked again
      volumes_.emplace(drive, facts);
    return facts;
  };
  return calls;
}

DriveMedium QueryDriveMedium(const std::wstring &drive) {
  DriveMedium medium;
  if (drive.size() != 2 || drive[1] != L':')
    return medium;
  const UINT type = ::GetDriveTypeW((drive + L"\\").c_str());
  if (type == DRIVE_REMOTE || type == DRIVE_NO_ROOT_DIR)
    return medium;
  // No access rights: the query needs none, and nothing can be written.
  const FileHandle volume(::CreateFileW((L"\\\\.\\" + drive).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
  if (!volume)
    return medium;
  DEVICE_SEEK_PENALTY_DESCRIPTOR seek{};
  if (QueryProperty(volume.get(), StorageDeviceSeekPenaltyProperty, &seek, sizeof seek) &&
      seek.Size >= sizeof seek)
    medium.SeekPenalty = seek.IncursSeekPenalty ? Answer::Yes : Answer::No;
  DEVICE_TRIM_DESCRIPTOR trim{};
  if (QueryProperty(volume.get(), StorageDeviceTrimProperty, &trim, sizeof trim) && trim.Size >= sizeof trim)
    medium.Trim = trim.TrimEnabled ? Answer::Yes : Answer::No;
  alignas(STORAGE_DEVICE_DESCRIPTOR) unsigned char buffer[512] = {};
  if (QueryProperty(volume.get(), StorageDeviceProperty, buffer, sizeof buffer)) {
    const auto *device = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR *>(buffer);
    if (device->Size >= offsetof(STORAGE_DEVICE_DESCRIPTOR, BusType) + sizeof device->BusType) {
      switch (device->BusType) {
      case BusTypeUsb:
        medium.Bus = StorageBus::Usb;
        break;
      case BusTypeSd:
        medium.Bus = StorageBus::Sd;
        break;
      case BusTypeMmc:
        medium.Bus = StorageBus::Mmc;
        break;
      case BusTypeUnknown:
        break;
      default:
        medium.Bus = StorageBus::Other;
        break;
      }
    }
  }
  return medium;
}

MediumKind DriveMediumCache::KindOf(const std::wstring &drive) {
  if (const auto known = kinds_.find(drive); known != kinds_.end())
    return known->second;
  const MediumKind kind = KindOfMedium(Query ? Query(drive) : DriveMedium{});
  kinds_.emplace(drive, kind);
  return kind;
}

} // namespace vanix
