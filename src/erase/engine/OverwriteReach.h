#pragma once

// Where the old data of a file may be besides the clusters an overwrite in
// place reaches, decided from what the file system and the device say, without
// a Windows call: the engine and the runs ask the platform (OverwriteReachProbe),
// this unit decides, and every front end takes its words from here, so the
// window's row, the log, vanixc's output and its JSON say the same.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vanix {

// The attribute bits the decision reads, as the system defines them.
inline constexpr std::uint32_t kAttributeSparse = 0x200;
inline constexpr std::uint32_t kAttributeReparsePoint = 0x400;
inline constexpr std::uint32_t kAttributeCompressed = 0x800;
inline constexpr std::uint32_t kAttributeOffline = 0x1000;
inline constexpr std::uint32_t kAttributeEncrypted = 0x4000;
inline constexpr std::uint32_t kAttributeRecallOnOpen = 0x40000;
inline constexpr std::uint32_t kAttributeUnpinned = 0x100000;
inline constexpr std::uint32_t kAttributeRecallOnDataAccess = 0x400000;
// The reparse tags of cloud files (placeholders and synced files) differ only
// in the bits this mask clears.
inline constexpr std::uint32_t kReparseTagCloudMask = 0xFFFF0FFF;
inline constexpr std::uint32_t kReparseTagCloud = 0x9000001A;
// Volume flags: data written to new places and old blocks shared or kept.
inline constexpr std::uint32_t kVolumeIntegrityStreams = 0x04000000;
inline constexpr std::uint32_t kVolumeBlockRefcounting = 0x08000000;

// What a file's directory entry says, read before it is opened: an open
// would recall a cloud placeholder or an offline file.
struct PathFacts {
  bool Known = false;
  std::uint32_t Attributes = 0;
  std::uint32_t ReparseTag = 0; // when it is a reparse point
};

// Why a file is not opened at all, in the log's words; empty when it may be.
std::string NotOpenedReason(const PathFacts &facts);

enum class VolumeLocation : std::uint8_t { Unknown, Local, Network };
// What the volume of an open file says.
struct VolumeFacts {
  bool Known = false;      // the file system answered
  std::wstring FileSystem; // "NTFS", "FAT32", "ReFS"
  std::uint32_t Flags = 0; // its flags
  VolumeLocation Location = VolumeLocation::Unknown;
};

// What an overwrite in place cannot reach for this file, most telling first.
enum class Caveat : std::uint8_t {
  Compressed, // rewritten into new clusters; the old ones freed unread
  Encrypted,  // a plain copy made when it was encrypted may lie in the free space
  Network,    // the server decides where the data goes
  NewPlaces,  // the file system writes changed data to new places
  SolidState, // the drive's controller keeps old cells
  Flash,      // the same, on a USB stick or memory card
};
// The caveats of a file, from its attributes once open and its volume's facts.
std::vector<Caveat> FileCaveats(std::uint32_t attributes, const VolumeFacts &volume);
// True when a caveat is the drive's (said once for the run), not the file's.
bool IsDriveCaveat(Caveat caveat);

// What a drive answers about its medium; a query that fails or is not
// supported stays Unknown.
enum class Answer : std::uint8_t { Unknown, No, Yes };
enum class StorageBus : std::uint8_t { Unknown, Usb, Sd, Mmc, Other };
struct DriveMedium {
  Answer SeekPenalty = Answer::Unknown;
  Answer Trim = Answer::Unknown;
  StorageBus Bus = StorageBus::Unknown;
};
enum class MediumKind : std::uint8_t { Unknown, HardDisk, SolidState, Flash };
// A memory card is flash; no seek penalty, or TRIM, is solid-state (on USB: a
// stick); a seek penalty is a hard disk. What the drive does not say is Unknown,
// never a hard disk, except that an unknown USB drive is taken as flash: the
// weaker claim is the safe one.
MediumKind KindOfMedium(const DriveMedium &medium);
// The caveat a file on such a drive carries, if any.
bool MediumCaveat(MediumKind kind, Caveat &caveat);

// "D:" of "D:\a\b.txt", "\\server\share" of a network path (also in the
// "\\?\" forms); empty when the path names no drive.
std::wstring DriveOfPath(std::wstring_view path);

// The one sentence said before a run and a wipe on such a drive, and in the
// log once: what an overwrite cannot reach there and what does. Empty for a
// hard disk or an unknown drive.
std::wstring DriveNote(const std::wstring &drive, MediumKind kind);
// Before a free-space wipe of such a drive: one pass reaches as far as three.
std::wstring OnePassSuggestion(MediumKind kind);

// The words of an erased file with caveats.
struct CaveatWords {
  // The row's text: "OK, but compressed"; "OK" without caveats.
  std::string Row;
  // What it means and what to do, in full: "NTFS-compressed: ...; ...".
  std::string Detail;
  // Something only this file has (not only its drive's note): the log and
  // vanixc say the detail for the file.
  bool OwnDetail = false;
};
CaveatWords WordsFor(const std::vector<Caveat> &caveats, const std::wstring &drive);

} // namespace vanix
