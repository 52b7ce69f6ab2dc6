#include "fonts/library/open.h"

#include <string.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

#include "fonts/library/rewrite.h"
#include "platform/dos/dos.h"
#include "platform/machine/process.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace oxfonts {

namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kDefaultExtension = ".OXF";
constexpr uint8_t kLowerBandStart = 0x60;  // 60h-7Fh lose 20h: a-z to A-Z, { } to [ ]
constexpr uint8_t kLowerBandEnd = 0x7F;
constexpr uint8_t kCaseDistance = 0x20;

// The scan reads the largest block one DOS read takes into the program's transfer area and
// searches it there.
constexpr size_t kScanBlock = pc::Process::kTransferBytes;
// A found header's data size must cover its largest offset plus the longest symbol there and
// the spare byte.
constexpr int kRepairSlack = kMaxSymbolLength + 2;

std::optional<uint32_t> LibrarySize(Library& lib) {
  return lib.dos.seek(lib.file, 0, pc::dos_seek::kFromEnd);
}

void Write(Library& lib, std::string_view text) {
  PutText(lib.kit, text);
}

// The repair's copy of the file as it was: NAME.BAK beside it (NAME.BA$ for a library that is
// itself called .BAK).
std::string BackupName(const std::string& name) {
  const size_t folder_end = name.find_last_of("\\:");
  const size_t dot = name.find('.', folder_end == std::string::npos ? 0 : folder_end + 1);
  const std::string base = name.substr(0, dot);
  const std::string backup = base + ".BAK";
  return backup == name ? base + ".BA$" : backup;
}

// A repair writes the library anew from the headers the scan found, so whatever else the file
// held (it may not be a library at all) would be gone: it is copied whole first. An older
// backup is replaced; the copy is created afresh, never written through a name planted there.
bool BackUpLibrary(Library& lib, const std::string& backup, uint32_t size) {
  lib.dos.remove(backup);
  const pc::DosResult created = lib.dos.createNew(backup);
  if (!created.ok) return false;
  bool ok = lib.dos.seek(lib.file, 0, pc::dos_seek::kFromStart).has_value();
  std::vector<uint8_t> piece(kScanBlock);
  uint32_t copied = 0;
  while (ok && copied < size) {
    uint32_t got = 0;
    ok = lib.dos.read(lib.file, piece, got).ok && got > 0;
    uint32_t put = 0;
    ok = ok && lib.dos.write(created.value, std::span(piece.data(), got), put).ok && put == got;
    copied += got;
  }
  ok = ok && copied == size && lib.dos.commit(created.value).ok;
  ok = lib.dos.close(created.value).ok && ok;
  if (!ok) lib.dos.remove(backup);
  return ok;
}

// Appends the font whose header `h` stands at `position` to the directory.
void AddDirectoryEntry(Library& lib, const FontHeader& h, uint32_t position) {
  DirectoryEntry& e = lib.entry(++lib.font_count);
  e.name = h.fontName();
  e.header_position = static_cast<int32_t>(position);
  e.data_size = h.dataSize();
}

// Accepts the header at `q` into the directory when it looks like a font header; `bytes` holds
// the 213 bytes found there (fewer at the end of the file).
void ExamineCandidate(Library& lib, uint32_t q, std::span<const uint8_t> bytes) {
  if (bytes.size() < kHeaderSize) return;
  std::memcpy(&lib.header, bytes.data(), kHeaderSize);
  FontHeader& h = lib.header;
  if (!h.hasKey() || h.type > kLastFontType || h.spacing > kMaxSpacing) return;
  if (h.name.length < 1 || h.name.length > kMaxNameLength) return;
  int largest = kNoSymbol;
  for (int ch = kFirstSymbol; ch <= kLastSymbol; ++ch) {
    // A signed 16-bit offset that is not negative lies below the largest data size.
    static_assert(INT16_MAX < kMaxDataSize);
    int16_t o = h.offset(ch);
    if (o != kNoSymbol && o < 0) return;
    largest = std::max<int>(largest, o);
  }
  if (largest > h.dataSize()) {
    h.setDataSize(static_cast<uint16_t>(std::min(largest + kRepairSlack, int{kMaxDataSize})));
  }
  AddDirectoryEntry(lib, h, q);
}

// Reads up to `count` bytes at `position`; an empty result at the end of the file.
std::vector<uint8_t> ReadAt(Library& lib, uint32_t position, size_t count) {
  std::vector<uint8_t> bytes(count);
  SeekLibrary(lib, static_cast<int32_t>(position));
  bytes.resize(ReadBlockCount(lib, lib.file, std::span(bytes)));
  return bytes;
}

