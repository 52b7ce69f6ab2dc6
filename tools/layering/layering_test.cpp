/*
 * Tests the include-layering checker in three ways. The first test reads the real source tree and
 * reports every fault that layeringFaults finds. A table of small hand-written include graphs
 * checks that each rule yields a fault containing the expected text, or no fault at all. The last
 * test writes files to a temporary directory and checks that readIncludeGraph keeps only quoted
 * includes, and that componentOf joins a header and its source under one name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tools/layering/include_graph.h"

namespace layering {
namespace {

// The tree as it stands: every breach is listed.
TEST(Layering, SourceTreeKeepsItsLayers) {
  // Only the listed top-level directories are read. A listed directory that is missing adds
  // nothing, as the "absent" entry in the disk test shows.
  const IncludeGraph graph =
      readIncludeGraph(OX_SOURCE_DIR, {"platform", "fonts", "setup", "capture", "tools", "fuzz"});
  // Without this guard, a wrong root would give an empty graph, and the fault loop below would
  // pass with nothing checked.
  ASSERT_TRUE(graph.contains("platform/machine/machine.cpp"))
      << "the tree was not found at " << OX_SOURCE_DIR;
  // Each fault is its own failure, so one run lists every breach instead of stopping at the first.
  for (const auto& fault : layeringFaults(graph)) ADD_FAILURE() << fault;
}

// One table case: a name for the test, an include graph keyed by file path, and the fault text to
// look for.
struct Case {
  const char* name;
  IncludeGraph graph;
  std::string fault;  // part of a fault expected; empty: none at all
  // Makes googletest print only the case name rather than the whole graph.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// Two cases show the allowed way out of a cycle. Keyboard on port_bus.h breaks the
// device-to-machine dependency, and machine.cpp and dos.h sharing os.h avoid the machine/dos cycle
// that dos.h including machine.h would otherwise form.
const Case kCases[] = {
    {"DeviceIncludingTheMachine",
     {{"platform/machine/machine.cpp",
       {"platform/machine/machine.h", "platform/devices/keyboard.h"}},
      {"platform/devices/keyboard.cpp",
       {"platform/devices/keyboard.h", "platform/machine/machine.h"}}},
     "platform/devices/keyboard.cpp includes platform/machine/machine.h: a device depends on the "
     "machine"},
    {"DevicesOnSmallInterfaces",
     {{"platform/machine/machine.h", {"platform/core/port_bus.h"}},
      {"platform/machine/machine.cpp",
       {"platform/machine/machine.h", "platform/devices/keyboard.h"}},
      {"platform/devices/keyboard.h", {"platform/core/port_bus.h"}},
      {"platform/devices/keyboard.cpp", {"platform/devices/keyboard.h", "platform/core/ports.h"}}},
     ""},
    {"CycleThroughSourceFiles",
     {{"platform/devices/timer.cpp", {"platform/devices/timer.h", "platform/devices/speaker.h"}},
      {"platform/devices/speaker.cpp", {"platform/devices/speaker.h", "platform/devices/timer.h"}}},
     "include cycle among platform/devices/speaker, platform/devices/timer"},
    {"MachineBuildingTheDosThatIncludesIt",
     {{"platform/machine/machine.cpp", {"platform/machine/machine.h", "platform/dos/dos.h"}},
      {"platform/dos/dos.h", {"platform/machine/machine.h"}},
      {"platform/dos/handles.cpp", {"platform/machine/machine.h"}}},
     "include cycle among platform/dos/dos, platform/machine/machine"},
    {"MachineKnowingDosThroughAnInterface",
     {{"platform/machine/machine.cpp", {"platform/machine/machine.h", "platform/machine/os.h"}},
      {"platform/dos/dos.h", {"platform/machine/machine.h", "platform/machine/os.h"}},
      {"platform/dos/boot.cpp", {"platform/dos/dos.h", "platform/machine/machine.h"}}},
     ""},
    {"CycleOfThreeInAProgram",
     {{"fonts/manager/font_manager.cpp",
       {"fonts/manager/font_manager.h", "fonts/manager/picker.h"}},
      {"fonts/manager/picker.cpp", {"fonts/manager/picker.h", "fonts/manager/export.h"}},
      {"fonts/manager/export.cpp", {"fonts/manager/export.h", "fonts/manager/font_manager.h"}}},
     "include cycle among fonts/manager/export, fonts/manager/font_manager, fonts/manager/picker"},
    {"ProgramIncludingAnother",
     {{"capture/writer.cpp", {"platform/core/memory.h", "fonts/library/library.h"}}},
     "capture/writer.cpp includes fonts/library/library.h: a program includes another program's"},
    {"PlatformIncludingAProgram",
     {{"platform/services/console.cpp", {"setup/ui/windows.h"}}},
     "the platform sits below the programs"},
    {"ToolsMayIncludeAnything",
     {{"tools/oxdos/shell.cpp",
       {"fonts/program.h", "setup/program.h", "platform/machine/machine.h"}}},
     ""},
    {"HeaderIncludingItselfThroughAnother",
     {{"fonts/library/open.h", {"fonts/library/rewrite.h"}},
      {"fonts/library/rewrite.h", {"fonts/library/open.h"}}},
     "header include cycle among fonts/library/open.h, fonts/library/rewrite.h"},
};

class LayeringRule : public testing::TestWithParam<Case> {};

// A case with a fault passes when any one reported fault contains that text. Other faults reported
// alongside it are not checked.
TEST_P(LayeringRule, FindsWhatBreaksIt) {
  const Case& c = GetParam();
  const auto faults = layeringFaults(c.graph);
  if (c.fault.empty()) {
    // The streamed message is only evaluated when the check fails, so front() is reached only when
    // the list is non-empty.
    EXPECT_TRUE(faults.empty()) << faults.front();
    return;
  }
  // Substring matching lets a case name only the telling part of a message, such as "the platform
  // sits below the programs".
  const bool found = std::any_of(faults.begin(), faults.end(), [&](const std::string& f) {
    return f.find(c.fault) != std::string::npos;
  });
  EXPECT_TRUE(found) << testing::PrintToString(faults);
}

// Test names come from Case::name, so each name must stay a valid, unique identifier.
INSTANTIATE_TEST_SUITE_P(Cases, LayeringRule, testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Files on disk: quoted includes only, a header and its source as one component.
TEST(IncludeGraph, ReadsQuotedIncludesOfHeadersAndSources) {
  const auto root = std::filesystem::path(testing::TempDir()) / "layering_tree";
  // Clears anything left by an earlier run before the tree is rebuilt.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "platform/terminal");
  // The angle-bracket include is dropped. The indented "  #  include" with a trailing comment
  // still counts, giving video.h and clock.h.
  std::ofstream(root / "platform/video.cpp") << "#include \"platform/video.h\"\n"
                                                "#include <vector>\n"
                                                "  #  include \"platform/clock.h\"  // why\n";
  // Files that are neither headers nor sources are not read, even when they hold include lines.
  std::ofstream(root / "platform/terminal/notes.txt") << "#include \"platform/machine.h\"\n";
  // A commented-out include is not followed, yet the header still appears in the graph with no
  // includes.
  std::ofstream(root / "platform/terminal/host.h") << "// #include \"platform/dos.h\" is gone\n";
  const IncludeGraph graph = readIncludeGraph(root, {"platform", "absent"});
  const IncludeGraph expected = {
      {"platform/terminal/host.h", {}},
      {"platform/video.cpp", {"platform/video.h", "platform/clock.h"}},
  };
  EXPECT_EQ(graph, expected);
  // The extension is dropped, so video.cpp and video.h fall into the same component,
  // "platform/video".
  EXPECT_EQ(componentOf("platform/video.cpp"), "platform/video");
  EXPECT_EQ(componentOf("platform/video.h"), "platform/video");
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace layering
