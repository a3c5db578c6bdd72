/*
 * Drives DecodeKey with byte strings a terminal sends and checks three results: the kind (a key, a
 * skip or a request for more), the key code and the number of bytes used. The kKeys table feeds
 * three tests: whole sequences while more bytes may follow, the same ones once no more will come,
 * and each of their shorter prefixes. Other tests hold small tables of cut-off and malformed
 * input, where the byte count matters most, because it decides what the next call sees. The last
 * test runs the loop a caller needs: decode, retry with the final flag if asked to wait, then
 * advance by the used count.
 */
#include "platform/keydecoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace cv {
namespace {

using Kind = DecodedKey::Kind;

// One row of a decoding table. A row added to kKeys must also pass the prefix test below, so no
// shorter start of its bytes may already decode to a key while more input can follow.
struct KeyCase {
  const char* name;
  // A std::string rather than a char pointer, because the Ctrl-2 row is a single NUL byte. It is
  // built as std::string(1, '\0'); a plain literal would end at that byte and give an empty
  // string.
  std::string bytes;
  KeyCode expected;
};

// Complete sequences: each decodes to one key and consumes every byte.
const std::vector<KeyCase> kKeys = {
    // Plain bytes.
    {"letter", "a", 'a'},
    {"capital", "Z", 'Z'},
    {"space", " ", ' '},
    {"tilde", "~", '~'},
    {"cr is Enter", "\r", key::Enter},
    {"lf is Enter", "\n", key::Enter},
    {"tab", "\t", key::Tab},
    {"del is BkSpc", "\x7f", key::BkSpc},
    {"bs is BkSpc", "\x08", key::BkSpc},
    {"nul is Ctrl-2", std::string(1, '\0'), key::Nul},
    {"ctrl-a", "\x01", key::Ctrl('a')},
    {"ctrl-c is a key", "\x03", 0x0203},
    {"ctrl-z is a key", "\x1a", 0x021A},
    {"ctrl-backslash", "\x1c", 0x001C},
    {"ctrl-underscore", "\x1f", 0x001F},
    // UTF-8 to code page 437.
    {"e acute", "\xc3\xa9", 0x82},
    {"box double horizontal", "\xe2\x95\x90", 0xCD},
    {"smiley glyph", "\xe2\x98\xba", 0x01},
    {"no-break space", "\xc2\xa0", 0xFF},
    // xterm / tmux cursor keys, normal and application mode, with modifiers.
    {"up", "\x1b[A", key::Up},
    {"down", "\x1b[B", key::Down},
    {"right", "\x1b[C", key::Right},
    {"left", "\x1b[D", key::Left},
    {"ss3 up", "\x1bOA", key::Up},
    {"ss3 left", "\x1bOD", key::Left},
    {"ctrl-up", "\x1b[1;5A", key::CtrlUp},
    {"ctrl-down", "\x1b[1;5B", key::CtrlDown},
    {"ctrl-right", "\x1b[1;5C", key::CtrlRight},
    {"ctrl-left", "\x1b[1;5D", key::CtrlLeft},
    {"shift-up is up", "\x1b[1;2A", key::Up},
    {"ctrl-shift-right is ctrl-right", "\x1b[1;6C", key::CtrlRight},
    {"home", "\x1b[H", key::Home},
    {"end", "\x1b[F", key::End},
    {"ss3 home", "\x1bOH", key::Home},
    {"ss3 end", "\x1bOF", key::End},
    {"ctrl-home", "\x1b[1;5H", key::CtrlHome},
    {"ctrl-end", "\x1b[1;5F", key::CtrlEnd},
    // CSI n ~ editing keys.
    {"home tilde", "\x1b[1~", key::Home},
    {"ins", "\x1b[2~", key::Ins},
    {"del", "\x1b[3~", key::Del},
    {"end tilde", "\x1b[4~", key::End},
    {"pgup", "\x1b[5~", key::PgUp},
    {"pgdn", "\x1b[6~", key::PgDn},
    {"rxvt home", "\x1b[7~", key::Home},
    {"rxvt end", "\x1b[8~", key::End},
    {"ctrl-del", "\x1b[3;5~", key::CtrlDel},
    {"ctrl-pgup", "\x1b[5;5~", key::CtrlPgUp},
    {"ctrl-pgdn", "\x1b[6;5~", key::CtrlPgDn},
    {"shift-del is del", "\x1b[3;2~", key::Del},
    // Function keys.
    {"f1 ss3", "\x1bOP", key::F1},
    {"f2 ss3", "\x1bOQ", key::F2},
    {"f3 ss3", "\x1bOR", key::F3},
    {"f4 ss3", "\x1bOS", key::F4},
    {"f1 vt220", "\x1b[11~", key::F1},
    {"f4 vt220", "\x1b[14~", key::F4},
    {"f5", "\x1b[15~", key::F5},
    {"f6", "\x1b[17~", key::F6},
    {"f9", "\x1b[20~", key::F9},
    {"f10", "\x1b[21~", key::F10},
    {"shift-f1", "\x1b[1;2P", key::ShiftFn(1)},
    {"shift-f3", "\x1b[1;2R", key::ShiftFn(3)},
    {"ctrl-f4", "\x1b[1;5S", key::CtrlFn(4)},
    {"alt-f2", "\x1b[1;3Q", key::AltFn(2)},
    {"meta counts as alt", "\x1b[1;9Q", key::AltFn(2)},
    {"shift-f5", "\x1b[15;2~", key::ShiftFn(5)},
    {"ctrl-f10", "\x1b[21;5~", key::CtrlFn(10)},
    {"alt-f7", "\x1b[18;3~", key::AltFn(7)},
    {"alt wins over ctrl", "\x1b[18;7~", key::AltFn(7)},
    {"ss3 with modifier digit", "\x1bO5P", key::CtrlFn(1)},
    // Linux console.
    {"linux f1", "\x1b[[A", key::F1},
    {"linux f3", "\x1b[[C", key::F3},
    {"linux f5", "\x1b[[E", key::F5},
    // Linux console and rxvt Shift-F1..F10 (F11..F20).
    {"shifted f1", "\x1b[23~", key::ShiftFn(1)},
    {"shifted f3", "\x1b[25~", key::ShiftFn(3)},
    {"shifted f5", "\x1b[28~", key::ShiftFn(5)},
    {"shifted f10", "\x1b[34~", key::ShiftFn(10)},
    // rxvt modifier finals and letters.
    {"rxvt ctrl-f1", "\x1b[11^", key::CtrlFn(1)},
    {"rxvt ctrl-pgup", "\x1b[5^", key::CtrlPgUp},
    {"rxvt shift-f2", "\x1b[12$", key::ShiftFn(2)},
    {"rxvt ctrl-shift-f3", "\x1b[25^", key::CtrlFn(3)},
    {"rxvt ctrl-up", "\x1bOa", key::CtrlUp},
    {"rxvt ctrl-left", "\x1bOd", key::CtrlLeft},
    {"rxvt shift-down", "\x1b[b", key::Down},
    // Tab forms.
    {"bktab", "\x1b[Z", key::BkTab},
    {"ctrl-tab modifyOtherKeys", "\x1b[27;5;9~", key::CtrlTab},
    {"ctrl-tab csi u", "\x1b[9;5u", key::CtrlTab},
    {"shift-tab csi u", "\x1b[9;2u", key::BkTab},
    // Enter and BkSpc with Ctrl.
    {"ctrl-enter csi u", "\x1b[13;5u", key::CtrlEnter},
    {"ctrl-enter modifyOtherKeys", "\x1b[27;5;13~", key::CtrlEnter},
    {"ctrl-bkspc csi u", "\x1b[127;5u", key::CtrlBkSpc},
    {"ctrl-bkspc modifyOtherKeys", "\x1b[27;5;8~", key::CtrlBkSpc},
    {"csi u plain letter", "\x1b[97u", 'a'},
    {"csi u shift letter", "\x1b[97;2u", 'A'},
    {"csi u ctrl letter", "\x1b[99;5u", key::Ctrl('c')},
    {"csi u alt letter", "\x1b[120;3u", key::Alt('x')},
    {"csi u sub-parameters ignored", "\x1b[97:65;5u", key::Ctrl('a')},
    {"csi u caps lock bit ignored", "\x1b[13;69u", key::CtrlEnter},
    {"csi u esc", "\x1b[27u", key::Esc},
    {"ctrl-prtsc csi u (kitty)", "\x1b[57361;5u", key::CtrlPrtSc},
    // Keypad in application mode.
    {"grey plus", "\x1bOk", key::GreyPlus},
    {"keypad enter", "\x1bOM", key::Enter},
    {"keypad 7", "\x1bOw", '7'},
    {"keypad 0", "\x1bOp", '0'},
    {"keypad minus", "\x1bOm", '-'},
    // Alt as ESC prefix.
    {"alt-x", "\x1bx", key::Alt('x')},
    {"alt-q", "\x1bq", 0x0110},
    {"alt-p", "\x1bp", 0x0119},
    {"alt-a",
     "\x1b"
     "a",
     0x011E},
    {"alt-l", "\x1bl", 0x0126},
    {"alt-z", "\x1bz", 0x012C},
    {"alt-m", "\x1bm", 0x0132},
    {"alt-capital", "\x1bX", key::Alt('x')},
    {"alt-1",
     "\x1b"
     "1",
     0x0178},
    {"alt-0",
     "\x1b"
     "0",
     0x0181},
    {"alt-equals", "\x1b=", 0x0183},
};

// With the second argument false the decoder may still ask for more bytes. A complete sequence
// must not use that freedom: it has to give its key at once, or each keypress would wait for the
// timeout.
TEST(KeyDecoder, CompleteSequencesGiveTheirPcCode) {
  for (const auto& c : kKeys) {
    SCOPED_TRACE(c.name);
    const DecodedKey d = DecodeKey(c.bytes, false);
    // ASSERT ends the whole test at the first row of the wrong kind, since key means nothing
    // without Kind::Key. The EXPECT lines let the remaining rows run.
    ASSERT_EQ(d.kind, Kind::Key);
    EXPECT_EQ(d.key, c.expected) << std::hex << "got 0x" << d.key;
    // Ctrl-Up is the six bytes ESC [ 1 ; 5 A. If only five were counted as used, the A would come
    // back on the next call as a typed letter.
    EXPECT_EQ(d.used, c.bytes.size());
  }
}

// The same table with the final flag set. The flag may only change the answer for input that is
// still incomplete, so a timeout that fires just after the last byte does no harm.
TEST(KeyDecoder, SequencesDecodeTheSameWhenNoMoreBytesCome) {
  for (const auto& c : kKeys) {
    SCOPED_TRACE(c.name);
    const DecodedKey d = DecodeKey(c.bytes, true);
    ASSERT_EQ(d.kind, Kind::Key);
    EXPECT_EQ(d.key, c.expected);
    EXPECT_EQ(d.used, c.bytes.size());
  }
}

// A sequence can arrive split between reads at any byte, so each cut must give NeedMore, not a key
// or a skip. For ESC [ 3 ~ the cuts are ESC, ESC [ and ESC [ 3. The same holds for UTF-8: the
// first two bytes of a three-byte character also wait.
TEST(KeyDecoder, EveryProperPrefixOfASequenceAsksForMore) {
  for (const auto& c : kKeys) {
    if (c.bytes.size() < 2) continue;
    // Starts at one byte, so empty input is not covered here, and stops before the full length,
    // which the tests above cover.
    for (size_t n = 1; n < c.bytes.size(); ++n) {
      SCOPED_TRACE(std::string(c.name) + " prefix " + std::to_string(n));
      EXPECT_EQ(DecodeKey(c.bytes.substr(0, n), false).kind, Kind::NeedMore);
    }
  }
}

TEST(KeyDecoder, OnlyTheFirstKeyIsTaken) {
  // Three bytes make Down and the letters xyz must stay in the buffer: the count of 3 tells the
  // caller where the next key starts.
  const DecodedKey d = DecodeKey("\x1b[Bxyz", false);
  EXPECT_EQ(d.kind, Kind::Key);
  EXPECT_EQ(d.key, key::Down);
  EXPECT_EQ(d.used, 3u);
  // Esc pressed twice: one Esc at a time.
  const DecodedKey e = DecodeKey("\x1b\x1b", false);
  // Final is false here, yet the answer is Esc and not NeedMore: the second Esc already settles
  // that the first one stands alone. One byte is used, so the second is left to start a sequence
  // of its own.
  EXPECT_EQ(e.key, key::Esc);
  EXPECT_EQ(e.used, 1u);
}

// Esc is both a key and the first byte of the longer sequences, and the byte alone cannot tell
// which. Only the final flag decides: false waits, true gives the key.
TEST(KeyDecoder, LoneEscapeWaitsThenIsEsc) {
  EXPECT_EQ(DecodeKey("\x1b", false).kind, Kind::NeedMore);
  const DecodedKey d = DecodeKey("\x1b", true);
  EXPECT_EQ(d.kind, Kind::Key);
  EXPECT_EQ(d.key, key::Esc);
  EXPECT_EQ(d.used, 1u);
}

// Rows where the final flag turns a wait into an answer. An unfinished CSI or SS3 sequence is
// dropped whole, so that its digits are not typed as text. ESC O is the exception, as it is also a
// complete Alt key. A cut UTF-8 character loses only its lead byte; the byte after it is judged by
// the next call.
TEST(KeyDecoder, UnfinishedSequencesAtTheTimeoutAreDropped) {
  struct Cut {
    std::string bytes;
    Kind kind;
    // Zero in the Skip rows: the test also requires that a skipped sequence carries no key code.
    KeyCode key;
    size_t used;
  };
  const std::vector<Cut> cuts = {
      {"\x1b[", Kind::Skip, 0, 2},  {"\x1b[1;5", Kind::Skip, 0, 5},
      {"\x1b[[", Kind::Skip, 0, 3}, {"\x1bO", Kind::Key, key::Alt('O'), 2},  // Alt-Shift-O
      {"\x1bO5", Kind::Skip, 0, 3}, {"\xe2\x95", Kind::Skip, 0, 1},  // half a UTF-8 character
  };
  for (const auto& c : cuts) {
    SCOPED_TRACE(c.bytes);
    const DecodedKey d = DecodeKey(c.bytes, true);
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.key, c.key);
    EXPECT_EQ(d.used, c.used);
  }
}

