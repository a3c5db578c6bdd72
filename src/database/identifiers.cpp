#include "database/identifiers.h"

#include "database/catalogue.h"
#include "store/store.h"
#include "store/page_format.h"

namespace cv {

namespace {
// For an identifier of n bytes (index n): the first byte that makes it grow, and the
// lowest first byte of that length.
constexpr int kLimit[] = {0, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0x100};
constexpr int kLower[] = {0, 0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
constexpr size_t kMaxIdBytes = 8;
}  // namespace

void IncrementId(std::string& id) {
  std::string bytes = id.size() > 1 ? id.substr(1) : std::string();
  if (bytes.empty() || bytes.size() > kMaxIdBytes) {
    id = std::string("\x01\x01", 2);
    return;
  }
  const size_t n = bytes.size();
  std::string next = bytes;
  size_t i = n;
  while (i > 0) {
    --i;
    const int b = static_cast<uint8_t>(next[i]) + 1;
    next[i] = static_cast<char>(b & 0xFF);
    if (b <= 0xFF) break;
    if (i == 0) return;  // all FF: no identifier follows
  }
  const int first = static_cast<uint8_t>(next[0]);
  if (n < kMaxIdBytes && first >= kLimit[n])
    next.insert(next.begin() + 1, static_cast<char>(first - kLower[n]));
  id = OneComponentKey(next);
}

std::string NextId(Store& store, int slot) {
  std::string id = store.StoreValue(slot, KeyByte(cat::Counter));
  IncrementId(id);
  store.StorePut(slot, KeyByte(cat::Counter), id);
  return id;
}

void MakeComponent(std::string& s) { s.insert(s.begin(), static_cast<char>(s.size())); }

}  // namespace cv
