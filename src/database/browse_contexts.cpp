/*
 * Saves the state of a browsing screen as one entry per level and reads it back. Writing and
 * reading share one key builder, and the encoder and decoder must agree on every offset, so a
 * change to one needs the same change in the other. Deleting the last level also removes the group
 * that held it.
 */
#include "database/browse_contexts.h"

#include "database/catalogue.h"
#include "database/link_definitions.h"
#include "store/page_format.h"

namespace cv {

namespace {

// Twelve bytes of state and the length byte at offset 12; the record key starts right after them.
constexpr size_t kFixedBytes = 13;
constexpr uint8_t kFoundSetFlag = 1;
constexpr uint8_t kSortedFlag = 2;
constexpr uint8_t kChangedFlag = 4;

std::string ContextsPath() { return KeyByte(cat::Links) + KeyByte(linkcat::Contexts); }

// Low byte first: 300 is written as 44, 1.
void PutWord(std::string& out, uint16_t n) {
  out += static_cast<char>(n & 0xFF);
  out += static_cast<char>(n >> 8);
}
// The casts keep bytes from 128 up from being sign-extended into the other half of the word. The
// caller ensures that `at + 1` is inside `bytes`.
uint16_t Word(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                               static_cast<uint8_t>(bytes[at + 1]) << 8);
}

}  // namespace

std::string EncodeBrowseContext(const BrowseContext& c) {
  std::string out;
  out += static_cast<char>(c.db);
  out += static_cast<char>(c.screenMode);
  out += static_cast<char>((c.foundSet ? kFoundSetFlag : 0) | (c.sorted ? kSortedFlag : 0) |
                           (c.recordChanged ? kChangedFlag : 0));
  out += static_cast<char>(c.layout);
  PutWord(out, c.cursorRow);
  PutWord(out, c.cursorCol);
  PutWord(out, c.scrollRow);
  PutWord(out, c.scrollCol);
  // The length is not checked here; a key of more than 10 bytes would be written, but
  // DecodeBrowseContext would refuse it.
  out += static_cast<char>(c.record.size());
  out += c.record;
  return out;
}

bool DecodeBrowseContext(std::string_view bytes, BrowseContext& out) {
  if (bytes.size() < kFixedBytes) return false;
  const size_t n = static_cast<uint8_t>(bytes[12]);
  // The size must match exactly: with a 3-byte key only a value of 16 bytes passes, so both
  // cut-off and overlong values are refused.
  if (n > kMaxContextRecordKey || bytes.size() != kFixedBytes + n) return false;
  BrowseContext c;
  c.db = static_cast<uint8_t>(bytes[0]);
  c.screenMode = static_cast<uint8_t>(bytes[1]);
  const uint8_t flags = static_cast<uint8_t>(bytes[2]);
  c.foundSet = (flags & kFoundSetFlag) != 0;
  c.sorted = (flags & kSortedFlag) != 0;
  c.recordChanged = (flags & kChangedFlag) != 0;
  c.layout = static_cast<LayoutId>(bytes[3]);
  c.cursorRow = Word(bytes, 4);
  c.cursorCol = Word(bytes, 6);
  c.scrollRow = Word(bytes, 8);
  c.scrollCol = Word(bytes, 10);
  c.record = std::string(bytes.substr(kFixedBytes, n));
  // Assigned only after all checks, so a refused value leaves `out` untouched.
  out = c;
  return true;
}

std::string BrowseContextKey(uint16_t level) {
  std::string component;
  PutWord(component, level);
  return ContextsPath() + OneComponentKey(component);
}

void PutBrowseContext(Store& store, int db, uint16_t level, const BrowseContext& context) {
  store.StorePut(db, BrowseContextKey(level), EncodeBrowseContext(context));
}

bool ReadBrowseContext(Store& store, int db, uint16_t level, BrowseContext& out) {
  std::string value;
  ValueKind kind = ValueKind::None;
  // A group standing at this key is not taken for a context.
  return store.StoreGet(db, BrowseContextKey(level), value, &kind) &&
         kind == ValueKind::Entry && DecodeBrowseContext(value, out);
}

void DeleteBrowseContext(Store& store, int db, uint16_t level) {
  store.StoreDelete(db, BrowseContextKey(level));
  LentSlot contexts(store, OpenGroupIfPresent(store, db, ContextsPath()));
  std::string key;
  const bool empty = contexts.ok() && !store.StoreNextKey(contexts.get(), key);
  // The slot stands on the group that may be deleted next, so it is closed first.
  contexts.Close();
  if (empty) store.StoreDelete(db, ContextsPath());
}

void DeleteBrowseContexts(Store& store, int db) { store.StoreDelete(db, ContextsPath()); }

}  // namespace cv
