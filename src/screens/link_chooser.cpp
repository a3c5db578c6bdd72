/*
 * Lets the user pick one of a file's links by name and returns its key. The names come from the
 * link records through a scrolling list, and the loop around it turns the key that ended the list
 * into a choice, a beep or a cancel.
 */
#include "screens/link_chooser.h"

#include <vector>

#include "database/catalogue.h"
#include "database/record_index.h"
#include "store/page_format.h"
#include "ui/help_topics.h"
#include "ui/screen_frame.h"
#include "ui/scroll_list.h"

namespace cv {

namespace {

constexpr int kPanelTop = 13;
constexpr int kPanelBottom = 22;
constexpr int kListLeft = 8;

}  // namespace

LinkKey ChooseLink(Dialog& d, Store& store, int db) {
  const std::vector<LinkKey> all = ListLinks(store, db);
  if (all.size() <= 1) return all.empty() ? LinkKey() : all.front();
  LentSlot records(store,
                   store.OpenSubtree(db, KeyByte(cat::Links) + KeyByte(linkcat::Records)));
  const int topic = d.helpTopic;
  // Both ways out of the loop are breaks, so the old topic is put back at the end.
  d.helpTopic = help::LinkChooser;
  ListContext list(d);
  ListWindow window{kPanelTop,         kPanelBottom,  kListLeft,
                    Screen::kCols - 1, kPanelTop - 1, kPanelTop};
  ListEntries entries;
  const ListSource source = StoreGroupSource(
      store, records.get(), [](std::string_view, std::string_view value, ValueKind) {
        LinkRecord link;
        return DecodeLinkRecord(value, link) ? link.name : std::string("???");
      });
  ListMode mode = ListMode::FirstPage;
  LinkKey chosen;
  for (;;) {
    ShowPrompt(d, kChooseLinkPrompt);
    const KeyCode k = ScrollList(list, mode, window, entries, source);
    mode = ListMode::Keep;
    if (k == key::Esc) break;
    // Screen row to entry index: with window.top at 13, a cursor on row 15 gives entries[2]. With
    // no entries, Enter fails the size test and beeps.
    const size_t row = static_cast<size_t>(window.cursorRow - window.top);
    if ((k == key::Enter || k == key::F10) && row < entries.size()) {
      chosen = entries[row];
      break;
    }
    d.Beep();
  }
  d.helpTopic = topic;
  return chosen;
}

}  // namespace cv
