// Banners drawn straight from FIGlet and TOIlet font files, for the oxbanner command: finding
// the font by file or name, and the picture on the terminal.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/oxbanner/figlet_font.h"
#include "tools/oxbanner/figlet_layout.h"
#include "tools/oxbanner/layout.h"

namespace oxbanner {

// figlet's own font folder, searched after the folders given with -d.
inline constexpr std::string_view kFigletFontFolder = "/usr/share/figlet";

// Names a FIGlet or TOIlet file outright: a path, or a name ending in .flf or .tlf.
bool NamesFigletFile(const std::string& font);

// The font file for a -f value: the value itself when it names a file, else NAME, NAME.flf or
// NAME.tlf in each folder in turn.
std::optional<std::filesystem::path> FindFigletFont(const std::string& font,
                                                    const std::vector<std::string>& folders);

// Reads the control files of figlet's -C in order: each a path, or NAME or NAME.flc in the
// folders in turn; zipped or not. Errors name the file and the line.
std::optional<FigControl> LoadFigletControl(const std::vector<std::string>& names,
                                            const std::vector<std::string>& folders,
                                            std::string& error);

// Reads and checks a font file; errors name the file and the line.
std::optional<FigFont> LoadFigletFont(const std::filesystem::path& path, std::string& error);

// A drawing (UTF-8 rows, each ended by a line feed) as code page 437 cells for the .ans, .bin,
// .png and .txt files; characters without a code page 437 form become '?', and `unmapped`
// counts them.
Canvas FigCanvas(std::string_view picture, int& unmapped);

}  // namespace oxbanner
