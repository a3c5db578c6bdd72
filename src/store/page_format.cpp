#include "store/page_format.h"

namespace cv {

std::string Token::Key(const uint8_t* page) const {
  if (kind == TokenKind::ShortEntry) return std::string(1, static_cast<char>(shortKey));
  return std::string(reinterpret_cast<const char*>(page + 9 + keyPos), keyLen);
}

std::string Token::Value(const uint8_t* page) const {
  return std::string(reinterpret_cast<const char*>(page + 9 + valuePos), valueLen);
}

bool DecodeToken(const uint8_t* page, int pos, int limit, Token& t) {
  if (limit > kTokenArea) limit = kTokenArea;
  if (pos < 1 || pos > limit) return false;
  const uint8_t tag = PosByte(page, pos);
  const int len = tag & 0x3F;
  t = Token{};
  t.start = pos;
  int p = pos + 1;
  switch (tag & 0xC0) {
    case 0xC0:
      if (len == 0) {
        t.kind = TokenKind::GroupEnd;
        t.end = p;
        return true;
      }
      t.kind = TokenKind::GroupOpen;
      break;
    case 0x80:
      t.kind = TokenKind::EmptyEntry;
      break;
    case 0x40:
      t.kind = TokenKind::ShortEntry;
      t.shortKey = static_cast<uint8_t>(len);
      t.keyLen = 1;
      break;
    default:
      t.kind = TokenKind::Entry;
      break;
  }
  if (t.kind != TokenKind::ShortEntry) {  // the key bytes follow the tag
    t.keyPos = p;
    t.keyLen = len;
    p += len;
  }
  if (t.kind == TokenKind::GroupOpen || t.kind == TokenKind::EmptyEntry) {  // no value
    if (p - 1 > limit) return false;
    t.end = p;
    return true;
  }
  if (p > limit) return false;  // the value length byte
  t.valueLen = PosByte(page, p);
  t.valuePos = p + 1;
  p += 1 + t.valueLen;
  if (p - 1 > limit) return false;
  t.end = p;
  return true;
}

int EntryTokenSize(std::string_view key, std::string_view value) {
  if (value.empty()) return 1 + static_cast<int>(key.size());
  if (key.size() == 1 && static_cast<uint8_t>(key[0]) <= 63)
    return 2 + static_cast<int>(value.size());
  return 2 + static_cast<int>(key.size() + value.size());
}

std::string EncodeEntry(std::string_view key, std::string_view value) {
  std::string out;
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
  return out;
}

std::string EncodeGroupOpen(std::string_view key) {
  std::string out;
  out += static_cast<char>(0xC0 | key.size());
  out += key;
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
