// The text console the programs' screen kits sit on: a text window that cursor positions are
// relative to and inside which output wraps and scrolls, a current attribute, key reading with
// extended keys as 0 then the scan code, delays and the speaker. It acts on the machine's
// video memory, BIOS cursor and keyboard, so what it does is what a user sees.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/memory.h"

namespace pc {

class Machine;

// The lines one prompt has taken, oldest first, for Up, Down and F3 to recall. Each prompt that
// offers recall keeps its own, so lines never travel from one program's prompt to another's.
class LineHistory {
 public:
  explicit LineHistory(size_t capacity = 16) : capacity_(capacity) {}
  void add(std::string_view line);  // empty lines and repeats of the newest are not kept
  size_t size() const { return lines_.size(); }
  const std::string& at(size_t i) const { return lines_[i]; }  // 0 = oldest

 private:
  std::deque<std::string> lines_;
  size_t capacity_;
};

// Line editing from keys as DOS users know it: Backspace takes a character back, Esc empties
// the line in place, F3 adds the rest of the previous line, Up and Down step through the
// history; other control and extended keys are ignored. Keys come as the BIOS gives them (an
// extended key as 0, then its scan code) and the echo goes wherever the caller writes, so a
// BIOS console and a DOS program edit alike.
class LineEditor {
 public:
  using KeySource = std::function<uint8_t()>;
  using Echo = std::function<void(std::string_view)>;
  LineEditor(KeySource key, Echo echo) : key_(std::move(key)), echo_(std::move(echo)) {}
  // Until Enter, which is neither echoed nor stored; at most `max` characters. With a history
  // the line is also added to it.
  std::string read(size_t max, LineHistory* history = nullptr);

 private:
  void replace(std::string& line, std::string_view with);
  KeySource key_;
  Echo echo_;
};

class Console {
 public:
  explicit Console(Machine& m);

  // Screen coordinates, 1-based. The window starts as the whole screen.
  void window(int left, int top, int right, int bottom);
  int windowLeft() const { return left_; }
  int windowTop() const { return top_; }
  int windowRight() const { return right_; }
  int windowBottom() const { return bottom_; }
  int screenRows() const;

  // Window coordinates, 1-based.
  void gotoXY(int x, int y);
  int whereX() const;
  int whereY() const;

  uint8_t attribute() const { return attr_; }
  void setAttribute(uint8_t a) { attr_ = a; }

  // Writes code page 437 text: CR, LF, BS and BEL act, everything else is a glyph.
  void write(std::string_view text);
  void writeChar(uint8_t ch);
  void writeLine(std::string_view text);  // text, then CR LF
  void clearScreen();                     // the window, in the current attribute; cursor home
  void clearToEndOfLine();
  void insertLine();
  void deleteLine();

  uint8_t readKey();  // an extended key gives 0, then its scan code on the next call
  bool keyPressed();
  // Reads a line with echo until Enter, edited as LineEditor does, then goes to the next line;
  // at most `max` characters. Recall (Up, Down, F3) comes from the caller's history, if any.
  std::string readLine(size_t max = 127, LineHistory* history = nullptr);

  void delay(uint32_t ms);
  // Programs timer channel 2 and opens the speaker gate; 18 Hz and below do nothing.
  void sound(uint32_t hz);
  void noSound();

  void setCursorShape(uint16_t shape);  // INT 10h 01h
  uint16_t cursorShape();               // INT 10h 03h
  FarPtr screenCells() const;           // B000:0000 in mode 7, B800:0000 otherwise

 private:
  void newLine();
  void syncCursor();
  Machine& m_;
  int left_ = 1, top_ = 1, right_ = 80, bottom_ = 25;
  int x_ = 1, y_ = 1;
  uint8_t attr_ = 0x07;
  uint8_t pending_scan_ = 0;
};

}  // namespace pc
