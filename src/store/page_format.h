// The bytes of a store page. A page is 512 bytes: a 10-byte header of five 16-bit
// little-endian words, then the token area of 502 bytes addressed by positions 1..502
// (position p is page offset 9 + p).
//
//   offset  name   leaf / index page                 page 1 (root)            free page
//   0       level  0 leaf, 1.. index                 level of the root (>= 1) stale
//   2       prev   previous page of the level, 0     head of the free list    next free page
//   4       next   next page of the level, 0         number of pages in file  stale
//   6       first  position of the first own token   1                        stale
//   8       used   bytes used in the token area      as on other pages        stale
//
// Tokens (tag byte first; L = low six bits of the tag):
//   C0          group end
//   C0+L, L>=1  group opening, L key bytes; the group's tokens follow up to its end
//   00+L        entry: L key bytes, value length V, V bytes (L = 0: the empty key)
//   40+b        short entry: key is the single byte b (0..63): V, V bytes (V > 0)
//   80+L        empty entry: L key bytes, empty value
// On index pages every value is a 2-byte little-endian child page number.
// A page that starts inside groups begins with one group-opening token per open group
// (the context header, outermost first); `first` points just past it.
//
// DecodeToken checks every length against the page's `used`: damage is reported, never
// read past.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace cv {

constexpr int kPageSize = 512;
constexpr int kHeaderSize = 10;
constexpr int kTokenArea = 502;
constexpr uint8_t kGroupEnd = 0xC0;
constexpr std::string_view kStoreStamp = "HBAM1205DEC84";

inline uint16_t GetWord(const uint8_t* page, int offset) {
  return static_cast<uint16_t>(page[offset] | (page[offset + 1] << 8));
}
inline void SetWord(uint8_t* page, int offset, uint16_t value) {
  page[offset] = static_cast<uint8_t>(value & 0xFF);
  page[offset + 1] = static_cast<uint8_t>(value >> 8);
}

namespace hdr {
constexpr int Level = 0;
constexpr int Prev = 2;  // page 1: free-list head
constexpr int Next = 4;  // page 1: page count
constexpr int First = 6;
constexpr int Used = 8;
}  // namespace hdr

// The byte at token position p (1-based).
inline uint8_t& PosByte(uint8_t* page, int pos) { return page[9 + pos]; }
inline uint8_t PosByte(const uint8_t* page, int pos) { return page[9 + pos]; }

enum class TokenKind : uint8_t { GroupEnd, GroupOpen, Entry, ShortEntry, EmptyEntry };

// One decoded token. Positions are token positions on the page.
struct Token {
  TokenKind kind = TokenKind::GroupEnd;
  int start = 0;   // position of the tag
  int end = 0;     // position after the token
  int keyPos = 0;  // position of the key bytes (ShortEntry: none, see shortKey)
  int keyLen = 0;
  uint8_t shortKey = 0;  // the key byte of a ShortEntry
  int valuePos = 0;      // position of the value bytes (after the length byte)
  int valueLen = 0;
  bool isEntry() const {
    return kind == TokenKind::Entry || kind == TokenKind::ShortEntry ||
           kind == TokenKind::EmptyEntry;
  }
  // The key bytes of the token (for a short entry, the single byte).
  std::string Key(const uint8_t* page) const;
  std::string Value(const uint8_t* page) const;
};

// Decodes the token starting at position `pos`; `limit` is the last valid position (the
// page's `used`). False when the token does not lie wholly inside 1..limit (damage). Inline:
// every scan of a page runs through it.
inline bool DecodeToken(const uint8_t* page, int pos, int limit, Token& t) {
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

// Size in bytes of the token that stores (key, value) as an entry in its shortest form,
// and the encoding itself.
int EntryTokenSize(std::string_view key, std::string_view value);
std::string EncodeEntry(std::string_view key, std::string_view value);
std::string EncodeGroupOpen(std::string_view key);
// The same, appended to `out`.
void AppendEntry(std::string& out, std::string_view key, std::string_view value);
void AppendGroupOpen(std::string& out, std::string_view key);

// Key helpers: a StoreKey is a sequence of components (length 1..63, then the bytes); a
// component of length 0 at the end names a group.
std::string MakeKey(std::initializer_list<std::string_view> components);
// The one-byte component holding the number n, e.g. KeyByte(5) == "\x01\x05".
std::string KeyByte(uint8_t n);

}  // namespace cv
