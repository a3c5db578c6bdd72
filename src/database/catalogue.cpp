/*
 * Lays out the groups and settings of a new database, recognises an existing one by its stored
 * version, and converts the record count to and from its bytes. In CreateDatabase the layout comes
 * before the settings, because its new identifier is stored there. Each group's slot is closed
 * before the next group is opened.
 */
#include "database/catalogue.h"

#include <string>

#include "database/identifiers.h"
#include "database/layout_model.h"
#include "store/page_format.h"
#include "store/store.h"

namespace cv {

namespace {

// The zero byte at the end makes the key that of a group, so StorePutEmpty leaves an empty group
// there.
std::string Group(std::string key) { return key + '\0'; }

}  // namespace

bool CreateDatabase(Store& store, int slot, std::string_view name) {
  if (!store.CreateStoreFile(slot, name)) return false;
  const int layouts = store.CreateSubtree(slot, KeyByte(cat::Layouts));
  const std::string layout = NextId(store, layouts);
  store.StorePutEmpty(layouts,
                      Group(KeyByte(cat::Members) + layout + KeyByte(kLayoutItemsKey)));
  store.CloseSlot(layouts);
  const int set = store.CreateSubtree(slot, KeyByte(cat::Settings));
  // Browsing and output both start on the one layout made above.
  store.StorePut(set, KeyByte(settings::BrowseLayout), layout);
  store.StorePut(set, KeyByte(settings::OutputLayout), layout);
  store.StorePut(set, KeyByte(settings::Converted), "0");
  store.StorePut(set, KeyByte(settings::MadeBy), kProgramVersion);
  store.StorePut(set, KeyByte(settings::Version), kProgramVersion);
  store.CloseSlot(set);
  store.StorePutEmpty(slot, Group(KeyByte(cat::Indexes)));
  store.StorePutEmpty(slot, Group(KeyByte(cat::Records)));
  const int fields = store.CreateSubtree(slot, KeyByte(cat::Fields));
  store.StorePutEmpty(fields, Group(KeyByte(cat::Members)));
  store.CloseSlot(fields);
  const int finds = store.CreateSubtree(slot, KeyByte(cat::FindRequests));
  store.StorePutEmpty(finds, Group(KeyByte(cat::Members)));
  store.CloseSlot(finds);
  return true;
}

bool OpenDatabase(Store& store, int slot, std::string_view name, bool writable) {
  if (!store.OpenStoreFile(slot, name, writable)) return false;
  std::string version;
  // A missing or empty version becomes "?", so that version[0] can be read below and the file is
  // refused as an old database.
  if (!store.StoreGet(slot, KeyByte(cat::Settings) + KeyByte(settings::Version), version) ||
      version.empty())
    version = "?";
  if (version.size() > 10) version.resize(10);
  const char c = version[0];
  // Only the first character decides; kProgramVersion begins with 2, so files from CreateDatabase
  // pass.
  if (c == '0' || c == '1' || c == '2' || c == 'X') return true;
  store.setFileError(FileError::OldDatabase);
  return false;
}

std::string EncodeRecordCount(uint32_t count) {
  std::string v(5, '\0');
  // Byte 0 stays zero: a count of 258 gives 0, 2, 1, 0, 0.
  for (int i = 0; i < 4; ++i) v[1 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
  return v;
}

// A wrong size leaves `count` unchanged. The first byte is not looked at.
bool DecodeRecordCount(std::string_view value, uint32_t& count) {
  if (value.size() != 5) return false;
  count = 0;
  for (int i = 0; i < 4; ++i)
    count |= static_cast<uint32_t>(static_cast<uint8_t>(value[1 + i])) << (8 * i);
  return true;
}

}  // namespace cv
