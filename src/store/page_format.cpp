/*
 * Encodes keys and values as page tokens and copies them back out of decoded ones. The Append
 * functions hold the byte layout and the Encode functions wrap them; EntryTokenSize makes the same
 * choice of form, so the two must change together.
 */
#include "store/page_format.h"

namespace cv {

std::string Token::Key(const uint8_t* page) const {
  // A short entry keeps its key in the tag, so the page has no key bytes to copy.
  if (kind == TokenKind::ShortEntry) return std::string(1, static_cast<char>(shortKey));
  return std::string(reinterpret_cast<const char*>(page + 9 + keyPos), keyLen);
}

std::string Token::Value(const uint8_t* page) const {
  return std::string(reinterpret_cast<const char*>(page + 9 + valuePos), valueLen);
}

int EntryTokenSize(std::string_view key, std::string_view value) {
  if (value.empty()) return 1 + static_cast<int>(key.size());
  if (key.size() == 1 && static_cast<uint8_t>(key[0]) <= 63)
    return 2 + static_cast<int>(value.size());
  return 2 + static_cast<int>(key.size() + value.size());
}

// The key length shares the tag with two kind bits, so a key has at most 63 bytes, and a value at
// most 255; the caller sees to both. Key 05 with value "ab" gives 45 02 61 62.
void AppendEntry(std::string& out, std::string_view key, std::string_view value) {
  if (value.empty()) {
    out += static_cast<char>(0x80 | key.size());
    out += key;
  } else if (key.size() == 1 && static_cast<uint8_t>(key[0]) <= 63) {
    out += static_cast<char>(0x40 | static_cast<uint8_t>(key[0]));
    out += static_cast<char>(value.size());
    out += value;
  } else {
    out += static_cast<char>(key.size());
    out += key;
    out += static_cast<char>(value.size());
    out += value;
  }
}

void AppendGroupOpen(std::string& out, std::string_view key) {
  out += static_cast<char>(0xC0 | key.size());
  out += key;
}

std::string EncodeEntry(std::string_view key, std::string_view value) {
  std::string out;
  AppendEntry(out, key, value);
  return out;
}

std::string EncodeGroupOpen(std::string_view key) {
  std::string out;
  AppendGroupOpen(out, key);
  return out;
}

std::string MakeKey(std::initializer_list<std::string_view> components) {
  std::string out;
  for (auto c : components) {
    out += static_cast<char>(c.size());
    out += c;
  }
  return out;
}

std::string KeyByte(uint8_t n) { return std::string{'\x01', static_cast<char>(n)}; }

}  // namespace cv
