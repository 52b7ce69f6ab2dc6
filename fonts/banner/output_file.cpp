#include "fonts/banner/output_file.h"

#include <unistd.h>

#include <span>
#include <system_error>

#include "platform/dos_codes.h"
#include "platform/host_file.h"

namespace oxbanner {

namespace {

namespace fs = std::filesystem;

// Names taken by files that are not ours (a planted link, say) are stepped over; this many
// are more than a folder plausibly holds by chance.
constexpr int kTempNameTries = 100;

void RemoveStaleTemporaries(const fs::path& folder, const std::string& base) {
  const std::string prefix = base + std::string(kTempMark);
  for (const std::string& name : pc::hostFolderNames(folder)) {
    if (name.starts_with(prefix)) pc::removeUnlockedHostFile(folder / name);
  }
}

struct Temporary {
  pc::HostFile file;
  pc::HostFileLock lock;
  fs::path name;
};

// A fresh temporary beside the target, locked. Nothing is open when none could be made.
Temporary MakeTemporary(const fs::path& folder, const std::string& base) {
  Temporary t;
  const std::string stem = base + std::string(kTempMark) + std::to_string(getpid());
  for (int n = 0; n < kTempNameTries; ++n) {
    t.name = folder / (n == 0 ? stem : stem + "-" + std::to_string(n));
    uint16_t error = 0;
    t.file = pc::HostFile::create(t.name, /*exists=*/false, /*read_only=*/false, error);
    if (!t.file.isOpen()) {
      if (error == pc::dos_error::kFileExists) continue;
      return {};
    }
    t.lock = pc::HostFileLock::tryLock(t.name);
    if (t.lock.held()) return t;
    // Another run's sweep took the name between the create and the lock.
    t.file.close();
  }
  return {};
}

}  // namespace

bool WriteOutputFile(const fs::path& path, std::string_view bytes, std::string& error) {
  error = "cannot write " + path.string();
  std::error_code ec;
  // A link's file is replaced where it lies, so its temporary is made there.
  fs::path real = path;
  if (fs::is_symlink(path, ec)) {
    real = fs::canonical(path, ec);
    if (ec) return false;  // a dangling link is not followed anywhere
  }
  const fs::path folder = real.has_parent_path() ? real.parent_path() : fs::path(".");
  const std::string base = real.filename().string();
  if (base.empty()) return false;
  RemoveStaleTemporaries(folder, base);

  Temporary temp = MakeTemporary(folder, base);
  if (!temp.file.isOpen()) return false;
  const std::span data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  const std::optional<size_t> put = temp.file.write(data);
  bool ok = put && *put == bytes.size() && temp.file.sync();
  temp.file.close();
  if (ok) {
    // The lock is held until the file has its name: a sweep never takes a file being renamed.
    ok = (pc::hostEntryExists(path) ? pc::replaceHostFile(temp.name, path)
                                    : pc::renameHostFile(temp.name, path)) == 0;
  }
  if (!ok) {
    pc::removeHostFile(temp.name);
    return false;
  }
  error.clear();
  return true;
}

}  // namespace oxbanner
