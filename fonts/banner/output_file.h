// The files oxbanner writes (banners, exported fonts). Each is made complete under a temporary
// name beside the file it replaces and takes its place in one step, as the programs write
// theirs: the temporary is created afresh (never through a link planted at its name), locked
// while it is written, flushed, and removed again on a failure. A name that is a link stays one
// (the file it points to is replaced) and a replaced file keeps its mode, owner and group.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace oxbanner {

// The temporaries of a file are NAME.oxbanner-PID (and -PID-N when that name is taken).
inline constexpr std::string_view kTempMark = ".oxbanner-";

// Writes `bytes` as the file at `path`, first removing the temporaries beside it that a killed
// run left (those no running process holds locked). True on success; otherwise `error` says why
// and the file is as it was.
bool WriteOutputFile(const std::filesystem::path& path, std::string_view bytes, std::string& error);

}  // namespace oxbanner
