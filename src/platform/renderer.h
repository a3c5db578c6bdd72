// Turns the 25x80 Screen into the bytes an ANSI terminal needs to show it. Pure: it writes
// nothing itself, it returns byte strings. The Renderer remembers what the terminal shows
// (cells, colour pen, cursor position, shape and visibility) so that Render emits only what
// changed: cursor moves to changed cells, a colour change only when the attribute differs
// from the last one drawn, the cursor placed and shaped at the end. After Invalidate (a
// resize, a screen the renderer did not draw) the next Render redraws every cell.
// Colours: attribute bits 0-3 are the foreground (bit 3 bright), bits 4-6 the background,
// bit 7 a bright background (blinking is off), mapped to the 16 ANSI colours. Characters
// are code page 437, sent as UTF-8 (control codes as their PC glyphs). The screen sits at
// the top left of the terminal.
#pragma once
#include <cstdint>
#include <string>

#include "platform/screen.h"

namespace cv {

// The SGR sequence that selects the colours of an attribute, e.g. "\x1b[36;40m" for 3.
std::string AttributeSgr(uint8_t attribute);

class Renderer {
 public:
  // `cursorShapes` false: never send DECSCUSR (the Linux console prints it).
  explicit Renderer(bool cursorShapes = true) : cursorShapes_(cursorShapes) {}

  // The bytes that bring the terminal from what it shows to `screen`; empty when nothing
  // changed. Afterwards the renderer takes `screen` as shown.
  std::string Render(const Screen& screen);
  // Forgets what the terminal shows: the next Render clears the terminal and draws all.
  void Invalidate();

 private:
  void MoveTo(std::string& out, int row, int col);

  bool cursorShapes_;
  Screen shown_;
  bool valid_ = false;
  int pen_ = -1;  // attribute the terminal draws with; -1 unknown
  int row_ = -1;  // terminal cursor position; -1 unknown
  int col_ = -1;
  int shape_ = -1;  // cursor shape shown; -1 unknown
};

// Sent once when the console takes over the terminal: the alternate screen, no line wrap,
// the application keypad (so that the grey + is told from '+'), hidden cursor, cleared.
inline constexpr char kTerminalEnter[] =
    "\x1b[?1049h\x1b[?7l\x1b=\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
// Undoes kTerminalEnter: colours, cursor shape and visibility, wrap, keypad, main screen.
inline constexpr char kTerminalLeave[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b>\x1b[?1049l";
// The same without the cursor shape, for terminals without DECSCUSR.
inline constexpr char kTerminalLeaveNoShapes[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b>\x1b[?1049l";

// What a terminal too small for the screen shows instead of it: a request to enlarge it,
// word-wrapped to `cols`, as many lines as fit in `rows`, hidden cursor.
std::string EnlargeRequest(int cols, int rows);

}  // namespace cv
