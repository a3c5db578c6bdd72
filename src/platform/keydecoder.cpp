#include "platform/keydecoder.h"

#include <array>

#include "platform/cp437.h"

namespace cv {
namespace {

using Kind = DecodedKey::Kind;

constexpr KeyCode kNone = 0xFFFF;  // a key with no PC code in this combination

// Modifier bits, as xterm counts them: the parameter is 1 + the bit set.
constexpr unsigned kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

// The PC codes of one key, plain and with each modifier. When several modifiers are held,
// Alt wins over Ctrl and Ctrl over Shift, as in the PC BIOS.
struct KeyForms {
  KeyCode plain, shift, ctrl, alt;
};

KeyCode Pick(const KeyForms& k, unsigned mods) {
  if (mods & kAlt) return k.alt;
  if (mods & kCtrl) return k.ctrl;
  if (mods & kShift) return k.shift;
  return k.plain;
}

constexpr KeyForms kPrtSc{kNone, kNone, key::CtrlPrtSc, kNone};
constexpr KeyForms kUp{key::Up, key::Up, key::CtrlUp, kNone};
constexpr KeyForms kDown{key::Down, key::Down, key::CtrlDown, kNone};
constexpr KeyForms kLeft{key::Left, key::Left, key::CtrlLeft, kNone};
constexpr KeyForms kRight{key::Right, key::Right, key::CtrlRight, kNone};
constexpr KeyForms kHome{key::Home, key::Home, key::CtrlHome, kNone};
constexpr KeyForms kEnd{key::End, key::End, key::CtrlEnd, kNone};
constexpr KeyForms kPgUp{key::PgUp, key::PgUp, key::CtrlPgUp, kNone};
constexpr KeyForms kPgDn{key::PgDn, key::PgDn, key::CtrlPgDn, kNone};
constexpr KeyForms kIns{key::Ins, key::Ins, kNone, kNone};
constexpr KeyForms kDel{key::Del, key::Del, key::CtrlDel, kNone};
constexpr KeyForms kTab{key::Tab, key::BkTab, key::CtrlTab, kNone};
constexpr KeyForms kEnter{key::Enter, key::Enter, key::CtrlEnter, kNone};
constexpr KeyForms kBkSpc{key::BkSpc, key::BkSpc, key::CtrlBkSpc, kNone};
constexpr KeyForms kEsc{key::Esc, key::Esc, kNone, kNone};
constexpr KeyForms kGreyPlus{key::GreyPlus, key::GreyPlus, kNone, kNone};
constexpr KeyForms kNoKey{kNone, kNone, kNone, kNone};

constexpr KeyForms FKey(int n) {
  return {key::Fn(n), key::ShiftFn(n), key::CtrlFn(n), key::AltFn(n)};
}
// F-keys that arrive already shifted (Linux console and rxvt send F11..F20 for Shift-F1..F10).
constexpr KeyForms ShiftedFKey(int n) {
  return {key::ShiftFn(n), key::ShiftFn(n), key::CtrlFn(n), key::AltFn(n)};
}

unsigned ModsFromParam(long param) {
  if (param < 2) return 0;
  const unsigned bits = static_cast<unsigned>(param - 1);
  unsigned mods = bits & (kShift | kAlt | kCtrl);
  if (bits & kMeta) mods |= kAlt;
  return mods;
}

DecodedKey Key(KeyCode code, size_t used) {
  if (code == kNone) return {Kind::Skip, 0, used};
  return {Kind::Key, code, used};
}
DecodedKey Skip(size_t used) { return {Kind::Skip, 0, used}; }
DecodedKey NeedMore() { return {Kind::NeedMore, 0, 0}; }

bool IsLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

// Alt with a digit, '-' or '=': the PC codes 0x0178 (Alt-1) .. 0x0183 (Alt-=).
KeyCode AltSymbol(char32_t c) {
  if (c >= '1' && c <= '9') return static_cast<KeyCode>(0x0178 + (c - '1'));
  if (c == '0') return 0x0181;
  if (c == '-') return 0x0182;
  if (c == '=') return 0x0183;
  return kNone;
}

// Ctrl with a non-letter: the control characters a PC keyboard gives.
KeyCode CtrlSymbol(char32_t c) {
  switch (c) {
    case '2':
    case '@':
    case ' ':
      return key::Nul;
    case '\\':
      return 0x001C;
    case ']':
      return 0x001D;
    case '6':
    case '^':
      return 0x001E;
    case '-':
    case '_':
      return 0x001F;
    default:
      return kNone;
  }
}

// A key reported as a Unicode code point with modifiers (CSI code;mods u and
// CSI 27;mods;code ~).
KeyCode CodepointKey(long cp, unsigned mods) {
  switch (cp) {
    case 13:
      return Pick(kEnter, mods);
    case 9:
      return Pick(kTab, mods);
    case 27:
      return Pick(kEsc, mods);
    case 8:
    case 127:
      return Pick(kBkSpc, mods);
    case 57413:
      return Pick(kGreyPlus, mods);  // the keypad + as some terminals report it
    case 57361:  // Print Screen as kitty's protocol reports it: only Ctrl-PrtSc is a key
      return Pick(kPrtSc, mods);
    default:
      break;
  }
  if (cp < 32 || cp > 0x10FFFF) return kNone;
  const auto c = static_cast<char32_t>(cp);
  if (IsLetter(c)) {
    if (mods & kAlt) return key::Alt(static_cast<char>(c));
    if (mods & kCtrl) return key::Ctrl(static_cast<char>(c));
    if ((mods & kShift) && c >= 'a' && c <= 'z') return static_cast<KeyCode>(c - 32);
    return static_cast<KeyCode>(c);
  }
  if (mods & kAlt) return AltSymbol(c);
  if (mods & kCtrl) return CtrlSymbol(c);
  const auto b = UnicodeToCp437(c);
  return b ? key::Char(*b) : kNone;
}

// CSI n ~ (and the rxvt finals ^ $ @): the editing keys and function keys by number.
KeyForms TildeKey(long n, bool hasModParam) {
  switch (n) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kIns;
    case 3:
      return kDel;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPgUp;
    case 6:
      return kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FKey(static_cast<int>(n - 10));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FKey(static_cast<int>(n - 11));
    default:
      break;
  }
  // F11..F20 as Shift-F1..F10; with an xterm modifier parameter they are xterm's own
  // F11 and beyond, which a PC keyboard of this program does not have.
  if (hasModParam) return kNoKey;
  static constexpr std::array<long, 10> kShifted = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
  for (size_t i = 0; i < kShifted.size(); ++i)
    if (kShifted[i] == n) return ShiftedFKey(static_cast<int>(i + 1));
  return kNoKey;
}

// Letter finals of CSI (and of SS3 where they agree).
const KeyForms* LetterKey(char final) {
  switch (final) {
    case 'A':
      return &kUp;
    case 'B':
      return &kDown;
    case 'C':
      return &kRight;
    case 'D':
      return &kLeft;
    case 'H':
      return &kHome;
    case 'F':
      return &kEnd;
    default:
      break;
  }
  static constexpr std::array<KeyForms, 4> kF1to4 = {FKey(1), FKey(2), FKey(3), FKey(4)};
  if (final >= 'P' && final <= 'S') return &kF1to4[final - 'P'];
  return nullptr;
}

constexpr long kParamCap = 1000000;  // larger numbers are clamped; no key has them
constexpr size_t kMaxSequence = 64;  // a longer unfinished sequence is garbage

// ESC [ ... : parameters, intermediates, one final byte.
DecodedKey DecodeCsi(std::string_view b, bool atEnd) {
  size_t i = 2;
  if (i >= b.size()) return atEnd ? Skip(b.size()) : NeedMore();
  if (b[i] == '[') {  // Linux console F1..F5: ESC [ [ A..E
    if (i + 1 >= b.size()) return atEnd ? Skip(b.size()) : NeedMore();
    const char f = b[i + 1];
    if (f >= 'A' && f <= 'E') return Key(key::Fn(f - 'A' + 1), 4);
    return Skip(f >= 0x20 && f <= 0x7E ? 4 : 3);
  }
  const size_t paramStart = i;
  while (i < b.size() && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
  const size_t paramEnd = i;
  // rxvt ends Shift forms of CSI n with '$', which is otherwise an intermediate byte.
  const bool rxvtShift = i < b.size() && b[i] == '$' && paramEnd > paramStart &&
                         IsDigit(static_cast<unsigned char>(b[paramStart]));
  size_t interStart = i;
  if (!rxvtShift)
    while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x2F) ++i;
  if (i >= b.size()) {
    if (atEnd || i >= kMaxSequence) return Skip(b.size());
    return NeedMore();
  }
  const auto final = static_cast<unsigned char>(b[i]);
  if (!rxvtShift && (final < 0x40 || final > 0x7E)) return Skip(i);  // malformed: drop up to it
  const size_t used = i + 1;
  if (i - 2 >= kMaxSequence) return Skip(used);
  if (!rxvtShift && i > interStart) return Skip(used);  // intermediates: no key has them

  const std::string_view paramText = b.substr(paramStart, paramEnd - paramStart);
  if (!paramText.empty() && !IsDigit(static_cast<unsigned char>(paramText[0])) &&
      paramText[0] != ';')
    return Skip(used);  // private parameters: reports and mouse events, not keys

  // Parameters: numbers separated by ';'; a ':' starts sub-parameters, which are ignored.
  std::array<long, 4> p{};
  size_t count = 0;
  bool inSub = false;
  long value = 0;
  bool any = false;
  for (char c : paramText) {
    if (c == ';') {
      if (count < p.size()) p[count] = value;
      ++count;
      value = 0;
      inSub = false;
      any = true;
    } else if (c == ':') {
      inSub = true;
    } else if (IsDigit(static_cast<unsigned char>(c)) && !inSub) {
      value = value * 10 + (c - '0');
      if (value > kParamCap) value = kParamCap;
      any = true;
    } else if (!IsDigit(static_cast<unsigned char>(c))) {
      return Skip(used);
    }
  }
  if (any) {
    if (count < p.size()) p[count] = value;
    ++count;
  }
  const unsigned modParam = count >= 2 ? ModsFromParam(p[1]) : 0;

  switch (final) {
    case '~':
    case '^':
    case '$':
    case '@': {
      if (p[0] == 27 && count >= 3) return Key(CodepointKey(p[2], modParam), used);
      unsigned mods = modParam;
      if (final == '^') mods |= kCtrl;
      if (final == '$') mods |= kShift;
      if (final == '@') mods |= kCtrl | kShift;
      return Key(Pick(TildeKey(p[0], count >= 2), mods), used);
    }
    case 'u':
      return Key(CodepointKey(p[0], modParam), used);
    case 'Z':
      return Key(key::BkTab, used);
    case 'a':
      return Key(Pick(kUp, kShift), used);  // rxvt Shift-arrows
    case 'b':
      return Key(Pick(kDown, kShift), used);
    case 'c':
      return Key(Pick(kRight, kShift), used);
    case 'd':
      return Key(Pick(kLeft, kShift), used);
    default:
      break;
  }
  if (const KeyForms* k = LetterKey(static_cast<char>(final)))
    return Key(Pick(*k, modParam), used);
  return Skip(used);
}

// ESC O x: application cursor keys, F1..F4, the application keypad.
DecodedKey DecodeSs3(std::string_view b, bool atEnd) {
  size_t i = 2;
  if (i >= b.size()) return atEnd ? Key(key::Alt('O'), 2) : NeedMore();  // Alt-Shift-O
  long modNumber = 0;  // some terminals put the modifier number between O and the final
  while (i < b.size() && IsDigit(static_cast<unsigned char>(b[i])) && i < 8) {
    modNumber = modNumber * 10 + (b[i] - '0');
    ++i;
  }
  if (i >= b.size()) return atEnd ? Skip(b.size()) : NeedMore();
  const char f = b[i];
  const size_t used = i + 1;
  if (f < 0x40 || f > 0x7E) return Skip(i > 2 ? i : 2);
  const unsigned mods = ModsFromParam(modNumber);
  if (const KeyForms* k = LetterKey(f)) return Key(Pick(*k, mods), used);
  switch (f) {
    case 'a':
      return Key(key::CtrlUp, used);  // rxvt Ctrl-arrows
    case 'b':
      return Key(key::CtrlDown, used);
    case 'c':
      return Key(key::CtrlRight, used);
    case 'd':
      return Key(key::CtrlLeft, used);
    case 'k':
      return Key(Pick(kGreyPlus, mods), used);
    case 'M':
      return Key(Pick(kEnter, mods), used);  // keypad Enter
    case 'j':
      return Key('*', used);
    case 'l':
      return Key(',', used);
    case 'm':
      return Key('-', used);
    case 'n':
      return Key('.', used);
    case 'o':
      return Key('/', used);
    case 'X':
      return Key('=', used);
    default:
      break;
  }
  if (f >= 'p' && f <= 'y') return Key(static_cast<KeyCode>('0' + (f - 'p')), used);
  return Skip(used);
}

DecodedKey DecodeEscape(std::string_view b, bool atEnd) {
  if (b.size() < 2) return atEnd ? Key(key::Esc, 1) : NeedMore();
  const auto next = static_cast<unsigned char>(b[1]);
  if (next == '[') return DecodeCsi(b, atEnd);
  if (next == 'O') return DecodeSs3(b, atEnd);
  if (next == 0x1B) return Key(key::Esc, 1);  // Esc pressed twice: the first is Esc
  if (IsLetter(next)) return Key(key::Alt(static_cast<char>(next)), 2);
  if (next >= 0x20 && next < 0x7F) return Key(AltSymbol(next), 2);
  if (next >= 0x80) return Skip(1);  // Alt with a non-ASCII character: type the character
  return Skip(2);                    // Alt with a control key: no PC code
}

// One UTF-8 character, converted to code page 437.
DecodedKey DecodeUtf8Char(std::string_view b, bool atEnd) {
  const auto b0 = static_cast<unsigned char>(b[0]);
  size_t len;
  char32_t cp;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else
    return Skip(1);  // a stray continuation byte or an invalid lead byte
  for (size_t k = 1; k < len; ++k) {
    if (k >= b.size()) return atEnd ? Skip(1) : NeedMore();
    const auto c = static_cast<unsigned char>(b[k]);
    if ((c & 0xC0) != 0x80) return Skip(1);
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr std::array<char32_t, 5> kMin = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return Skip(len);
  const auto ch = UnicodeToCp437(cp);
  return ch ? Key(key::Char(*ch), len) : Skip(len);
}

}  // namespace

DecodedKey DecodeKey(std::string_view b, bool atEnd, const KeyDecoderOptions& options) {
  if (b.empty()) return NeedMore();
  const auto c = static_cast<unsigned char>(b[0]);
  switch (c) {
    case 0x00:
      return Key(key::Nul, 1);
    case 0x08:
      return Key(options.eraseIsDel ? key::CtrlBkSpc : key::BkSpc, 1);
    case 0x09:
      return Key(key::Tab, 1);
    case 0x0A:
    case 0x0D:
      return Key(key::Enter, 1);
    case 0x1B:
      return DecodeEscape(b, atEnd);
    case 0x7F:
      return Key(key::BkSpc, 1);
    default:
      break;
  }
  if (c <= 0x1A) return Key(static_cast<KeyCode>(0x0200 + c), 1);  // Ctrl-letters
  if (c < 0x80) return Key(c, 1);  // 0x1C..0x1F as themselves, and printable ASCII
  return DecodeUtf8Char(b, atEnd);
}

}  // namespace cv
