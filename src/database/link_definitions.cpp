/*
 * Turns links between their structs and the stored bytes, and keeps the groups under (10) in step
 * with them. AddLink takes the next key and enters it in three groups: records, names and
 * triggers. ReadLinkRecord, ListLinks and LinksNamed read those entries back, and a missing group
 * reads as no links. Names are compared in the form CapitalisedName gives, both when they are
 * entered and when they are looked up. LinkedFieldName walks a link path through several files,
 * relying on the caller's Links to open them.
 */
#include "database/link_definitions.h"

#include "database/catalogue.h"
#include "database/identifiers.h"
#include "database/record_index.h"
#include "store/page_format.h"

namespace cv {

namespace {

// Slot widths include the length byte: 1 + 20 for a name, 1 + 5 for a trigger key, 1 + 6 for a
// match key. A pair is its leading 0 byte plus both key slots, 1 + 6 + 7 = 14.
constexpr size_t kNameBytes = 21;
constexpr size_t kPairBytes = 14;
constexpr size_t kTriggerBytes = 6;
constexpr size_t kMatchBytes = 7;

std::string LinksPath() { return KeyByte(cat::Links); }
std::string LinkPartPath(uint8_t part) { return LinksPath() + KeyByte(part); }

std::string Component(std::string_view bytes) {
  return std::string(1, static_cast<char>(bytes.size())) + std::string(bytes);
}

// A length-prefixed string in a zero-filled slot of `width` bytes.
void PutPadded(std::string& out, std::string_view text, size_t width) {
  out += static_cast<char>(text.size());
  out += text;
  // The count is unsigned, so `text` must be at most `width` - 1 bytes long; a longer one would
  // wrap to a huge fill. This is why EncodeLinkRecord requires names and keys that fit.
  out.append(width - 1 - text.size(), '\0');
}

// `slot` must hold at least its length byte. `out` is left alone when the length is above `most`.
bool ReadPadded(std::string_view slot, size_t most, std::string& out) {
  const size_t n = static_cast<uint8_t>(slot[0]);
  if (n > most) return false;
  out = std::string(slot.substr(1, n));
  return true;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Enters the path followed by a zero byte as an empty entry, but only when nothing is stored there
// yet, so repeated calls leave an existing group as it is.
void EnsureGroup(Store& store, int db, const std::string& path) {
  if (!store.StoreHas(db, path)) store.StorePutEmpty(db, path + '\0');
}

}  // namespace

// The name is stored as given; only its entry in the names group is capitalised. Two pairs give 22
// + 2 * 14 = 50 bytes.
std::string EncodeLinkRecord(const LinkRecord& link) {
  std::string out;
  PutPadded(out, link.name, kNameBytes);
  out += static_cast<char>(link.pairs.size());
  for (const FieldPair& pair : link.pairs) {
    out += '\0';
    PutPadded(out, pair.trigger, kTriggerBytes);
    PutPadded(out, pair.match, kMatchBytes);
  }
  return out;
}

bool DecodeLinkRecord(std::string_view bytes, LinkRecord& out) {
  if (bytes.size() < kNameBytes + 1) return false;
  const size_t pairs = static_cast<uint8_t>(bytes[kNameBytes]);
  // The pair count comes from the stored bytes, so it is checked against the real size before any
  // pair is cut out. Bytes after the last pair are ignored.
  if (pairs < 1 || pairs > kMaxLinkPairs || bytes.size() < kNameBytes + 1 + pairs * kPairBytes)
    return false;
  // Decoded into a local record, so that `out` keeps its old value when a later pair turns out
  // bad.
  LinkRecord link;
  if (!ReadPadded(bytes.substr(0, kNameBytes), kMaxLinkName, link.name) || link.name.empty())
    return false;
  for (size_t i = 0; i < pairs; ++i) {
    const std::string_view pair = bytes.substr(kNameBytes + 1 + i * kPairBytes, kPairBytes);
    FieldPair p;
    if (!ReadPadded(pair.substr(1, kTriggerBytes), kMaxTriggerKey, p.trigger) ||
        !ReadPadded(pair.substr(1 + kTriggerBytes, kMatchBytes), kMaxMatchKey, p.match) ||
        !IsFieldKey(p.trigger) || !IsFieldKey(p.match))
      return false;
    link.pairs.push_back(std::move(p));
  }
  out = std::move(link);
  return true;
}

// Changes ASCII letters only; digits, blanks, '#' and bytes above 127 stay, so 'cUSTOMER #2'
// becomes 'Customer #2'.
std::string CapitalisedName(std::string_view name) {
  std::string out(name);
  for (size_t i = 0; i < out.size(); ++i) out[i] = i == 0 ? Upper(out[i]) : Lower(out[i]);
  return out;
}

std::string LinkNameOfFile(std::string_view fileName) {
  const size_t slash = fileName.find_last_of("/\\");
  std::string_view base =
      slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  // Only the last extension goes ('a.b.db' gives 'A.b'), and a dot in first place is kept as part
  // of the name.
  const size_t dot = base.rfind('.');
  if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
  std::string name = CapitalisedName(base);
  if (name.size() > kMaxLinkName) name.resize(kMaxLinkName);
  return name;
}

std::string LookupFileOfLink(std::string_view linkName) {
  const size_t hash = linkName.rfind(" #");
  if (hash != std::string_view::npos) linkName = linkName.substr(0, hash);
  std::string file;
  for (const char c : linkName) file += Lower(c);
  return file + ".db";
}

// Each element keeps its length byte, so it can be appended to a store path as it is: the bytes 1
// 5 1 7 give the keys (1 5) and (1 7). An empty path is refused, as is a zero length or one that
// runs past the end. On false `out` may hold the elements read before the bad one.
bool SplitLinkPath(std::string_view path, std::vector<LinkKey>& out) {
  out.clear();
  while (!path.empty()) {
    const size_t n = static_cast<uint8_t>(path[0]);
    if (n == 0 || 1 + n > path.size()) return false;
    out.emplace_back(path.substr(0, 1 + n));
    path.remove_prefix(1 + n);
  }
  return !out.empty();
}

bool ReadLinkRecord(Store& store, int db, std::string_view link, LinkRecord& out) {
  std::string value;
  ValueKind kind = ValueKind::None;
  return store.StoreGet(db, LinkPartPath(linkcat::Records) + std::string(link), value, &kind) &&
         kind == ValueKind::Entry && DecodeLinkRecord(value, out);
}

std::vector<LinkKey> ListLinks(Store& store, int db) {
  LentSlot records(store, OpenGroupIfPresent(store, db, LinkPartPath(linkcat::Records)));
  return records.ok() ? GroupKeys(store, records.get()) : std::vector<LinkKey>{};
}

std::vector<LinkKey> LinksNamed(Store& store, int db, std::string_view name) {
  const std::string key = CapitalisedName(name);
  // A name over 20 characters cannot be that of a stored link, so it is answered without a search.
  if (key.empty() || key.size() > kMaxLinkName) return {};
  LentSlot named(store,
                 OpenGroupIfPresent(store, db, LinkPartPath(linkcat::Names) + Component(key)));
  return named.ok() ? GroupKeys(store, named.get()) : std::vector<LinkKey>{};
}

std::string LinkedFieldName(Store& store, Links& links, int db, std::string_view linkPath,
                            std::string_view field) {
  std::vector<LinkKey> path;
  if (!SplitLinkPath(linkPath, path)) return std::string(kUnknownPathElement);
  std::string shown, walked;
  int from = db;
  for (const LinkKey& key : path) {
    LinkRecord link;
    const bool known = from >= 0 && ReadLinkRecord(store, from, key, link);
    shown += (known ? link.name : std::string(kUnknownPathElement)) + "\xAF";
    walked += key;
    // PathFile starts from `db` each time, so it gets the whole path walked so far and not just
    // the last key.
    from = known ? links.PathFile(store, db, walked) : -1;
  }
  FieldDefinition def;
  if (from < 0) return shown + std::string(kUnknownPathElement);
  return shown + (ReadFieldDefinition(store, from, field, def)
                      ? def.name
                      : std::string(kMissingPathField));
}

std::string NewLinkName(Store& store, int db, std::string_view fileName) {
  const std::string base = LinkNameOfFile(fileName);
  std::string name = base;
  for (int n = 2; !LinksNamed(store, db, name).empty(); ++n) {
    const std::string suffix = " #" + std::to_string(n);
    // The base is shortened to make room for the suffix: with 20 characters and ' #2', 17 of them
    // are kept, and with ' #10' only 16.
    name = base.substr(0, kMaxLinkName - suffix.size()) + suffix;
  }
  return name;
}

LinkKey AddLink(Store& store, int db, const LinkRecord& link) {
  // The group must exist before it is opened as a subtree and NextId draws the key from it.
  EnsureGroup(store, db, LinksPath());
  const LentSlot links(store, store.OpenSubtree(db, LinksPath()));
  const LinkKey key = NextId(store, links.get());
  EnsureGroup(store, db, LinkPartPath(linkcat::Records));
  store.StorePut(db, LinkPartPath(linkcat::Records) + key, EncodeLinkRecord(link));
  const std::string named =
      LinkPartPath(linkcat::Names) + Component(CapitalisedName(link.name));
  EnsureGroup(store, db, LinkPartPath(linkcat::Names));
  EnsureGroup(store, db, named);
  store.StorePutEmpty(db, named + key);
  EnsureGroup(store, db, LinkPartPath(linkcat::Triggers));
  for (const FieldPair& pair : link.pairs) {
    // A field key already carries its length byte, so it is appended directly, while the name
    // above needs Component. Two pairs with the same trigger field write the same entry twice,
    // which leaves one.
    const std::string trigger = LinkPartPath(linkcat::Triggers) + pair.trigger;
    EnsureGroup(store, db, trigger);
    store.StorePutEmpty(db, trigger + key);
  }
  return key;
}

}  // namespace cv
