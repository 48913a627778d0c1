// Disks: TR-DOS images (TRD, SCL) and +3 disks in DSK images. The first
// screen file by the disk's own catalogue or directory is the picture.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bytes.h"
#include "containers.h"
#include "screen.h"

namespace containers {
namespace {

using TData = std::span<const std::uint8_t>;

// A TR-DOS file's entry: name (8), type letter, start, length, sectors,
// then, in a TRD catalogue, its first sector and track.
constexpr std::size_t kTrdEntryBytes = 16, kSclEntryBytes = 14, kTrdSectorBytes = 256;

bool IsTrDosScreen(TBytes Entry) {
  return Entry.Byte(8) == unsigned{'C'} && Entry.Word(9) == screen::kScreenAddress &&
         Entry.Word(11) == screen::kScreenBytes;
}

// TRD: a raw image of the disk, 16 sectors of 256 bytes a track, tracks of
// both sides in turn. The catalogue's 128 entries fill track 0's first 8
// sectors; an entry starting with 0 ends it. Sector 8 holds the disk's
// information, with TR-DOS's identifier 0x10 at byte 0xE7.
constexpr std::size_t kTrdSectorsPerTrack = 16, kTrdEntries = 128;
constexpr std::size_t kTrdInfoAt = 8 * kTrdSectorBytes + 0xE7;

std::string Ordinal(std::size_t Index) { return "file " + std::to_string(Index + 1); }

// A +3DOS disk's geometry: from the disk specification in its first sector,
// or the +3's own format where there is none.
struct TGeometry {
  unsigned Tracks = 40, Sides = 1, Sidedness = 0, SectorsPerTrack = 9, SectorBytes = 512,
           ReservedTracks = 1, BlockBytes = 1024, DirectoryBlocks = 2, FirstSector = 1;
};

// A DSK image: a disk information block, then each track's information
// block (sector IDs and sizes) followed by its sectors' data. Standard
// images give one size for every track; extended ones a size each (0: the
// track is not there) and each sector's stored length.
class TDskImage {
 public:
  static std::optional<TDskImage> Read(TBytes File, std::string& Why);
  // The sector with this ID on this cylinder and head, if the image has it.
  std::optional<TData> Sector(unsigned Cylinder, unsigned Head, unsigned Id) const {
    const auto found = sectors_.find({Cylinder, Head, Id});
    if (found == sectors_.end()) return std::nullopt;
    return found->second;
  }
  // The lowest sector ID on cylinder 0, head 0 (1 on +3 disks).
  std::optional<unsigned> FirstId() const {
    for (const auto& [key, data] : sectors_)
      if (std::get<0>(key) == 0 && std::get<1>(key) == 0) return std::get<2>(key);
    return std::nullopt;
  }

