// Key codes: one 16-bit value per keystroke. High byte 0x00: a character (CP437);
// 0x01: an extended key by PC scan code; 0x02: a Ctrl-letter (0x0201 Ctrl-A .. 0x021A).
// These values are stored in macros inside database files: they are a contract.
#pragma once
#include <cstdint>

namespace cv {

using KeyCode = uint16_t;

namespace key {
constexpr KeyCode Nul = 0x0000;  // Ctrl-2
constexpr KeyCode CtrlTab = 0x0010;
constexpr KeyCode Enter = 0x0101;
constexpr KeyCode Esc = 0x0102;
constexpr KeyCode Tab = 0x0103;
constexpr KeyCode BkSpc = 0x0104;
constexpr KeyCode CtrlUp = 0x010A;
constexpr KeyCode CtrlDown = 0x010B;
constexpr KeyCode CtrlDel = 0x010C;
constexpr KeyCode BkTab = 0x010F;
constexpr KeyCode F1 = 0x013B;
constexpr KeyCode F2 = 0x013C;
constexpr KeyCode F3 = 0x013D;
constexpr KeyCode F4 = 0x013E;
constexpr KeyCode F5 = 0x013F;
constexpr KeyCode F6 = 0x0140;
constexpr KeyCode F7 = 0x0141;
constexpr KeyCode F8 = 0x0142;
constexpr KeyCode F9 = 0x0143;
constexpr KeyCode F10 = 0x0144;
constexpr KeyCode GreyPlus = 0x0144;  // the keypad + gives the code of F10
constexpr KeyCode Home = 0x0147;
constexpr KeyCode Up = 0x0148;
constexpr KeyCode PgUp = 0x0149;
constexpr KeyCode Left = 0x014B;
constexpr KeyCode Right = 0x014D;
constexpr KeyCode End = 0x014F;
constexpr KeyCode Down = 0x0150;
constexpr KeyCode PgDn = 0x0151;
constexpr KeyCode Ins = 0x0152;
constexpr KeyCode Del = 0x0153;
constexpr KeyCode ShiftF1 = 0x0154;  // .. ShiftF10 = 0x015D
constexpr KeyCode CtrlF1 = 0x015E;   // .. CtrlF10 = 0x0167
constexpr KeyCode AltF1 = 0x0168;    // .. AltF10 = 0x0171
constexpr KeyCode CtrlPrtSc = 0x0172;
constexpr KeyCode CtrlLeft = 0x0173;
constexpr KeyCode CtrlRight = 0x0174;
constexpr KeyCode CtrlEnd = 0x0175;
constexpr KeyCode CtrlPgDn = 0x0176;
constexpr KeyCode CtrlHome = 0x0177;
constexpr KeyCode CtrlPgUp = 0x0184;
constexpr KeyCode CtrlEnter = 0x020A;  // Ctrl-J
constexpr KeyCode CtrlBkSpc = 0x0208;  // Ctrl-H
// Made by the menu driver only.
constexpr KeyCode MenuAccept = 0x01FD;
constexpr KeyCode MenuIgnore = 0x01FF;

// F1..F10 with n = 1..10, and their shifted forms.
constexpr KeyCode Fn(int n) { return static_cast<KeyCode>(F1 + n - 1); }
constexpr KeyCode ShiftFn(int n) { return static_cast<KeyCode>(ShiftF1 + n - 1); }
constexpr KeyCode CtrlFn(int n) { return static_cast<KeyCode>(CtrlF1 + n - 1); }
constexpr KeyCode AltFn(int n) { return static_cast<KeyCode>(AltF1 + n - 1); }
// Ctrl-A .. Ctrl-Z for letter 'A'..'Z' (or lower case).
constexpr KeyCode Ctrl(char letter) {
  return static_cast<KeyCode>(0x0200 + ((letter | 0x20) - 'a' + 1));
}
// Alt-A .. Alt-Z: extended keys by the letter's scan code on a US keyboard.
KeyCode Alt(char letter);
// The letter of an Alt-letter key code, or 0 when the code is not one.
char AltLetter(KeyCode code);
// A plain character key.
constexpr KeyCode Char(uint8_t ch) { return ch; }
constexpr bool IsChar(KeyCode k) { return (k >> 8) == 0; }
}  // namespace key

}  // namespace cv
