// The command key table screen, driven from OXSETUP's main menu on a stand-in executable.
#include "setup/screens/command_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <variant>

#include "platform/core/keys.h"
#include "platform/devices/keyboard.h"
#include "platform/harness/harness.h"
#include "setup/program.h"
#include "tools/mkeditor/editor_image.h"

namespace oxsetup {
namespace {

// The executable's file name: Screen writes the built image under it before starting, and file(),
// savedFields() and changedBytes() read it back from the harness after the run.
constexpr const char* kExe = "ORNATEX.EXE";
// doubleBeeps() counts every tone at this pitch since the run began, so each double beep adds
// exactly one to the count.
constexpr uint32_t kLowBeepHz = 200;  // the first tone of a double beep
// The prompt row as promptLine() returns it when no message is showing; it is the same text as row
// 24 of kFirstView, without the frame and padding.
const std::string kHelpLine =
    "↑↓ Scroll - PgUp PgDn Page - [ENTER] modify - Restore defaults - [ESC] Save";

// Builds a string from raw byte values, so control bytes and 00h can sit inside it without
// escapes.
std::string bytes(std::initializer_list<uint8_t> b) {
  return {b.begin(), b.end()};
}
// A two-byte extended key: 00h followed by the code. The keyName cases show the mapping, for
// example ext(59) names as <F1> and ext(129) as <Alt0>.
std::string ext(uint8_t code) {
  return bytes({0x00, code});
}

// Drops trailing spaces only. Leading spaces stay, so promptLine() strips them separately.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Keys as a typist gives them: text, or one stroke with its modifiers.
using Key = std::variant<std::string, pc::Stroke>;
// A stroke made by pc::greyKey; the tests use it for the cursor and paging keys that move through
// the list.
pc::Stroke grey(uint8_t scan, uint8_t mods = 0) {
  return pc::greyKey(scan, mods);
}
// A stroke built directly from its scan code and modifiers, with the middle field false, unlike
// grey().
pc::Stroke key(uint8_t scan, uint8_t mods = 0) {
  return pc::Stroke{scan, false, mods};
}
// n copies of one key, used to repeat Down, PgDn or PgUp presses.
std::vector<Key> times(int n, const Key& k) {
  return std::vector<Key>(static_cast<size_t>(n), k);
}
// Joins two key lists. `a` is taken by value, so the caller's list is left unchanged and the
// joined copy is returned.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// OXSETUP started on a stand-in executable, with the command key screen open.
struct Screen {
  // The settings the executable image was built from; the test loop reads back loaded current keys
  // from here.
  mkeditor::EditorSettings settings;
  // The built executable's bytes together with its layout; the layout gives the block offset and
  // length that savedFields() and ownedBytes() use.
  mkeditor::EditorImage image;
  pc::Harness h;

  // The order matters: the file must exist before the program starts. Enter then accepts the
  // default executable and "e" opens the command key screen.
  explicit Screen(const mkeditor::EditorSettings& s = {})
      : settings(s), image(mkeditor::buildEditor(s)) {
    h.writeFile(kExe, std::string(image.bytes.begin(), image.bytes.end()));
    h.start(oxsetupProgram());
    h.type("\r");  // the default executable
    h.type("e");   // Editor Configuration
  }
  // Text is typed through the harness. A stroke is pushed straight into the keyboard device, and
  // h.run() then lets the program consume it before the next key is sent.
  void play(const std::vector<Key>& keys) {
    for (const Key& k : keys) {
      if (const auto* text = std::get_if<std::string>(&k)) {
        h.type(*text);
      } else {
        h.machine().keyboard().stroke(std::get<pc::Stroke>(k));
        h.run();
      }
    }
  }