 private:
  bool ReadTrack(TBytes Track, unsigned Cylinder, unsigned Head, bool Extended,
                 std::string& Why);
  std::map<std::tuple<unsigned, unsigned, unsigned>, TData> sectors_;
  unsigned tracks_ = 0, sides_ = 0;
};

constexpr std::size_t kDskInfoBytes = 256, kTrackInfoBytes = 256;

// A track's sectors, keyed by where the track lies in the image (its own
// numbers may be anything) and by each sector's ID.
bool TDskImage::ReadTrack(TBytes Track, unsigned Cylinder, unsigned Head, bool Extended,
                          std::string& Why) {
  if (!Track.Has(0, kTrackInfoBytes) || !Track.HasText(0, "Track-Info")) {
    Why = "a track has no track information";
    return false;
  }
  const unsigned count = *Track.Byte(0x15);
  const std::size_t standardSize = std::size_t{128} << std::min(*Track.Byte(0x14), 6u);
  std::size_t at = kTrackInfoBytes;
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t info = 0x18 + 8 * i;
    if (info + 8 > kTrackInfoBytes) {
      Why = "a track lists more sectors than it has room for";
      return false;
    }
    const unsigned id = *Track.Byte(info + 2);
    const std::size_t bytes = Extended ? *Track.Word(info + 6) : standardSize;
    const auto data = Track.Slice(at, bytes);
    if (!data) {
      Why = "a sector runs past its track";
      return false;
    }
    sectors_.emplace(std::make_tuple(Cylinder, Head, id), *data);
    at += bytes;
  }
  return true;
}

std::optional<TDskImage> TDskImage::Read(TBytes File, std::string& Why) {
  const bool extended = File.HasText(0, "EXTENDED CPC DSK File\r\nDisk-Info\r\n");
  if (!extended && !File.HasText(0, "MV - CPC")) {
    Why = "no DSK signature";
    return std::nullopt;
  }
  if (!File.Has(0, kDskInfoBytes)) {
    Why = "shorter than its disk information";
    return std::nullopt;
  }
  TDskImage image;
  image.tracks_ = *File.Byte(0x30);
  image.sides_ = *File.Byte(0x31);
  const std::size_t standardTrack = *File.Word(0x32);
  std::size_t at = kDskInfoBytes;
  for (unsigned i = 0; i < image.tracks_ * image.sides_; ++i) {
    const std::size_t size =
        extended
            ? (i < kDskInfoBytes - 0x34 ? std::size_t{*File.Byte(0x34 + i)} * 256 : 0)
            : standardTrack;
    if (size == 0) continue;
    const auto track = File.Slice(at, size);
    if (!track) {
      Why = "track " + std::to_string(i) + " runs past the end";
      return std::nullopt;
    }
    if (!image.ReadTrack(TBytes(*track), i / image.sides_, i % image.sides_, extended,
                         Why))
      return std::nullopt;
    at += size;
  }
  return image;
}

// The disk specification, 10 bytes at the start of the first sector: type
// (0: +3, 3: +3 double-sided), sidedness, tracks a side, sectors a track,
// sector size, reserved tracks, block size (sizes as log2 - 7), directory
// blocks. A disk without one (its first byte none of those types) has the
// +3's own format. CPC disks, known by their sectors' IDs, have theirs.
std::optional<TGeometry> GeometryOf(const TDskImage& Image) {
  TGeometry geometry;
  const auto first = Image.FirstId();
  if (!first) return std::nullopt;
  geometry.FirstSector = *first;
  if (*first == 0x41) geometry.ReservedTracks = 2;  // CPC system format
  if (*first == 0xC1) geometry.ReservedTracks = 0;  // CPC data format
  if (*first != 1) return geometry;
  const auto boot = Image.Sector(0, 0, 1);
  if (!boot || boot->size() < 10 || (boot->front() != 0 && boot->front() != 3))
    return geometry;
  const TData spec = *boot;
  if (spec[4] > 3 || spec[6] < 3 || spec[6] > 7 || spec[7] == 0 || spec[3] == 0)
    return std::nullopt;
  geometry.Sidedness = spec[1] & 3;
  geometry.Sides = geometry.Sidedness == 0 ? 1 : 2;
  geometry.Tracks = spec[2];
  geometry.SectorsPerTrack = spec[3];
  geometry.SectorBytes = 128u << spec[4];
  geometry.ReservedTracks = spec[5];
  geometry.BlockBytes = 128u << spec[6];
  geometry.DirectoryBlocks = spec[7];
  return geometry;
}

// A +3DOS file system on a DSK image: CP/M's, with blocks counted from
// the first track after the reserved ones.
class TPlus3Disk {
 public:
  TPlus3Disk(const TDskImage& Image, TGeometry Geometry)
      : image_(Image), geometry_(Geometry) {}

  // The bytes of Count blocks from the list, in order; nothing when a
  // sector they need is not on the image.
  std::optional<std::vector<std::uint8_t>> ReadBlocks(const std::vector<unsigned>& Blocks,
                                                      std::size_t Bytes) const {
    std::vector<std::uint8_t> out;
    for (const unsigned block : Blocks) {
      const std::size_t sectors = geometry_.BlockBytes / geometry_.SectorBytes;
      for (std::size_t s = 0; s < sectors && out.size() < Bytes; ++s) {
        const auto sector = LogicalSector(std::size_t{block} * sectors + s);
        if (!sector || sector->size() < geometry_.SectorBytes) return std::nullopt;
        out.insert(out.end(), sector->begin(), sector->begin() + geometry_.SectorBytes);
      }
    }
    if (out.size() < Bytes) return std::nullopt;
    out.resize(Bytes);
    return out;
  }

