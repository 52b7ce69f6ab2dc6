/*
 * Unpacks the first member of a zip archive held in memory. minizip gets I/O callbacks that read
 * from a string_view instead of a file. FirstZipMember opens the archive and refuses encrypted or
 * damaged entries. It then pulls the member out in 64 KiB chunks, stopping at the caller's limit,
 * and leaves the CRC check to the final close. Every failure sets `error` and returns nullopt.
 */
#include "tools/oxbanner/zip_member.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>

namespace oxbanner {

namespace {

// IsZip checks only this local-header signature at offset 0.
constexpr std::string_view kZipSignature = "PK\x03\x04";
constexpr size_t kChunk = 64u << 10;

// The archive is already in memory; minizip reads it through these instead of a file.
struct Memory {
  // pos never passes bytes.size(): Read clamps each copy and Seek refuses offsets past the end.
  std::string_view bytes;
  size_t pos = 0;
};

// The opaque pointer in zlib_filefunc_def is the Memory, so it becomes the stream every other
// callback receives; the file name is ignored.
voidpf Open(voidpf opaque, const char*, int) {
  return opaque;
}

uLong Read(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* m = static_cast<Memory*>(stream);
  const size_t n = std::min<size_t>(size, m->bytes.size() - m->pos);
  std::memcpy(buffer, m->bytes.data() + m->pos, n);
  m->pos += n;
  return static_cast<uLong>(n);
}

// The archive is only read; any write reports zero bytes.
uLong Write(voidpf, voidpf, const void*, uLong) {
  return 0;
}

long Tell(voidpf, voidpf stream) {
  return static_cast<long>(static_cast<Memory*>(stream)->pos);
}

long Seek(voidpf, voidpf stream, uLong offset, int origin) {
  auto* m = static_cast<Memory*>(stream);
  const size_t base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                      : origin == ZLIB_FILEFUNC_SEEK_CUR ? m->pos
                                                         : m->bytes.size();
  // The check is written as a subtraction so that base + offset cannot overflow. Example: 100
  // bytes, SEEK_CUR at pos 90, offset 20: 20 > 10, so -1.
  if (offset > m->bytes.size() - base) return -1;
  m->pos = base + offset;
  return 0;
}

int Close(voidpf, voidpf) {
  return 0;
}
int Error(voidpf, voidpf) {
  return 0;
}

}  // namespace

bool IsZip(std::string_view bytes) {
  return bytes.starts_with(kZipSignature);
}

std::optional<std::string> FirstZipMember(std::string_view archive, size_t limit,
                                          std::string& error) {
  Memory memory{archive, 0};
  zlib_filefunc_def io{Open, Read, Write, Tell, Seek, Close, Error, &memory};
  // The empty name goes only to Open, which ignores it.
  unzFile zip = unzOpen2("", &io);
  if (zip == nullptr) {
    error = "a damaged zip archive";
    return std::nullopt;
  }
  // Closes the archive on every return below, the early errors included.
  struct Closer {
    unzFile z;
    ~Closer() { unzClose(z); }
  } closer{zip};
  if (unzGoToFirstFile(zip) != UNZ_OK) {
    error = "the zip archive holds no file";
    return std::nullopt;
  }
  unz_file_info info{};
  if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    error = "a damaged zip archive";
    return std::nullopt;
  }
  // Bit 0 of the general-purpose flag marks an encrypted entry.
  if (info.flag & 1) {
    error = "the zip archive is encrypted";
    return std::nullopt;
  }
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    error = "the zip archive's first file cannot be unpacked";
    return std::nullopt;
  }
  std::string out;
  // The 64 KiB buffer lives on the stack.
  char buffer[kChunk];
  while (true) {
    const int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
    if (n < 0) {
      unzCloseCurrentFile(zip);
      error = "the zip archive's first file is damaged";
      return std::nullopt;
    }
    if (n == 0) break;
    // The sizes the archive states are not trusted: unpacking stops at the limit.
    if (out.size() + static_cast<size_t>(n) > limit) {
      unzCloseCurrentFile(zip);
      error = "the zip archive's first file unpacks to more than " + std::to_string(limit >> 20) +
              " MB";
      return std::nullopt;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
  // minizip compares the CRC only on this close after the last read, so a mismatch shows up here.
  if (unzCloseCurrentFile(zip) != UNZ_OK) {
    error = "the zip archive's first file is damaged (its checksum differs)";
    return std::nullopt;
  }
  return out;
}

}  // namespace oxbanner
