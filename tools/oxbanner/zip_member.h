// Fonts packed in a zip archive, as TOIlet ships them: the first member, unpacked in memory.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace oxbanner {

inline constexpr size_t kMaxUnpackedFont = 16u << 20;

bool IsZip(std::string_view bytes);

// The first member's bytes; refused with a reason when the archive is damaged, encrypted, empty,
// or its member unpacks to more than `limit` bytes (a zip bomb stops at the limit).
std::optional<std::string> FirstZipMember(std::string_view archive, size_t limit,
                                          std::string& error);

}  // namespace oxbanner