// A candidate found by the filters below: the key when all four bytes match.
bool KeyAt(const uint8_t* p, const uint8_t* end) {
  return end - p >= static_cast<ptrdiff_t>(kHeaderKeySize) &&
         std::memcmp(p, kHeaderKey.data(), kHeaderKeySize) == 0;
}

// The first key among the candidates at `base` plus each set bit of `mask` (unused where the
// processor has no vector filter, as in WebAssembly).
[[maybe_unused]] const uint8_t* KeyAmong(uint64_t mask, const uint8_t* base, const uint8_t* end) {
  for (; mask != 0; mask &= mask - 1) {
    const uint8_t* p = base + std::countr_zero(mask);
    if (KeyAt(p, end)) return p;
  }
  return nullptr;
}

// The filters test many positions at a time for the key's first two bytes (which random data
// holds once in 64 KiB) and compare only those in full. Each stops short of the last positions,
// leaving `from` where it stopped looking.
#if defined(__GNUC__) && defined(__x86_64__)
#define OX_SCAN_WIDE 1
constexpr ptrdiff_t kWideStep = 128;

// AVX-512 compares into bit masks directly: two loads, two compares and a test per 64 bytes.
__attribute__((target("avx512f,avx512bw"))) const uint8_t* FindKeyAvx512(const uint8_t*& from,
                                                                         const uint8_t* end) {
  const __m512i first = _mm512_set1_epi8(static_cast<char>(kHeaderKey[0]));
  const __m512i second = _mm512_set1_epi8(static_cast<char>(kHeaderKey[1]));
#define OX_PAIRS_512(at)                                                             \
  _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(at), first), \
                              _mm512_loadu_si512((at) + 1), second)
  for (; end - from > kWideStep; from += kWideStep) {
    const uint64_t low = OX_PAIRS_512(from), high = OX_PAIRS_512(from + 64);
    if ((low | high) == 0) continue;
    if (const uint8_t* p = KeyAmong(low, from, end)) return p;
    if (const uint8_t* p = KeyAmong(high, from + 64, end)) return p;
  }
#undef OX_PAIRS_512
  return nullptr;
}

// AVX2: four vectors of pairs, one test for the common case of none at all.
__attribute__((target("avx2"))) const uint8_t* FindKeyAvx2(const uint8_t*& from,
                                                           const uint8_t* end) {
  const __m256i first = _mm256_set1_epi8(static_cast<char>(kHeaderKey[0]));
  const __m256i second = _mm256_set1_epi8(static_cast<char>(kHeaderKey[1]));
#define OX_PAIRS_256(at)                                                                  \
  _mm256_and_si256(                                                                       \
      _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), first), \
      _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>((at) + 1)), second))
  auto bits = [](__m256i low, __m256i high) __attribute__((target("avx2"))) {
    return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(low))} |
           uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(high))} << 32;
  };
  for (; end - from > kWideStep; from += kWideStep) {
    const __m256i a = OX_PAIRS_256(from), b = OX_PAIRS_256(from + 32), c = OX_PAIRS_256(from + 64),
                  d = OX_PAIRS_256(from + 96);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
    if (_mm256_testz_si256(any, any)) continue;
    if (const uint8_t* p = KeyAmong(bits(a, b), from, end)) return p;
    if (const uint8_t* p = KeyAmong(bits(c, d), from + 64, end)) return p;
  }
#undef OX_PAIRS_256
  return nullptr;
}
#endif

// The first header key in [from, end): the widest filter the processor has, then SSE2, then
// the library's own search for the rest (and on machines without SSE2).
const uint8_t* FindKey(const uint8_t* from, const uint8_t* end) {
#if defined(OX_SCAN_WIDE)
  static const bool avx512 = __builtin_cpu_supports("avx512bw");
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx512) {
    if (const uint8_t* p = FindKeyAvx512(from, end)) return p;
  } else if (avx2) {
    if (const uint8_t* p = FindKeyAvx2(from, end)) return p;
  }
