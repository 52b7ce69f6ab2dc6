// The stored screen pictures as crunched screen images. Their sources are the .pic files
// beside this header; the build crunches them (tools/mkpictures).
#pragma once
#include <cstdint>
#include <span>

namespace oxsetup::pictures {

// Miniatures of the editor's screens for the colour set editor; their colour codes are the
// logical colours 1 to 7 that the sample's items paint.
extern const std::span<const uint8_t> kSampleA;  // dialog window and its status line
extern const std::span<const uint8_t> kSampleB;  // bottom status line
extern const std::span<const uint8_t> kSampleC;  // rulers and animation counters
extern const std::span<const uint8_t> kSampleD;  // pop-up help window
extern const std::span<const uint8_t> kSampleE;  // main help display
extern const std::span<const uint8_t> kSampleF;  // file directory screen
extern const std::span<const uint8_t> kSampleG;  // pull-down menu bar
extern const std::span<const uint8_t> kSampleH;  // an open pull-down menu
extern const std::span<const uint8_t> kSampleI;  // function key set screen

// The labels of the default settings pages, light grey on black.
extern const std::span<const uint8_t> kDefaultsPage1;
extern const std::span<const uint8_t> kDefaultsPage2;
extern const std::span<const uint8_t> kDefaultsPage3;

}  // namespace oxsetup::pictures