  std::size_t DirectoryBytes() const {
    return std::size_t{geometry_.DirectoryBlocks} * geometry_.BlockBytes;
  }
  // Whether block numbers take two bytes: when the disk has more than 255.
  bool WideBlocks() const {
    const std::size_t tracks = std::size_t{geometry_.Tracks} * geometry_.Sides;
    if (tracks < geometry_.ReservedTracks) return false;
    const std::size_t bytes = (tracks - geometry_.ReservedTracks) *
                              geometry_.SectorsPerTrack * geometry_.SectorBytes;
    return bytes / geometry_.BlockBytes > 256;
  }

 private:
  // Sector Index of the data area (after the reserved tracks), found on
  // the image by its cylinder, head and ID.
  std::optional<TData> LogicalSector(std::size_t Index) const {
    const std::size_t track =
        geometry_.ReservedTracks + Index / geometry_.SectorsPerTrack;
    const auto id =
        static_cast<unsigned>(geometry_.FirstSector + Index % geometry_.SectorsPerTrack);
    unsigned cylinder = static_cast<unsigned>(track), head = 0;
    if (geometry_.Sidedness == 1) {  // alternate sides
      cylinder = static_cast<unsigned>(track / 2);
      head = static_cast<unsigned>(track % 2);
    } else if (geometry_.Sidedness == 2 &&
               track >= geometry_.Tracks) {  // successive sides
      cylinder = static_cast<unsigned>(track - geometry_.Tracks);
      head = 1;
    }
    return image_.Sector(cylinder, head, id);
  }

  const TDskImage& image_;
  TGeometry geometry_;
};

// A file in a CP/M directory: its entries (extents) hold its blocks, in the
// order of their extent numbers.
struct TDirectoryFile {
  std::size_t FirstEntry;
  std::map<unsigned, std::vector<unsigned>> Extents;
};

constexpr std::size_t kDirectoryEntryBytes = 32;

std::vector<TDirectoryFile> FilesOf(TData Directory, bool WideBlocks) {
  std::map<std::string, TDirectoryFile> byName;  // by user number and name
  for (std::size_t at = 0; at + kDirectoryEntryBytes <= Directory.size();
       at += kDirectoryEntryBytes) {
    const TData entry = Directory.subspan(at, kDirectoryEntryBytes);
    if (entry[0] > 15) continue;  // unused, a label or time stamps
    std::string name(entry.begin(), entry.begin() + 12);
    for (std::size_t i = 1; i < 12; ++i) name[i] &= 0x7F;  // attribute bits
    auto& file = byName.try_emplace(name, TDirectoryFile{at, {}}).first->second;
    auto& blocks = file.Extents[entry[12] + 32u * entry[14]];
    for (std::size_t i = 16; i < kDirectoryEntryBytes; i += WideBlocks ? 2 : 1) {
      const unsigned block =
          WideBlocks ? entry[i] | unsigned{entry[i + 1]} << 8 : entry[i];
      if (block != 0) blocks.push_back(block);
    }
  }
  std::vector<TDirectoryFile> files;
  for (auto& [name, file] : byName) files.push_back(std::move(file));
  std::sort(files.begin(), files.end(),
            [](const auto& A, const auto& B) { return A.FirstEntry < B.FirstEntry; });
  return files;
}

// A +3DOS header (128 bytes) for a CODE file of 6912 bytes loaded at 16384:
// the signature, a checksum of its first 127 bytes, type 3, the length and
// the load address.
bool IsPlus3ScreenHeader(TData Header) {
  const auto code = screen::Plus3CodeHeader(Header);
  return code && code->CodeBytes == screen::kScreenBytes &&
         code->LoadAddress == screen::kScreenAddress;
}

}  // namespace