#endif
#if defined(__SSE2__)
  constexpr size_t kLanes = 16;
  const __m128i first = _mm_set1_epi8(static_cast<char>(kHeaderKey[0]));
  const __m128i second = _mm_set1_epi8(static_cast<char>(kHeaderKey[1]));
  auto pairs = [&](const uint8_t* at) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
  };
  // Four lanes of sixteen: one test for the common case of no pair at all.
  for (; static_cast<size_t>(end - from) > 4 * kLanes; from += 4 * kLanes) {
    const uint32_t m0 = pairs(from), m1 = pairs(from + kLanes), m2 = pairs(from + 2 * kLanes),
                   m3 = pairs(from + 3 * kLanes);
    const uint64_t mask = m0 | (m1 << 16) | (uint64_t{m2} << 32) | (uint64_t{m3} << 48);
    if (const uint8_t* p = KeyAmong(mask, from, end)) return p;
  }
#endif
  return static_cast<const uint8_t*>(memmem(from, end - from, kHeaderKey.data(), kHeaderKeySize));
}

// The first of the `carried` positions at the start of `seam` where a key begins; `seam` holds
// `length` bytes. Null when none does.
const uint8_t* FindKeyInSeam(const uint8_t* seam, size_t carried, size_t length) {
  for (size_t i = 0; i < carried && i + kHeaderKeySize <= length; ++i) {
    if (std::memcmp(seam + i, kHeaderKey.data(), kHeaderKeySize) == 0) return seam + i;
  }
  return nullptr;
}

// Finds every header key in file order, skipping keys that begin inside an examined candidate,
// until the end of the file or a full directory. The blocks are read one after the other
// without seeking back: the last bytes of a block, too few to hold a key, are carried over and
// joined with the start of the next, so that a key straddling two blocks is found.
void SearchKeys(Library& lib, uint32_t size) {
  constexpr size_t kCarried = kHeaderKeySize - 1;
  uint32_t next = 0;  // the first position at which a key may begin
  std::array<uint8_t, 2 * kCarried> seam{};
  size_t carried = 0;                    // the bytes at next, at the start of `seam`
  std::optional<uint32_t> position = 0;  // the file position: the caller left it at the start
  while (next < size) {
    if (position != next + carried) {
      SeekLibrary(lib, static_cast<int32_t>(next));
      position = next;
      carried = 0;
    }
    const uint32_t block_position = *position;
    const size_t wanted = std::min<size_t>(kScanBlock, size - block_position);
    const std::span<const uint8_t> block =
        ReadIntoTransferArea(lib, lib.file, static_cast<uint16_t>(wanted));
    *position += static_cast<uint32_t>(block.size());
    const uint8_t* begin = block.data();
    const uint8_t* end = begin + block.size();

    if (carried > 0) {
      const size_t joined = std::min(block.size(), kCarried);
      std::copy_n(begin, joined, seam.begin() + static_cast<ptrdiff_t>(carried));
      if (const uint8_t* key = FindKeyInSeam(seam.data(), carried, carried + joined)) {
        const uint32_t q = next + static_cast<uint32_t>(key - seam.data());
        ExamineCandidate(lib, q, ReadAt(lib, q, kHeaderSize));
        if (lib.font_count >= kMaxFonts) return;
        next = q + kHeaderSize;
        position.reset();  // the candidate's read moved it
        continue;
      }
    }

    const uint8_t* from = begin;
    bool moved_on = false;
    while (const uint8_t* p = FindKey(from, end)) {
      const uint32_t q = block_position + static_cast<uint32_t>(p - begin);
      if (end - p >= static_cast<ptrdiff_t>(kHeaderSize)) {
        ExamineCandidate(lib, q, std::span(p, kHeaderSize));
      } else {
        ExamineCandidate(lib, q, ReadAt(lib, q, kHeaderSize));
        position.reset();
      }
      if (lib.font_count >= kMaxFonts) return;
      if (end - p <= static_cast<ptrdiff_t>(kHeaderSize)) {
        // The search goes on past the candidate's end, at or beyond this block's.
        next = q + kHeaderSize;
        carried = 0;
        moved_on = true;
        break;
      }
      from = p + kHeaderSize;
    }
    if (moved_on) continue;
    if (block.size() < wanted || *position >= size) return;  // the end of the file
    const uint8_t* tail = std::max(from, end - kCarried);
    carried = static_cast<size_t>(end - tail);
    std::copy(tail, end, seam.begin());
    next = block_position + static_cast<uint32_t>(tail - begin);
  }
}

}  // namespace

std::string NormalizeFileName(std::string_view name) {
  std::string result(name);
  for (char& c : result) {
    auto b = static_cast<uint8_t>(c);
    if (b >= kLowerBandStart && b <= kLowerBandEnd) c = static_cast<char>(b - kCaseDistance);
  }
  if (result.empty()) return result;
  size_t last = result.find_last_of("\\:");
  std::string_view component = last == std::string::npos
                                   ? std::string_view(result)
                                   : std::string_view(result).substr(last + 1);
  if (component.find('.') == std::string_view::npos) result += kDefaultExtension;
  return result;
}

