// Code page 437 <-> Unicode. Every one of the 256 codes is a printable glyph on the
// screen (control codes 0-31 and 127 as their PC symbols, 0 as a blank).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cv {

// The Unicode code point shown for a CP437 byte.
char32_t Cp437ToUnicode(uint8_t ch);

// The CP437 byte for a code point, if CP437 has it. ASCII maps to itself; a blank
// maps to 0x20, never to 0.
std::optional<uint8_t> UnicodeToCp437(char32_t cp);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);

// CP437 bytes to UTF-8 text.
std::string Cp437ToUtf8(std::string_view cp437);

// Decodes one UTF-8 sequence starting at text[pos]; advances pos. Returns nothing for a
// malformed sequence (pos then advances by one byte).
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& pos);

// UTF-8 text to CP437 bytes; nothing when a character has no CP437 form or the UTF-8 is
// malformed. `badIndex` (if given) receives the 0-based character index of the first bad one.
std::optional<std::string> Utf8ToCp437(std::string_view utf8, size_t* badIndex = nullptr);

// True when the two texts differ at most in the case of the letters a-z (names of fields
// and devices compare so); other bytes must be equal.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b);
// The text with a-z turned to A-Z: equal for two texts that SameIgnoringAsciiCase finds same.
std::string FoldedAsciiCase(std::string_view text);

}  // namespace cv
