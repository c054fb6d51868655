#include "erase/engine/OverwriteReach.h"

#include <algorithm>

#include "shell/WidePath.h"

namespace vanix {

namespace {

bool SameAsciiText(std::wstring_view a, std::wstring_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
    auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    return lower(x) == lower(y);
  });
}

// The file systems that rewrite a file's data where it lies.
bool RewritesInPlace(std::wstring_view fileSystem) {
  for (std::wstring_view known : {L"NTFS", L"FAT", L"FAT12", L"FAT16", L"FAT32", L"exFAT"})
    if (SameAsciiText(fileSystem, known))
      return true;
  return false;
}

struct CaveatText {
  const char *row;
  const char *detail; // "%D" stands for the drive
};

CaveatText TextOf(Caveat caveat) {
  switch (caveat) {
  case Caveat::Compressed:
    return {"compressed", "NTFS-compressed: the overwrite went to new clusters and the old ones were freed "
                          "unread; wipe the free space of %D to overwrite them"};
  case Caveat::Encrypted:
    return {"encrypted", "EFS-encrypted: its ciphertext was overwritten, but a plain copy made when it was "
                         "encrypted may be left in the free space; wipe the free space of %D"};
  case Caveat::Network:
    return {"network share", "on a network share: the server decides where the data goes, and its snapshots "
                             "or backups may keep copies; ask whoever runs it"};
  case Caveat::NewPlaces:
    return {"copy-on-write",
            "its file system may write changed data to new places and keep the old; wipe the "
            "free space of %D"};
  case Caveat::SolidState:
    return {"solid-state", "on a solid-state drive: its controller may keep old copies an overwrite cannot "
                           "reach"};
  case Caveat::Flash:
    return {"flash", "on flash memory: its controller may keep old copies an overwrite cannot reach"};
  }
  return {"", ""};
}

std::string WithDrive(std::string text, const std::wstring &drive) {
  const std::string name = drive.empty() ? std::string("its drive") : WideToUtf8(drive);
  for (std::size_t at = text.find("%D"); at != std::string::npos; at = text.find("%D", at + name.size()))
    text.replace(at, 2, name);
  return text;
}

} // namespace

std::string NotOpenedReason(const PathFacts &facts) {
  if (!facts.Known)
    return {};
  const bool cloud = (facts.Attributes & kAttributeReparsePoint) &&
                     (facts.ReparseTag & kReparseTagCloudMask) == kReparseTagCloud;
  const std::uint32_t recall = kAttributeRecallOnOpen | kAttributeRecallOnDataAccess | kAttributeUnpinned;
  if (cloud || (facts.Attributes & recall))
    return "is a cloud file: it is not downloaded to be erased; delete it in the cloud, and its earlier "
           "versions in the cloud's version history";
  if (facts.Attributes & kAttributeOffline)
    return "is offline (its data is in remote storage): it is not recalled to be erased; that storage "
           "keeps its copy";
  return {};
}

std::vector<Caveat> FileCaveats(std::uint32_t attributes, const VolumeFacts &volume) {
  std::vector<Caveat> caveats;
  if (attributes & kAttributeCompressed)
    caveats.push_back(Caveat::Compressed);
  if (attributes & kAttributeEncrypted)
    caveats.push_back(Caveat::Encrypted);
  if (volume.Location == VolumeLocation::Network) {
    // The name a share gives is the server's choice, not what it does.
    caveats.push_back(Caveat::Network);
  } else if (volume.Known && (!RewritesInPlace(volume.FileSystem) ||
                              (volume.Flags & (kVolumeIntegrityStreams | kVolumeBlockRefcounting)))) {
    caveats.push_back(Caveat::NewPlaces);
  }
  return caveats;
}

bool IsDriveCaveat(Caveat caveat) { return caveat == Caveat::SolidState || caveat == Caveat::Flash; }

MediumKind KindOfMedium(const DriveMedium &medium) {
  if (medium.Bus == StorageBus::Sd || medium.Bus == StorageBus::Mmc)
    return MediumKind::Flash;
  if (medium.SeekPenalty == Answer::No ||
      (medium.SeekPenalty == Answer::Unknown && medium.Trim == Answer::Yes))
    return medium.Bus == StorageBus::Usb ? MediumKind::Flash : MediumKind::SolidState;
  if (medium.SeekPenalty == Answer::Yes)
    return MediumKind::HardDisk;
  return medium.Bus == StorageBus::Usb ? MediumKind::Flash : MediumKind::Unknown;
}

bool MediumCaveat(MediumKind kind, Caveat &caveat) {
  if (kind == MediumKind::SolidState)
    caveat = Caveat::SolidState;
  else if (kind == MediumKind::Flash)
    caveat = Caveat::Flash;
  else
    return false;
  return true;
}

std::wstring DriveOfPath(std::wstring_view path) {
  if (path.starts_with(L"\\\\?\\UNC\\"))
    path.remove_prefix(8);
  else if (path.starts_with(L"\\\\?\\"))
    path.remove_prefix(4);
  else if (path.starts_with(L"\\\\"))
    path.remove_prefix(2);
  else if (path.size() >= 2 && path[1] == L':' &&
           ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')))
    return {static_cast<wchar_t>(path[0] & ~0x20), L':'};
  else
    return {};
  if (path.size() >= 2 && path[1] == L':')
    return {static_cast<wchar_t>(path[0] & ~0x20), L':'};
  // A share: server and share name.
  const std::size_t server = path.find(L'\\');
  if (server == 0 || server == std::wstring_view::npos)
    return {};
  const std::size_t share = path.find(L'\\', server + 1);
  if (share == server + 1)
    return {};
  return L"\\\\" + std::wstring(path.substr(0, share));
}

std::wstring DriveNote(const std::wstring &drive, MediumKind kind) {
  const wchar_t *what = nullptr;
  if (kind == MediumKind::SolidState)
    what = L" is a solid-state drive";
  else if (kind == MediumKind::Flash)
    what = L" is flash memory (a USB stick or a memory card)";
  else
    return {};
  return drive + what +
         L": an overwrite cannot reach the old copies its controller keeps; the drive's own secure erase, "
         L"or encryption from the start, does.";
}

std::wstring OnePassSuggestion(MediumKind kind) {
  if (kind != MediumKind::SolidState && kind != MediumKind::Flash)
    return {};
  return L"One pass reaches as far there as three, with less wear.";
}

CaveatWords WordsFor(const std::vector<Caveat> &caveats, const std::wstring &drive) {
  CaveatWords words;
  words.Row = "OK";
  std::string rows;
  for (const Caveat caveat : caveats) {
    const CaveatText text = TextOf(caveat);
    rows += (rows.empty() ? "" : ", ") + std::string(text.row);
    words.Detail += (words.Detail.empty() ? "" : "; ") + WithDrive(text.detail, drive);
    words.OwnDetail = words.OwnDetail || !IsDriveCaveat(caveat);
  }
  if (!rows.empty())
    words.Row += ", but " + rows;
  return words;
}

} // namespace vanix