void OpenLibrary(Library& lib) {
  ConsoleStartup(lib.kit);
  auto arguments = lib.process.arguments();
  std::string name = arguments.empty() ? std::string() : NormalizeFileName(arguments[0]);
  if (name.size() > kMaxLibraryName) {
    // Cut short, the name would be another file's: one that a repair could wipe out, or a new
    // library where the user never asked for one.
    Write(lib, "Unable to open file " + name);
    FailProgram(lib, "cannot open " + name);
  }
  lib.name = name.empty() ? std::string(kDefaultLibraryName) : name;

  pc::DosResult opened = lib.dos.open(lib.name, pc::dos_open::kReadWrite);
  if (opened.ok) {
    lib.file = opened.value;
    lib.file_open = true;
    std::array<uint8_t, kSignatureSize> signature{};
    if (!ReadBlock(lib, lib.file, signature) || signature != kSignature) ScanHeaderKeys(lib);
  } else if (opened.error == pc::dos_error::kFileNotFound) {
    Write(lib, "File " + lib.name + " not found.  Create it? (Y/N) ");
    if (ReadYesNo(lib.kit) == 'N') {
      Write(lib, "\r\nHalted.\r\n");
      FailProgram(lib, lib.name + " not found and not created");
    }
    pc::DosResult created = lib.dos.create(lib.name);
    if (!created.ok) FatalFileError(lib, "File access");
    lib.file = created.value;
    lib.file_open = true;
    if (!WriteBlock(lib, lib.file, kSignature)) FatalFileError(lib, "File header write");
  } else {
    Write(lib, "Unable to open file " + lib.name);
    FailProgram(lib, "cannot open " + lib.name);
  }

  lib.font_count = 0;
  ReadDirectory(lib);
  lib.header = FontHeader{};
  lib.current_font = kNoFont;
  lib.changed = false;
  lib.last_symbol = 0;
  lib.quit_request = false;
}

void ReadDirectory(Library& lib) {
  std::optional<uint32_t> size = LibrarySize(lib);
  if (!size) FatalFileError(lib, "Seek");
  uint32_t p = kFirstFontPosition;
  while (p < *size && lib.font_count < kMaxFonts) {
    SeekLibrary(lib, static_cast<int32_t>(p));
    FontHeader h{};
    if (!ReadBlock(lib, lib.file, std::span(reinterpret_cast<uint8_t*>(&h), kHeaderSize))) {
      FatalFileError(lib, "Header read");
    }
    if (!h.hasKey()) ScanHeaderKeys(lib);
    AddDirectoryEntry(lib, h, p);
    p += kHeaderSize + h.dataSize();
  }
}

void ScanHeaderKeys(Library& lib) {
  AlarmBeep(lib.kit);
  lib.kit.console.clearScreen();
  Write(lib, "Font header bad while accessing " + lib.name + std::string(kLineBreak) +
                 "Scanning font file for header keys...");
  lib.font_count = 0;
  std::optional<uint32_t> size = LibrarySize(lib);
  if (!size || !lib.dos.seek(lib.file, 0, pc::dos_seek::kFromStart)) {
    Write(lib, "\r\nUnable to access file.  Aborted.");
    FailProgram(lib, "cannot read " + lib.name);
  }
  SearchKeys(lib, *size);
  Write(lib, "\r\n\r\nIdentified " + IntToText(lib.font_count) +
                 " valid font headers.  Attempt to repair file? (Y/N) ");
  uint8_t answer = ReadYesNo(lib.kit);
  Write(lib, "\r\n\r\n\r\n");
  if (answer == 'N') {
    Write(lib, "Program aborting due to corrupt data file.\r\n");
    FailProgram(lib, lib.name + " is damaged and was not repaired");
  }
  const std::string backup = BackupName(lib.name);
  if (!BackUpLibrary(lib, backup, *size)) {
    Write(lib, "Unable to save a copy as " + backup + ".  Aborted.\r\n");
    FailProgram(lib, "cannot save a copy of " + lib.name + " as " + backup);
  }
  Write(lib, "The file as it was is saved as " + backup + ".\r\n");
  lib.current_font = kNoFont;
  lib.changed = true;
  RewriteLibrary(lib);
  Write(lib, "Rerun program for repairs to take effect.\r\n");
  EndProgram(lib);
}

}  // namespace oxfonts
