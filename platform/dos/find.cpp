/*
 * Serves 4Eh and 4Fh over a host folder. findFirst lists the folder once, keeps names that
 * fitsDosName accepts and that match the pattern, sorts them, and appends them to the shared state
 * as a Search. Its index goes into the DTA's first word. findNext reads that index back from the
 * current DTA and writes the next entry's attribute, size and name, so the DTA must stay put
 * between the two calls.
 */
#include "platform/dos/find.h"

#include <algorithm>

#include "platform/dos/state.h"

namespace pc {
namespace {

// The DTA as 4Eh and 4Fh fill it. The first word (DOS's own search state) holds the search's
// number here.
namespace dta {
constexpr uint16_t kSearch = 0;
constexpr uint16_t kAttribute = 21;
constexpr uint16_t kTime = 22;
constexpr uint16_t kDate = 24;
constexpr uint16_t kSize = 26;
constexpr uint16_t kName = 30;
constexpr uint16_t kNameBytes = 13;
}  // namespace dta
// Every entry shows time 0 and this date.
constexpr uint16_t kFirstOf1980 = 0x21;  // 1-Jan-1980, the date every entry shows

}  // namespace

void findFirst(Call& c) {
  const PathParts parts = splitPath(c.mem().readAsciiz(c.r.dsDx()));
  std::string folder_name = parts.folder;
  // "C:\ART\" names the folder ART; "C:\" and "\" stay the root.
  if (folder_name.size() > 1 && folder_name.back() == '\\' &&
      folder_name[folder_name.size() - 2] != ':')
    folder_name.pop_back();
  // A pattern without a folder searches the current folder.
  const ResolvedName folder = c.state.fs.resolve(folder_name.empty() ? "." : folder_name);
  if (folder.error || !folder.directory) return c.fail(dos_error::kPathNotFound);
  uint16_t error = 0;
  const std::vector<std::string> names = c.state.fs.folderNames(folder.host, error);
  if (error) return c.fail(error);
  Search s;
  for (const std::string& entry : names) {
    const std::string up = upperCase(entry);
    if (!fitsDosName(up)) continue;
    const std::filesystem::path host = folder.host / entry;
    // Directories are listed only when CX asks for the directory attribute; the other attribute
    // bits in CX are not checked.
    if ((hostAttributes(host) & dos_attr::kDirectory) && !(c.r.cx & dos_attr::kDirectory)) continue;
    if (!matchesPattern(up, parts.name)) continue;
    s.entries.emplace_back(up, host);
  }
  // Pairs sort by upper-case name first, then by host path.
  std::sort(s.entries.begin(), s.entries.end());
  if (s.entries.empty()) return c.fail(dos_error::kNoMoreFiles);
  c.state.searches.push_back(std::move(s));
  c.mem().write16(c.dos.dta() + dta::kSearch, static_cast<uint16_t>(c.state.searches.size() - 1));
  findNext(c);
}

void findNext(Call& c) {
  Memory& mem = c.mem();
  const FarPtr at = c.dos.dta();
  const uint16_t id = mem.read16(at + dta::kSearch);
  // A stale or foreign index and a used-up search both end as no more files.
  if (id >= c.state.searches.size() ||
      c.state.searches[id].next >= c.state.searches[id].entries.size())
    return c.fail(dos_error::kNoMoreFiles);
  Search& s = c.state.searches[id];
  const auto& [name, host] = s.entries[s.next++];
  const uint8_t attr = hostAttributes(host);
  // Directories report size 0, and a file whose size cannot be read also gets 0 through value_or.
  const std::optional<uint64_t> size =
      (attr & dos_attr::kDirectory) ? std::optional<uint64_t>(0) : hostFileSize(host);
  mem.write8(at + dta::kAttribute, attr);
  mem.write16(at + dta::kTime, 0);
  mem.write16(at + dta::kDate, kFirstOf1980);
  // Sizes above 32 bits are cut to their low 32 bits.
  mem.write32(at + dta::kSize, static_cast<uint32_t>(size.value_or(0)));
  // Zeroing the 13-byte field first keeps a shorter name from leaving bytes of the previous one.
  mem.fill(at + dta::kName, dta::kNameBytes, 0);
  mem.writeAsciiz(at + dta::kName, name);
  c.ok(0);
}

}  // namespace pc
