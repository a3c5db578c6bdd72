#include "shell/store_session.h"

#include "database/catalogue.h"
#include "platform/keycode.h"
#include "store/page_format.h"
#include "ui/screen_frame.h"

namespace cv {
namespace {

std::string SettingKey(uint8_t setting) { return KeyByte(setting); }

}  // namespace

bool StoreSession::OpenDatabase(const std::string& fullName, FileError& fileError) {
  const bool ok = cv::OpenDatabase(store_, slots::Database, fullName);
  fileError = store_.fileError();
  return ok;
}

bool StoreSession::HasFileMark() {
  return store_.StoreHas(slots::Database,
                         KeyByte(cat::Settings) + SettingKey(settings::Converted));
}

void StoreSession::PutFileMark() {
  store_.StorePut(slots::Database, KeyByte(cat::Settings) + SettingKey(settings::Converted),
                  "1");
}

void StoreSession::StampVersion() {
  const int set = store_.OpenSubtree(slots::Database, KeyByte(cat::Settings));
  if (set < 0) {
    // A database without its settings group: give it one, then stamp it.
    store_.StorePutEmpty(slots::Database, KeyByte(cat::Settings) + std::string(1, '\0'));
    StampVersion();
    return;
  }
  std::string version;
  const bool hasVersion = store_.StoreGet(set, SettingKey(settings::Version), version);
  if (!hasVersion) version = "?";
  if (version.size() > 10) version.resize(10);
  if (!store_.StoreHas(set, SettingKey(settings::MadeBy)))
    store_.StorePut(set, SettingKey(settings::MadeBy), version);
  store_.StorePut(set, SettingKey(settings::Version), kProgramVersion);
  store_.StorePutEmpty(set, SettingKey(settings::Versions) + MakeKey({kProgramVersion}));
  store_.CloseSlot(set);
}

void StoreSession::Browse() {
  if (browseFile) {
    browseFile();
    return;
  }
  // No record screens yet: an empty record screen frame that Esc closes.
  DrawFrame(d_, "Browse");
  for (;;) {
    const KeyCode k = d_.GetKey();
    if (k == key::Esc) return;
    d_.Beep();
  }
}

void StoreSession::Close() {
  d_.keys.macros().StopMacros();
  if (!store_.IsOpen(slots::Database)) return;
  // The close writes the pages and commits (reporting a commit that fails, once), and
  // lets the file go however it ends.
  store_.CloseStoreFile(slots::Database);
}

}  // namespace cv