namespace {

TScreenPlace TrdScreenPlace(TBytes Catalogue) {
  if (Catalogue.Byte(kTrdInfoAt) != 0x10u) return {{}, "no TR-DOS disk information"};
  // The disk information lies past the catalogue, so all of it is there.
  for (std::size_t i = 0; i < kTrdEntries; ++i) {
    const TBytes entry(*Catalogue.Slice(i * kTrdEntryBytes, kTrdEntryBytes));
    if (entry.Byte(0) == 0u) break;
    if (entry.Byte(0) == 1u || !IsTrDosScreen(entry)) continue;  // 1: deleted
    const std::size_t sector = *entry.Byte(15) * kTrdSectorsPerTrack + *entry.Byte(14);
    return {sector * kTrdSectorBytes, Ordinal(i) + " lies past the end of the image"};
  }
  return {{}, "no CODE file of 6912 bytes at 16384 in its catalogue"};
}

// SCL: the signature, a count of files and their entries, then the files'
// sectors one after another.
TScreenPlace SclScreenPlace(TBytes Catalogue) {
  if (!Catalogue.HasText(0, "SINCLAIR") || !Catalogue.Has(0, 9))
    return {{}, "no SCL signature"};
  const std::size_t count = *Catalogue.Byte(8);
  std::size_t data = 9 + count * kSclEntryBytes;
  if (!Catalogue.Has(0, data)) return {{}, "its catalogue runs past the end"};
  for (std::size_t i = 0; i < count; ++i) {
    const TBytes entry(*Catalogue.Slice(9 + i * kSclEntryBytes, kSclEntryBytes));
    if (IsTrDosScreen(entry))
      return {data, Ordinal(i) + " lies past the end of the image"};
    data += *entry.Byte(13) * kTrdSectorBytes;
  }
  return {{}, "no CODE file of 6912 bytes at 16384 in its catalogue"};
}

// The screen of a TR-DOS image, from its catalogue at its start.
TFound TrDosScreen(TFormat Format, TData File) {
  const auto place =
      TrDosScreenPlace(Format, File.first(std::min(File.size(), kTrDosCatalogueBytes)));
  const auto screenBytes = place.Offset
                               ? TBytes(File).Slice(*place.Offset, screen::kScreenBytes)
                               : std::nullopt;
  if (!screenBytes) return NotFound(place.Why);
  return Found(*screenBytes);
}

}  // namespace

TScreenPlace TrDosScreenPlace(TFormat Format, std::span<const std::uint8_t> Catalogue) {
  if (Format == TFormat::Trd) return TrdScreenPlace(TBytes(Catalogue));
  if (Format == TFormat::Scl) return SclScreenPlace(TBytes(Catalogue));
  return {{}, "not a TR-DOS image"};
}

TFound ScreenOfTrd(std::span<const std::uint8_t> File) {
  return TrDosScreen(TFormat::Trd, File);
}

TFound ScreenOfScl(std::span<const std::uint8_t> File) {
  return TrDosScreen(TFormat::Scl, File);
}

TFound ScreenOfDsk(std::span<const std::uint8_t> File) {
  std::string why;
  const auto image = TDskImage::Read(TBytes(File), why);
  if (!image) return NotFound(why);
  const auto geometry = GeometryOf(*image);
  if (!geometry) return NotFound("its disk specification is not one a +3 reads");
  const TPlus3Disk disk(*image, *geometry);
  std::vector<unsigned> directoryBlocks;
  for (unsigned b = 0; b < geometry->DirectoryBlocks; ++b) directoryBlocks.push_back(b);
  const auto directory = disk.ReadBlocks(directoryBlocks, disk.DirectoryBytes());
  if (!directory) return NotFound("its directory's sectors are not on the image");
  const std::size_t fileBytes = screen::kPlus3HeaderBytes + screen::kScreenBytes;
  for (const auto& file : FilesOf(*directory, disk.WideBlocks())) {
    std::vector<unsigned> blocks;
    for (const auto& [extent, extentBlocks] : file.Extents)
      blocks.insert(blocks.end(), extentBlocks.begin(), extentBlocks.end());
    const auto header = disk.ReadBlocks(blocks, screen::kPlus3HeaderBytes);
    if (!header || !IsPlus3ScreenHeader(*header)) continue;
    const auto whole = disk.ReadBlocks(blocks, fileBytes);
    if (!whole) return NotFound("a screen file's sectors are not on the image");
    return Found(std::span(*whole).subspan(screen::kPlus3HeaderBytes));
  }
  return NotFound("no +3DOS CODE file of 6912 bytes at 16384 in its directory");
}

}  // namespace containers