// Terminals differ in which byte the BkSpc key sends. With eraseIsDel set, 0x7f is BkSpc, which
// leaves 0x08 to mean Ctrl-BkSpc. Without the option 0x08 is plain BkSpc, and the table above
// expects the same of 0x7f.
TEST(KeyDecoder, BackspaceByteFollowsTheTerminalsEraseCharacter) {
  const KeyDecoderOptions delErase{.eraseIsDel = true};
  EXPECT_EQ(DecodeKey("\x7f", false, delErase).key, key::BkSpc);
  EXPECT_EQ(DecodeKey("\x08", false, delErase).key, key::CtrlBkSpc);
  EXPECT_EQ(DecodeKey("\x08", false).key, key::BkSpc);
}

// Input that no further byte could turn into a key. The final flag stays false, so Skip must come
// at once and not after a wait.
TEST(KeyDecoder, UnknownAndMalformedInputIsSkipped) {
  struct Bad {
    const char* name;
    std::string bytes;
    // Bytes to throw away. It is smaller than the input where the offending byte may begin
    // something valid.
    size_t used;
  };
  // Two rules set the counts. A sequence that is well formed but has no key is dropped whole, such
  // as the 4 bytes of ESC [ 5 y. One that is broken off stops before the byte that broke it: ESC [
  // 1 followed by ESC [ A uses 3, and the next call sees a clean Up key. Likewise E2 41 uses 1 and
  // keeps the letter A. The huge parameter has twenty nines, more than 64 bits can hold, and must
  // still be read through to its final byte, 23 in all.
  const std::vector<Bad> bad = {
      {"unknown final", "\x1b[5y", 4},
      {"keypad 5", "\x1b[E", 3},
      {"xterm f11 with shift", "\x1b[23;2~", 7},
      {"unknown tilde number", "\x1b[99~", 5},
      {"empty tilde", "\x1b[~", 3},
      {"private parameters (mouse)", "\x1b[<0;10;5M", 10},
      {"device report", "\x1b[?1;2c", 7},
      {"intermediate byte", "\x1b[1 q", 5},
      {"control byte inside", "\x1b[1\x01", 3},
      {"esc inside a sequence", "\x1b[1\x1b[A", 3},
      {"unknown ss3", "\x1bOz", 3},
      {"linux console unknown", "\x1b[[Z", 4},
      {"alt with a control key", "\x1b\x01", 2},
      {"alt with del", "\x1b\x7f", 2},
      {"alt with punctuation", "\x1b,", 2},
      {"alt with non-ascii drops the esc", "\x1b\xc3\xa9", 1},
      {"stray continuation byte", "\x80", 1},
      {"invalid lead byte", "\xff", 1},
      {"overlong utf-8", "\xc0\xaf", 2},
      {"surrogate", "\xed\xa0\x80", 3},
      {"beyond unicode", "\xf4\x90\x80\x80", 4},
      {"broken utf-8", "\xe2\x41", 1},
      {"no cp437 form", "\xe2\x82\xac", 3},  // the euro sign
      {"csi u with no pc code", "\x1b[57399u", 8},
      {"prtsc without ctrl", "\x1b[57361u", 8},
      {"ctrl with a digit that has no code", "\x1b[27;5;49~", 10},
      {"bracketed paste marker", "\x1b[200~", 6},
      {"huge parameter", "\x1b[99999999999999999999~", 23},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    const DecodedKey d = DecodeKey(b.bytes, false);
    EXPECT_EQ(d.kind, Kind::Skip);
    EXPECT_EQ(d.used, b.used);
  }
}

