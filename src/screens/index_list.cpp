/*
 * Shows the keys of one field's index group as a scrolling list and returns the chosen one as
 * text. The list keeps store keys as its entries and turns them into text only for display, so the
 * picked term is worked out again from its key. Text fields get an extra layer around the list
 * source that answers letter searches; other steps pass through it unchanged.
 */
#include "screens/index_list.h"

#include "database/field_definitions.h"
#include "database/index_terms.h"
#include "database/record_index.h"
#include "store/store_tree.h"
#include "ui/screen_frame.h"
#include "ui/scroll_list.h"

namespace cv {

namespace {

constexpr int kListTop = 14;
constexpr int kListBottom = 21;
constexpr int kListLeft = 9;
constexpr int kNameRow = 13;

// The term a member key of the index group stands for.
std::string TermOfKey(std::string_view key) {
  KeyPath path;
  // A key that cannot be parsed, or that has more than one component, counts as an empty term.
  if (!ParseStoreKey(key, path) || path.comps.size() != 1) return {};
  return path.comps.front();
}

// The letter search of a text field's index: the next term when it begins with the letter,
// else the term at the letter's one-byte key, or the nearest one after it, or before it.
ListSource LetterSeeking(Store& store, int slot, ListSource terms) {
  return [&store, slot, terms = std::move(terms)](ListStep step, std::string& key,
                                                  std::string& text) -> bool {
    if (step != ListStep::Seek) return terms(step, key, text);
    // Only the term's first letter is folded in the comparison below, so the letter searched for
    // must arrive folded.
    const uint8_t letter = static_cast<uint8_t>(text.empty() ? 0 : text[0]);
    // Tried on a copy, so `key` stays put when the next term does not match. With BAKER, BROWN and
    // CLARK, B on BAKER goes to BROWN, and B on BROWN falls through to the seek below and starts
    // again at BAKER.
    std::string next = key, nextText;
    if (terms(ListStep::Next, next, nextText) && !nextText.empty() &&
        FoldLetter(static_cast<uint8_t>(nextText[0])) == letter) {
      key = next;
      text = nextText;
      return true;
    }
    const std::string at = OneComponentKey(std::string(1, static_cast<char>(letter)));
    std::string found;
    if (store.StoreHas(slot, at)) {
      found = at;
    } else {
      // With no term at the letter's own key, M finds NOLAN as the next one after it; if ADAMS is
      // the last term, the walk back from the end finds that. False is left for an index without
      // keys.
      store.StoreSeek(slot, at);
      if (!store.StoreNextKey(slot, found)) {
        store.StoreSeekEnd(slot);
        if (!store.StorePrevKey(slot, found)) return false;
      }
    }
    key = found;
    return terms(ListStep::Current, key, text);
  };
}

}  // namespace

std::string PickedTermText(FieldType type, std::string_view term) {
  std::string text = TermText(type, term);
  if (IsTimeResult(type) && text.size() >= 2) {
    // Relies on two leading hour digits: "09" gives 0 * 10 + 9 = 9 and adds "am", while "00" and
    // "14" add nothing.
    const int hours = (text[0] - '0') * 10 + (text[1] - '0');
    if (hours >= 1 && hours < 12)
      text += "am";
    else if (hours == 12)
      text += "pm";
  }
  return text;
}

bool ShowIndexList(RecordContext& rc, int db, const FieldKey& field, std::string_view name,
                   std::string_view prompt, std::string& picked) {
  LentSlot index(rc.store, OpenGroupIfPresent(rc.store, db, FieldIndexPath(field)));
  std::string first;
  // A missing index group and a group without keys end the same way, before the panel is opened.
  if (!index.ok() || !rc.store.StoreNextKey(index.get(), first)) {
    RecordMessage(rc, kIndexEmptyText);
    return false;
  }
  FieldDefinition def;
  // A field without a readable definition is listed as text.
  const FieldType type =
      ReadFieldDefinition(rc.store, db, field, def) ? def.type : FieldType::Text;
  ScreenRect saved;
  OpenLowerPanel(rc.d, saved);
  rc.d.screen.PutText(attr::Frame, kNameRow, 0, name);
  ShowMessage(rc.d, "");
  ListContext list(rc.d);
  ListWindow window{kListTop, kListBottom, kListLeft, 79, kListTop - 1, kListTop};
  ListEntries entries;
  ListSource source = StoreGroupSource(
      rc.store, index.get(), [type](std::string_view key, std::string_view, ValueKind) {
        return TermText(type, TermOfKey(key));
      });
  if (IsTextResult(type)) source = LetterSeeking(rc.store, index.get(), std::move(source));
  ListMode mode = ListMode::FirstPage;
  bool chose = false;
  for (;;) {
    ShowPrompt(rc.d, prompt);
    const KeyCode k = ScrollList(list, mode, window, entries, source);
    mode = ListMode::Keep;
    if (k == key::Esc) break;
    const size_t row = static_cast<size_t>(window.cursorRow - window.top);
    // The row test keeps Enter on a row without an entry from reading past `entries`; that key
    // beeps like an unknown one.
    if ((k == key::Enter || k == key::F10) && row < entries.size()) {
      picked = PickedTermText(type, TermOfKey(entries[row]));
      chose = true;
      break;
    }
    rc.d.Beep();
  }
  CloseLowerPanel(rc.d, saved);
  return chose;
}

}  // namespace cv