  // A screen row inside the frame, from screen column 2; the list itself is ASCII.
  std::string inside(int screen_row) const {
    // The frame bar is a multi-byte character, so it is cut by its byte length. The result begins
    // at screen column 2, which makes index 0 the space before each name.
    std::string r = h.row(screen_row);
    const std::string bar = "│";
    r = r.substr(bar.size());
    if (r.size() >= bar.size() && r.compare(r.size() - bar.size(), bar.size(), bar) == 0) {
      r.resize(r.size() - bar.size());
    }
    return r;
  }
  // A list line (1 to 19): the row's name, and what its current key column shows.
  std::string nameOn(int line) const { return trimmed(inside(3 + line).substr(1, 27)); }
  // Working from kFirstView's first row: the name takes positions 1 to 27, the factory key starts
  // at 28, and the current key starts at 47. The 29 positions read here stop before the column
  // where marked() looks for '*'.
  std::string keyOn(int line) const { return trimmed(inside(3 + line).substr(47, 29)); }
  // Looks for the attribute that the first test's legend calls the highlight bar, at column 3 of
  // each list row. Returns 0 when no row carries it.
  int highlightedLine() const {
    for (int line = 1; line <= 19; ++line) {
      if (h.attrAt(3, 3 + line) == 0x70) return line;
    }
    return 0;
  }
  // Names come out in screen order from top to bottom, so each case's expected marks list follows
  // that order.
  std::vector<std::string> marked() const {
    std::vector<std::string> out;
    for (int line = 1; line <= 19; ++line) {
      if (h.charAt(78, 3 + line) == '*') out.push_back(nameOn(line));
    }
    return out;
  }
  // Leading spaces are removed as well, so centred messages and the help line can be compared as
  // plain text.
  std::string promptLine() const {
    std::string r = trimmed(inside(24));
    return r.substr(r.find_first_not_of(' '));
  }
  // Counts all the tones the harness has recorded, so the number grows across the whole run; it is
  // not reset per key.
  size_t doubleBeeps() const {
    size_t n = 0;
    for (const pc::Tone& t : h.tones()) n += t.hz == kLowBeepHz;
    return n;
  }

