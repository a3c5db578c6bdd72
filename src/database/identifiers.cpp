#include "database/identifiers.h"

#include "database/catalogue_keys.h"
#include "store/page_format.h"
#include "store/store.h"

namespace cv {

namespace {
// For an identifier of n bytes (index n): the first byte that makes it grow, and the
// lowest first byte of that length.
constexpr int kLimit[] = {0, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0x100};
constexpr int kLower[] = {0, 0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
constexpr size_t kMaxIdBytes = 8;

// The identifiers of one length n: the bytes as a big-endian number run from `first` to
// `last`, and the first of them stands at place `base` of the sequence.
struct IdRange {
  uint64_t first = 0, last = 0, base = 0;
};

IdRange RangeOf(size_t n) {
  IdRange r{0x01, 0x7F, 1};
  for (size_t len = 2; len <= n; ++len) {
    const uint64_t before = r.last - r.first + 1;
    const unsigned shift = static_cast<unsigned>(8 * (len - 1));
    r.base += before;
    r.first =
        (uint64_t{static_cast<unsigned>(kLower[len])} << shift) |
        (uint64_t{static_cast<unsigned>(kLimit[len - 1] - kLower[len - 1])} << (shift - 8));
    r.last = ((uint64_t{static_cast<unsigned>(kLimit[len] - 1)} << shift) |
              ((uint64_t{1} << shift) - 1));
  }
  return r;
}
}  // namespace

std::string IdentifierOfOrdinal(uint64_t ordinal) {
  for (size_t n = 1; n <= kMaxIdBytes && ordinal > 0; ++n) {
    const IdRange r = RangeOf(n);
    if (ordinal - r.base > r.last - r.first) continue;
    const uint64_t value = r.first + (ordinal - r.base);
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(value >> (8 * (n - 1 - i)));
    return out;
  }
  return {};
}

uint64_t OrdinalOfIdentifier(std::string_view component) {
  const size_t n = component.size();
  if (n < 1 || n > kMaxIdBytes) return 0;
  uint64_t value = 0;
  for (char c : component) value = (value << 8) | static_cast<uint8_t>(c);
  const IdRange r = RangeOf(n);
  if (value < r.first || value > r.last) return 0;
  return r.base + (value - r.first);
}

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

void RaiseIdCounter(Store& store, int slot, std::string_view id) {
  // The component bytes of the one-component keys, in unsigned byte order.
  const auto component = [](std::string_view key) { return key.empty() ? key : key.substr(1); };
  std::string counter;
  if (store.StoreGet(slot, KeyByte(cat::Counter), counter) &&
      component(counter).compare(component(id)) >= 0)
    return;
  store.StorePut(slot, KeyByte(cat::Counter), id);
}

void MakeComponent(std::string& s) { s.insert(s.begin(), static_cast<char>(s.size())); }

}  // namespace cv
