/*
 * Draws the validation panel over the right part of the screen and runs its list. ShowValidation
 * reads the field's definition and rules, tests the current record's value, saves the screen area,
 * and then has DrawPanel paint the rules and ChooseItem wait for keys. DrawPanel returns the row
 * where the list may begin, which ChooseItem uses as the top of its window. Nothing is stored
 * here: the chosen text goes back to the caller through `picked`.
 */
#include "screens/validation_panel.h"

#include <vector>

#include "database/index_terms.h"
#include "database/record_validation.h"
#include "database/validation_rules.h"
#include "platform/keycode.h"
#include "platform/screen.h"
#include "screens/entry_helpers.h"
#include "ui/help_topics.h"
#include "ui/screen_frame.h"
#include "ui/scroll_list.h"

namespace cv {

namespace {

constexpr int kTop = 2;
constexpr int kBottom = 22;
constexpr int kLineColumn = 42;
constexpr int kTextColumn = 46;
constexpr int kLimitColumn = 56;
constexpr int kMarkColumn = 44;
constexpr int kLastListRow = 21;
// Inclusive column: 46 + 30 - 1 = 75.
constexpr int kListRightColumn = kTextColumn + 30 - 1;  // items shown to 30 characters
constexpr char kSingleLine = '\xC4';
constexpr char kDoubleLine = '\xBA';

std::string Cut(std::string_view text, size_t most) {
  return std::string(text.substr(0, std::min(text.size(), most)));
}

// A form shown as text: its terms turned back into text, joined by blanks.
std::string FormText(FieldType type, std::string_view form) {
  std::string text;
  size_t start = 0;
  while (start <= form.size()) {
    // Without a further separator find gives npos, which min turns into the form's end. For a form
    // of 3 bytes with \x01 in the middle, the terms are bytes 0 and 2; start then becomes 4 and
    // the loop ends.
    const size_t end = std::min(form.find('\x01', start), form.size());
    if (!text.empty()) text += ' ';
    text += TermText(type, form.substr(start, end - start));
    start = end + 1;
  }
  return text;
}

void HorizontalLine(Screen& s, int row) {
  // Both end columns count: 78 - 44 + 1 = 35 characters.
  s.PutText(attr::Text, row, kMarkColumn, std::string(78 - kMarkColumn + 1, kSingleLine));
}

// The rule words of row 4: each set rule's word, the broken ones bright.
void RuleWords(Screen& s, uint8_t flags, uint8_t broken) {
  struct Word {
    uint8_t bit;
    int column;
    std::string_view text;
  };
  static constexpr Word kWords[] = {{rule::List, 46, "List"},
                                    {rule::Range, 52, "Range"},
                                    {rule::Unique, 59, "Unique"},
                                    {rule::MustEnter, 67, "Must Enter"}};
  if ((flags & rule::All) == 0) {
    s.PutText(attr::Text, 4, kTextColumn, "<none>");
    return;
  }
  for (const Word& w : kWords)
    if (flags & w.bit)
      s.PutText((broken & w.bit) ? attr::Bright : attr::Text, 4, w.column, w.text);
}

// Draws the panel; returns the first row of the list items.
int DrawPanel(RecordContext& rc, const FieldDefinition& def, const FieldRules& rules,
              uint8_t broken) {
  Screen& s = rc.screen();
  for (int row = kTop; row <= kBottom; ++row) {
    // The blanks cover 80 - 42 = 38 columns, including the one of the double line, so the line
    // must be drawn after them.
    s.PutText(attr::Text, row, kLineColumn, std::string(80 - kLineColumn, ' '));
    s.PutText(attr::Frame, row, kLineColumn, std::string(1, kDoubleLine));
  }
  s.PutText(attr::Text, 2, kTextColumn, "Field Name: " + Cut(def.name, 24));
  s.PutText(attr::Text, 3, kTextColumn, "Validation Type: ");
  RuleWords(s, rules.flags, broken);
  HorizontalLine(s, 6);
  int listRow = 8;
  if (rules.flags & rule::Range) {
    const RangeTexts texts = ReadRangeTexts(rc.store, rc.db, def.key);
    auto limit = [&](const std::string& typed, const std::optional<std::string>& form) {
      if (!typed.empty()) return Cut(typed, 24);
      return form ? Cut(FormText(def.type, *form), 24) : std::string("<none>");
    };
    s.PutText(attr::Text, 7, kTextColumn, "Smallest:");
    s.PutText(attr::Text, 7, kLimitColumn, limit(texts.smallest, rules.smallest));
    s.PutText(attr::Text, 8, kTextColumn, "Largest :");
    s.PutText(attr::Text, 8, kLimitColumn, limit(texts.largest, rules.largest));
    HorizontalLine(s, 9);
    // The limits and their line take rows 7 to 9, so the list moves down from row 8 to row 11.
    listRow = 11;
  }
  return listRow;
}

// The list's choice, a scrolling list of rows firstRow to 21: Enter or F10 take the item
// under the cursor, Esc returns, other keys the list does not use beep.
bool ChooseItem(RecordContext& rc, const std::vector<std::string>& items, int firstRow,
                std::string& picked) {
  // With no items there is nothing to scroll, but the panel still has to stay up until Esc.
  if (items.empty()) {
    ShowPrompt(rc.d, kReturnFromValidationPrompt);
    while (rc.d.GetKey() != key::Esc) rc.d.Beep();
    return false;
  }
  ShowPrompt(rc.d, kPickFromListPrompt);
  ListContext list(rc.d);
  ListWindow window;
  window.top = firstRow;
  window.bottom = kLastListRow;
  window.left = kMarkColumn;
  window.right = kListRightColumn;
  ListEntries entries;
  const ListSource source = TextListSource(items);
  // Only the first call asks for the first page; after a beep the list goes on with Keep.
  for (ListMode mode = ListMode::FirstPage;; mode = ListMode::Keep) {
    const KeyCode k = ScrollList(list, mode, window, entries, source);
    if (k == key::Esc) return false;
    if (k == key::Enter || k == key::F10) {
      // Entries are indexed from the window's top: with the top at row 11 and the cursor on row
      // 13, entry 2 is taken. A negative text index means the row holds no item, and counts as no
      // choice.
      const int at = TextIndex(entries[static_cast<size_t>(window.cursorRow - window.top)]);
      if (at < 0) return false;
      picked = items[static_cast<size_t>(at)];
      return true;
    }
    rc.d.Beep();
  }
}

}  // namespace

bool ShowValidation(RecordContext& rc, const FieldKey& field, std::string& picked) {
  FieldDefinition def;
  FieldRules rules;
  // Leaves before the help topic or the screen is touched, so this path has nothing to restore.
  if (!ReadFieldDefinition(rc.store, rc.db, field, def)) return false;
  ReadFieldRules(rc.store, rc.db, field, rules);
  // Stays 0 when the current record cannot be opened; the rule words then appear without
  // highlighting.
  uint8_t broken = 0;
  {
    // The inner block limits the slot's loan to the test, so it is not held while the panel waits
    // for keys.
    LentSlot values(rc.store, OpenCurrentRecord(rc));
    if (values.ok())
      broken = TestFieldRules(rc.store, rc.db, rc.state.currentRecordKey, values.get(), field)
                   .broken;
  }
  const int topic = rc.d.helpTopic;
  rc.d.helpTopic = help::Validation;
  ScreenRect saved;
  // Must come before DrawPanel, which overwrites this area.
  rc.screen().SaveRect(saved, kTop, 40, kBottom, 79);
  const int listRow = DrawPanel(rc, def, rules, broken);
  // An item shows its own text, or its form as text when that is empty. The same full string is
  // what `picked` receives, even where the window is too narrow for it.
  std::vector<std::string> items;
  if (rules.flags & rule::List)
    for (const ListItem& item : ReadListItems(rc.store, rc.db, field))
      items.push_back(item.text.empty() ? FormText(def.type, item.form) : item.text);
  const bool chose = ChooseItem(rc, items, listRow, picked);
  rc.screen().RestoreRect(saved);
  ShowPrompt(rc.d, "");
  rc.d.helpTopic = topic;
  return chose;
}

}  // namespace cv