  std::string file() const { return h.readFile(kExe); }
  // The command keys as the file now holds them.
  ExtendedFields savedFields() const {
    // Cuts the command key block out of the current file at the image's layout offset.
    const std::string f = file();
    std::vector<uint8_t> block(f.begin() + image.layout.block,
                               f.begin() + image.layout.block + image.layout.block_length);
    // The block is stored in a scrambled form. scrambleBlock is applied here so
    // blockFromPlainBytes can parse it; if parsing fails, the failure is recorded and the fields
    // are still returned.
    scrambleBlock(block);
    ExtendedBlock out;
    EXPECT_TRUE(blockFromPlainBytes(block, out));
    return out.fields;
  }
  // File positions that differ from the file the run began with.
  std::set<size_t> changedBytes() const {
    // Compares byte by byte against the image the run started from. An empty set means the file
    // was left untouched.
    const std::string now = file();
    std::set<size_t> out;
    for (size_t i = 0; i < now.size(); ++i) {
      if (static_cast<uint8_t>(now[i]) != image.bytes[i]) out.insert(i);
    }
    return out;
  }
  // The bytes of the current keys of the command key table: the only ones the screen owns.
  std::set<size_t> ownedBytes() const {
    // For entry e the current key starts at block + offset of command_keys + e entry sizes +
    // offset of current. For e = 0 that is just the two field offsets added to the block. Factory
    // keys are left out, so a save that touched them would show up as a stray changed byte.
    std::set<size_t> out;
    for (size_t e = 0; e < kCommandKeyCount; ++e) {
      const size_t at = image.layout.block + offsetof(ExtendedFields, command_keys) +
                        e * sizeof(CommandKeyEntry) + offsetof(CommandKeyEntry, current);
      for (size_t i = 0; i < sizeof(PString<4>); ++i) out.insert(at + i);
    }
    return out;
  }
};

// The exact screen on opening: title, the first nineteen commands, each with its factory and
// current key, then the separator and help line.
constexpr const char* kFirstView =
    "┌──────────────────────────────────────────────────────────────────────────────┐\n"
    "│                     Ornatex Editor Commands Installation                     │\n"
    "│──────────────────────────────────────────────────────────────────────────────│\n"
    "│ Cursor Up                  <Up>               <Up>                           │\n"
    "│ Cursor Down                <Down>             <Down>                         │\n"
    "│ Cursor Left                <Left>             <Left>                         │\n"
    "│ Cursor Right               <Right>            <Right>                        │\n"
    "│ First character on line    <Home>             <Home>                         │\n"
    "│ Last character on line     <End>              <End>                          │\n"
    "│ Upper-left corner          <CtrlHome>         <CtrlHome>                     │\n"
    "│ Lower-right corner         <CtrlEnd>          <CtrlEnd>                      │\n"
    "│ Left border of screen      <CtrlLeft>         <CtrlLeft>                     │\n"
    "│ Right border of screen     <CtrlRight>        <CtrlRight>                    │\n"
    "│ Top of screen              <PgUp>             <PgUp>                         │\n"
    "│ Bottom of screen           <PgDn>             <PgDn>                         │\n"
    "│ Move to next Tab setting   <Tab>              <Tab>                          │\n"
    "│ Move to previous Tab       <ShiftTab>         <ShiftTab>                     │\n"
    "│ Increase foreground color  <CtrlUp>           <CtrlUp>                       │\n"
    "│ Decrease foreground color  <CtrlDown>         <CtrlDown>                     │\n"
    "│ Increase background color  <AltRight>         <AltRight>                     │\n"
    "│ Decrease background color  <AltLeft>          <AltLeft>                      │\n"
    "│ Change color attributes    <AltC>             <AltC>                         │\n"
    "│──────────────────────────────────────────────────────────────────────────────│\n"
    "│ ↑↓ Scroll - PgUp PgDn Page - [ENTER] modify - Restore defaults - [ESC] Save  │\n"
    "└──────────────────────────────────────────────────────────────────────────────┘\n";

TEST(CommandKeys, FirstViewListsTheFirstNineteenCommandsWithTheirKeys) {
  Screen s;
  EXPECT_EQ(s.h.screen(), kFirstView);
  // H highlight bar, . light grey, B bright.
  const std::map<uint8_t, char> legend{{0x70, 'H'}, {0x07, '.'}, {0x0F, 'B'}};
  // Row 4 is the highlighted first entry: the frame cell stays light grey, the next 76 cells carry
  // the bar, and the last three cells do not.
  EXPECT_EQ(s.h.attrRow(4, legend), "." + std::string(76, 'H') + std::string(3, '.'));
  EXPECT_EQ(s.h.attrRow(5, legend), std::string(80, '.'));
  EXPECT_EQ(s.h.attrRow(23, legend), std::string(80, '.'));
  // The bright cells fall on the key names of the help line: ↑↓, "PgUp PgDn", ENTER without its
  // brackets, the R of Restore, and ESC.
  EXPECT_EQ(s.h.attrRow(24, legend),
            "..BB..........BBBBBBBBB.........BBBBB...........B...................BBB.........");
  EXPECT_TRUE(s.h.cursorVisible());
}

TEST(KeyName, NamesEveryKindOfKey) {
  // Several codes share one name, for example 133 and 152 both name as <F11>. Codes with no name
  // show as <?n?>, bytes 7Fh and FFh pass through unchanged, and a trailing 00h with no code after
  // it names as <?0?>.
  const std::pair<std::string, std::string> cases[] = {
      {bytes({0x01}), "<CtrlA>"},
      {bytes({0x1C}), "<Ctrl\\>"},
      {bytes({0x1A}), "<CtrlZ>"},
      {bytes({0x08, 0x09, 0x0D, 0x1B, 0x20}), "<BackSp><Tab><Enter><Esc><Space>"},
      {"/", "/"},
      {bytes({0x7F, 0xFF}), "\x7F\xFF"},
      {ext(15), "<ShiftTab>"},
      {ext(16) + ext(25), "<AltQ><AltP>"},
      {ext(30) + ext(38), "<AltA><AltL>"},
      {ext(44) + ext(50), "<AltZ><AltM>"},
      {ext(59) + ext(68), "<F1><F10>"},
      {ext(71) + ext(72) + ext(73) + ext(75), "<Home><Up><PgUp><Left>"},
      {ext(77) + ext(79) + ext(80) + ext(81), "<Right><End><Down><PgDn>"},
      {ext(82) + ext(83), "<Ins><Del>"},
      {ext(84) + ext(93), "<ShiftF1><ShiftF10>"},
      {ext(94) + ext(103), "<CtrlF1><CtrlF10>"},
      {ext(104) + ext(113), "<AltF1><AltF10>"},
      {ext(114) + ext(115) + ext(116), "<CtrlPrtSc><CtrlLeft><CtrlRight>"},
      {ext(117) + ext(118) + ext(119), "<CtrlEnd><CtrlPgDn><CtrlHome>"},
      {ext(120) + ext(128), "<Alt1><Alt9>"},
      {ext(129) + ext(130), "<Alt0><Alt->"},
      {ext(131) + ext(132), "<Alt=><CtrlPgUp>"},
      {ext(133) + ext(152), "<F11><F11>"},
      {ext(134) + ext(153), "<F12><F12>"},
      {ext(135) + ext(162), "<ShiftF11><ShiftF11>"},
      {ext(136) + ext(163), "<ShiftF12><ShiftF12>"},
      {ext(137) + ext(172), "<CtrlF11><CtrlF11>"},
      {ext(138) + ext(173), "<CtrlF12><CtrlF12>"},
      {ext(139) + ext(182), "<AltF11><AltF11>"},
      {ext(140) + ext(183), "<AltF12><AltF12>"},
      {ext(144) + ext(160), "<CtrlUp><CtrlUp>"},
      {ext(150) + ext(164), "<CtrlDown><CtrlDown>"},
      {ext(146) + ext(155), "<AltLeft><AltLeft>"},
      {ext(148) + ext(157), "<AltRight><AltRight>"},
      {ext(26) + ext(141), "<?26?><?141?>"},
      {ext(0) + ext(255), "<?0?><?255?>"},
      {"", ""},
      {bytes({'/', 0x00}), "/<?0?>"},  // cut short after 00h
  };
  for (const auto& [sequence, name] : cases) EXPECT_EQ(keyName(sequence), name);
}

// One scenario: the keys pressed, what the list shows afterwards, and how the program is left and
// what the file must then hold.
struct Case {
  const char* name;
  std::vector<Key> keys;
  // What the list shows afterwards: its first and last row, the highlighted row, the current
  // key column of the highlighted row, the rows marked "*", the prompt line, double beeps.
  const char* first;
  const char* last;
  const char* highlighted;
  std::string shown;
  std::vector<std::string> marks;
  std::string prompt;
  // Counted with doubleBeeps(), so this is the total over the whole scenario.
  size_t double_beeps;
  // Keys that leave the screen and the program; then the entries whose current key the file
  // holds changed (none: the file is untouched).
  const char* leave;
  std::map<int, std::string> saved;
  // Entries are numbered from 1. The test loop stores each one at index entry - 1 before building
  // the image.
  std::map<int, std::string> loaded = {};  // current keys that differ from the factory keys
};

TEST(CommandKeys, EditsFollowTheTable) {
  using pc::scan::kDown;
  using pc::scan::kF1;
  using pc::scan::kPgDn;
  using pc::scan::kPgUp;
  using pc::scan::kUp;
  // Indexed from 0, while case entries count from 1; that is why entry 45 is compared with
  // factory[44].
  const auto factory = mkeditor::EditorSettings::factoryKeys();
  const std::vector<Key> enter = {"\r"};
  const char* kTop = "Cursor Up";
  const char* kBottom = "Change color attributes";
  // In the leave strings, Esc leaves the screen and q leaves the program. After a change, y saves
  // and n discards, and a final y answers the question q asks. With nothing changed, Esc and q ask
  // nothing. A save that meets a duplicate is refused, which is why the last case first gives its
  // highlighted row its own key with \r/\r.
  const Case cases[] = {
      {"Ctrl-A is recorded as 01h",
       {"\r", "\x01", "\r"},
       kTop,
       kBottom,
       "Cursor Up",
       "<CtrlA>",
       {},
       kHelpLine,
       0,
       "\x1byqy",
       {{1, "\x01"}}},
      {"a slash shows as itself",
       {"\r/\r"},
       kTop,
       kBottom,
       "Cursor Up",
       "/",
       {},
       kHelpLine,
       0,
       "\x1byqy",
       {{1, "/"}}},
      {"Alt-0",
       {"\r", key(pc::scan::k0, pc::mod::kAlt), "\r"},
       kTop,
       kBottom,
       "Cursor Up",
       "<Alt0>",
       {},
       kHelpLine,
       0,
       "\x1byqy",
       {{1, ext(129)}}},
      {"letters, digits, Esc and Enter are refused; BackSp deletes",
       {"\r", "a", "Z", "5", "\x1b", "/", "\b", "!", "\r"},
       kTop,
       kBottom,
       "Cursor Up",
       "!",
       {},
       kHelpLine,
       0,
       "\x1byqy",
       {{1, "!"}}},
      {"BackSp takes an extended key whole",
       {"\r", key(kF1), "\b", "/", "\r"},
       kTop,
       kBottom,
       "Cursor Up",
       "/",
       {},
       kHelpLine,
       0,
       "\x1byqy",
       {{1, "/"}}},
      {"F1 F2 F3 keeps F1 F2",
       {"\r", key(kF1), key(kF1 + 1), key(kF1 + 2), "\r"},
       kTop,
       kBottom,
       "Cursor Up",
       "<F1><F2>",
       {},
       kHelpLine,
       0,
       "\x1byqy",
       {{1, ext(0x3B) + ext(0x3C)}}},
      {"the empty sequence is a value",
       {"\r\b\r"},
       kTop,
       kBottom,
       "Cursor Up",
       "",
       {},
       kHelpLine,
       0,
       "\x1byqy",
       {{1, ""}}},
      {"two commands with one key are both marked",
       std::vector<Key>{"\r", grey(kDown), "\r"},
       kTop,
       kBottom,
       "Cursor Up",
       "<Down>",
       {"Cursor Up", "Cursor Down"},
       kHelpLine,
       1,
       "\x1bnq",
       {}},
      {"a new key for one of them clears both marks",
       std::vector<Key>{"\r", grey(kDown), "\r", "\r/\r"},
       kTop,
       kBottom,
       "Cursor Up",
       "/",
       {},
       kHelpLine,
       1,
       "\x1byqy",
       {{1, "/"}}},
      {"a third row keeps the marks of the value it shares",
       std::vector<Key>{"\r/\r", grey(kDown), "\r/\r", grey(kDown), "\r/\r", grey(kUp), "\r!\r"},
       kTop,
       kBottom,
       "Cursor Down",
       "!",
       {"Cursor Up", "Cursor Left"},
       kHelpLine,
       2,
       "\x1bnq",
       {}},
      {"a loaded duplicate re-recorded is marked but no change",
       {"\r/\r"},
       kTop,
       kBottom,
       "Cursor Up",
       "/",
       {"Cursor Up", "Cursor Down"},
       kHelpLine,
       1,
       "\x1bq",
       {},
       {{1, "/"}, {2, "/"}}},
      {"restore defaults, Yes, then save",
       {"r", "y"},
       kTop,
       kBottom,
       "Cursor Up",
       "<Up>",
       {},
       kHelpLine,
       0,
       "\x1byqy",
       {{1, factory[0]}, {45, factory[44]}},
       {{1, "/"}, {45, ""}}},
      {"restore defaults, Yes, then No leaves the table as loaded",
       {"R", "Y"},
       kTop,
       kBottom,
       "Cursor Up",
       "<Up>",
       {},
       kHelpLine,
       0,
       "\x1bnq",
       {},
       {{1, "/"}, {45, ""}}},
      {"restore defaults answered No",
       {"r", "n"},
       kTop,
       kBottom,
       "Cursor Up",
       "/",
       {},
       kHelpLine,
       0,
       "\x1bq",
       {},
       {{1, "/"}}},
      {"PgDn from row 60 with row 42 on top",
       times(3, grey(kPgDn)) + times(5, grey(kDown)) + std::vector<Key>{grey(kPgDn)},
       "Special character 7",
       "Select function set 15",
       "Select function set 15",
       "<ShiftF5>",
       {},
       kHelpLine,
       0,
       "\x1bq",
       {}},
      {"row 60 with row 42 on top",
       times(3, grey(kPgDn)) + times(5, grey(kDown)),
       "Exit Ornatex",
       "Select function set 1",
       "Select function set 1",
       "<CtrlF1>",
       {},
       kHelpLine,
       0,
       "\x1bq",
       {}},
      {"PgUp moves the list only past its top",
       times(4, grey(kPgDn)) + times(2, grey(kPgUp)),
       "Save screen",
       "Special character 6",
       "Save screen",
       "<AltS>",
       {},
       kHelpLine,
       0,
       "\x1bq",
       {}},
      {"PgUp and PgDn stop at the ends",
       times(5, grey(kPgDn)) + std::vector<Key>{grey(kDown)} + times(5, grey(kPgUp)) +
           std::vector<Key>{grey(kUp)},
       kTop,
       kBottom,
       "Cursor Up",
       "<Up>",
       {},
       kHelpLine,
       0,
       "\x1bq",
       {}},
      {"scrolling down and back up",
       times(19, grey(kDown)) + times(19, grey(kUp)),
       kTop,
       kBottom,
       "Cursor Up",
       "<Up>",
       {},
       kHelpLine,
       0,
       "\x1bq",
       {}},
      {"other keys do nothing",
       {"x", "7", key(kF1), grey(pc::scan::kHome)},
       kTop,
       kBottom,
       "Cursor Up",
       "<Up>",
       {},
       kHelpLine,
       0,
       "\x1bq",
       {}},
      {"saving with a duplicate is refused and shows the first marked row",
       times(3, grey(kPgDn)) + std::vector<Key>{"\r", key(kF1), "\r", "\x1b", "y"},
       "Edit animation character",
       "Special character 10",
       "Special character 1",
       "<F1>",
       {"Special character 1", "Special character 6"},
       "There are entries with duplicate values.  Please clear this up.",
       2,
       "\r/\r\x1byqy",
       {{45, "/"}, {50, ext(0x3B)}}},
  };
  // The scenarios are independent: each one builds a fresh image and harness, with its loaded keys
  // applied.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mkeditor::EditorSettings settings;
    for (const auto& [entry, k] : c.loaded) settings.current_keys[entry - 1] = k;
    Screen s(settings);
    s.play(c.keys);
    EXPECT_EQ(s.nameOn(1), c.first);
    EXPECT_EQ(s.nameOn(19), c.last);
    const int line = s.highlightedLine();
    EXPECT_EQ(s.nameOn(line), c.highlighted);
    EXPECT_EQ(s.keyOn(line), c.shown);
    EXPECT_EQ(s.marked(), c.marks);
    EXPECT_EQ(s.promptLine(), c.prompt);
    EXPECT_EQ(s.doubleBeeps(), c.double_beeps);

    // The leave keys are typed only after the screen checks, so those checks see the list as the
    // edit keys left it.
    s.h.type(c.leave);
    ASSERT_EQ(s.h.exitCode(), 0);
    // No expected save means the file must be byte-for-byte the one written at start.
    if (c.saved.empty()) {
      EXPECT_TRUE(s.changedBytes().empty());
      continue;
    }
    const ExtendedFields fields = s.savedFields();
    // Every entry is checked. Its current key is either the expected saved value or the key it was
    // loaded with, and its factory key must still be the shipped one.
    for (size_t e = 1; e <= kCommandKeyCount; ++e) {
      const auto changed = c.saved.find(static_cast<int>(e));
      const std::string expected =
          changed != c.saved.end() ? changed->second : settings.current_keys[e - 1];
      EXPECT_EQ(fields.command_keys[e - 1].current.text(), expected) << "entry " << e;
      EXPECT_EQ(fields.command_keys[e - 1].factory.text(), factory[e - 1]) << "entry " << e;
    }
    // Any byte that changed must belong to a current key field, so a save rewrites nothing outside
    // the keys the screen owns.
    const std::set<size_t> owned = s.ownedBytes();
    for (size_t at : s.changedBytes()) EXPECT_TRUE(owned.count(at)) << "byte " << at;
  }
}

TEST(CommandKeys, CtrlUpThroughTheKeyboardDriverIsOneKey) {
  // With the driver on, the BIOS's own code for the same keystroke is taken out of its buffer;
  // with it off, the BIOS's code is what is recorded.
  for (const bool driver : {true, false}) {
    SCOPED_TRACE(driver);
    mkeditor::EditorSettings settings;
    settings.record.extended_driver_on = driver ? 1 : 0;
    Screen s(settings);
    s.play({"\r", grey(pc::scan::kUp, pc::mod::kCtrl)});
    // The keyboard buffer must be empty after one keystroke is recorded, so no leftover code
    // arrives later as a second key.
    EXPECT_FALSE(s.h.machine().keyboard().hasKey());
    // With the driver on, the recorded code names as <CtrlUp>, which is also Increase foreground
    // color's factory key; hence the two marks checked below. With the driver off, the code has no
    // name.
    EXPECT_EQ(s.keyOn(1), driver ? "<CtrlUp>" : "<?141?>");
    s.play({"\r"});
    const std::vector<std::string> marks =
        driver ? std::vector<std::string>{"Cursor Up", "Increase foreground color"}
               : std::vector<std::string>{};
    EXPECT_EQ(s.marked(), marks);
    // Increase foreground color gets a key of its own, and the table is saved.
    s.play(times(14, grey(pc::scan::kDown)) + std::vector<Key>{"\r/\r", "\x1b", "y", "q", "y"});
    ASSERT_EQ(s.h.exitCode(), 0);
    const ExtendedFields fields = s.savedFields();
    // The two ways of recording give the codes A0h and 8Dh, which keyName names as <CtrlUp> and
    // <?141?>.
    EXPECT_EQ(fields.command_keys[0].current.text(), driver ? ext(0xA0) : ext(0x8D));
    EXPECT_EQ(fields.command_keys[34].current.text(), "/");
  }
}

TEST(CommandKeys, LeavingWithoutSavingLeavesUnchangedAlone) {
  // A change undone by hand counts as no change: Esc ends at once and Quit asks nothing.
  Screen s;
  // First "/" is recorded on Cursor Up, then the grey Up key is recorded back over it. The table
  // then equals the loaded one, so Esc returns straight to the menu.
  s.play({"\r/\r", "\r", grey(pc::scan::kUp), "\r", "\x1b"});
  // The command screen's title is gone from row 2, which shows the main menu is back.
  EXPECT_EQ(s.h.row(2).find("Commands Installation"), std::string::npos);  // back at the menu
  s.play({"q"});
  EXPECT_EQ(s.h.exitCode(), 0);
  EXPECT_TRUE(s.changedBytes().empty());
}

TEST(CommandKeys, ASavedKeyIsThereOnTheNextStart) {
  Screen s;
  s.play({"\r/\r", "\x1b", "y", "q", "y"});
  ASSERT_EQ(s.h.exitCode(), 0);
  // A new harness that is given only the saved file, so the key shown can only have come from what
  // was written to disk.
  pc::Harness again;
  again.writeFile(kExe, s.file());
  again.start(oxsetupProgram());
  again.type("\re");
  // Row 4's current key column shows "/", while the factory column still shows <Up>.
  EXPECT_EQ(again.row(4),
            "│ Cursor Up                  <Up>               /                              │");
}

}  // namespace
}  // namespace oxsetup