// After ESC [ digits remain valid for as long as they come, so waiting for a final byte could hold
// up the input without end. The decoder has to give up at some length even with the final flag
// false. Only a lower bound of 64 used bytes is checked, not the exact limit.
TEST(KeyDecoder, AnEndlessSequenceIsDroppedNotAwaitedForever) {
  const std::string endless = "\x1b[" + std::string(200, '1');
  const DecodedKey d = DecodeKey(endless, false);
  EXPECT_EQ(d.kind, Kind::Skip);
  EXPECT_GE(d.used, 64u);
}

// Random bytes, biased towards the bytes sequences are made of: the decoder never reads
// past the buffer (checked by the sanitizer build), never stalls and uses bytes it was given.
TEST(KeyDecoder, RandomBytesAlwaysMakeProgress) {
  // The fixed seed makes a failure repeatable. The numbers are reduced with % and not with a
  // standard distribution, whose results may differ between libraries, while the output of mt19937
  // itself is fixed by the standard.
  std::mt19937 rng(12345);
  const std::string alphabet =
      "\x1b[O;0123456789~^$@ABCDHFPQRSZu:<?\x7f\x08\r\n\t\xc3\xa9\xe2\x95";
  for (int round = 0; round < 2000; ++round) {
    std::string buf;
    // Lengths run from 0 to 39; an empty buffer skips the loop below.
    const int len = static_cast<int>(rng() % 40);
    for (int i = 0; i < len; ++i)
      buf +=
          rng() % 4 == 0 ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    size_t pos = 0;
    int steps = 0;
    while (pos < buf.size()) {
      // A view into buf without a copy, valid because buf does not change until the next round.
      const std::string_view rest = std::string_view(buf).substr(pos);
      DecodedKey d = DecodeKey(rest, false);
      if (d.kind == Kind::NeedMore) {
        // NeedMore must use nothing, because the same bytes are handed in again on the next line.
        // Any count above zero would lose input.
        EXPECT_EQ(d.used, 0u);
        d = DecodeKey(rest, true);  // the console's timeout
      }
      // Holds for both paths: once the final flag is true, asking for more is not an allowed
      // answer.
      ASSERT_NE(d.kind, Kind::NeedMore) << "round " << round;
      // A count of zero would leave pos where it is and repeat the same call for ever.
      ASSERT_GE(d.used, 1u);
      // A count past the end would simply finish the loop and go unnoticed, so it is checked
      // before pos moves.
      ASSERT_LE(d.used, rest.size());
      pos += d.used;
      // With at least one byte used per step, 39 bytes take at most 39 steps; the limit of 1000 is
      // only a backstop.
      ASSERT_LT(++steps, 1000);
    }
  }
}

}  // namespace
}  // namespace cv
