/*
 * Replaces the clipboard text in a database's work area, making the area first when it is missing.
 */
#include "database/field_clipboard.h"

#include <string>

#include "database/catalogue.h"
#include "database/record_index.h"
#include "store/page_format.h"
#include "store/store.h"

namespace cv {

void CopyToFieldClipboard(Store& store, int slot, std::string_view text) {
  const std::string area = KeyByte(cat::WorkArea);
  // The appended '\0' is the empty component (), so the entry stands for the group itself.
  if (!store.StoreHas(slot, area)) store.StorePutEmpty(slot, area + '\0');
  const int areaSlot = store.OpenSubtree(slot, area);
  if (areaSlot < 0) return;
  const int clip = store.CreateSubtree(areaSlot, KeyByte(work::Clipboard) + '\0');
  store.StorePut(clip, KeyByte(work::ClipboardText), text.substr(0, kMaxValueLength));
  store.CloseSlot(clip);
  store.CloseSlot(areaSlot);
}

}  // namespace cv
