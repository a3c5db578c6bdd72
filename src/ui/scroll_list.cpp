/*
 * Runs a scrolling list in a window of the screen and prints it on request. ScrollList builds a
 * ListRun, which draws a page, reads keys and moves the bar until a key ends the list. Entries are
 * known by their keys: one key per row is kept in the caller's ListEntries, and the texts come
 * from the ListSource when rows are drawn. The window, the keys and the flags for more above and
 * below belong to the caller, so a later call can go on where the last one stopped.
 * StoreGroupSource and TextListSource build sources over a store group and a vector.
 */
#include "ui/scroll_list.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"
#include "store/block_file.h"
#include "store/page_format.h"
#include "ui/file_names.h"
#include "ui/line_editor.h"
#include "ui/screen_frame.h"
#include "ui/text_trim.h"

namespace cv {

namespace {

constexpr uint8_t kBarAttr = 11;
constexpr uint8_t kRowAttr = attr::Text;
constexpr char kBarMarker = '\xFE';  // "■"
constexpr char kRowMarker = '_';

// Code page 437, 128 to 167: Ç ü é â ä à å ç ê ë è ï î ì Ä Å É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧
// ƒ á í ó ú ñ Ñ ª º, folded as the letter search compares them.
constexpr std::array<uint8_t, 40> kFold128 = {128, 154, 144, 'A', 142, 'A', 143, 128, 'E', 'E',
                                              'E', 'I', 'I', 'I', 142, 143, 144, 146, 146, 'O',
                                              153, 'O', 'U', 'U', 'Y', 153, 154, 155, 156, 157,
                                              158, 159, 'A', 'I', 'O', 'U', 165, 165, 'A', 'O'};

constexpr std::string_view kCrLf = "\r\n";

// The ranges cover the codes kFold128 maps and the printable ASCII ones, plus 0xE1, which
// FoldLetter returns unchanged. The blank, 0x20, is left out because Handle uses it as Down.
bool IsSearchChar(KeyCode k) {
  if (!key::IsChar(k)) return false;
  return (k >= 0x21 && k <= 0x7E) || (k >= 0x80 && k <= 0xA7) || k == 0xE1;
}

// One run of ScrollList.
class ListRun {
 public:
  ListRun(ListContext& ctx, ListWindow& w, ListEntries& e, const ListSource& source)
      : ctx_(ctx), d_(ctx.dialog), w_(w), e_(e), source_(source) {
    // Slot indexes by screen row, so there must be a key for every row of the window; a larger
    // vector is left as it is.
    if (static_cast<int>(e_.size()) < Rows()) e_.resize(Rows());
    // The bar stands where the last call left it.
    if (EntryUnderCursor()) barRow_ = w_.cursorRow;
  }

  KeyCode Run(ListMode mode) {
    switch (mode) {
      case ListMode::FirstPage:
        FirstPage();
        break;
      case ListMode::Refresh:
        Refresh();
        break;
      case ListMode::Append:
        AppendPosition();
        DrawCursor();
        return key::Up;
      case ListMode::Keep:
      case ListMode::OneKey:
        break;
    }
    for (;;) {
      DrawCursor();
      KeyCode k = d_.GetKey();
      const bool sideways =
          k == key::Left || k == key::Right || k == key::CtrlLeft || k == key::CtrlRight;
      // A key that does not move sideways first puts the row back to its start, so the row is
      // drawn unshifted before Handle moves the bar or fetches a page.
      if (!sideways && shift_ != 0) {
        shift_ = 0;
        DrawCursor();
      }
      bool end = false;
      KeyCode result = Handle(k, end);
      if (end || mode == ListMode::OneKey) {
        DrawCursor();
        return end ? result : key::Up;
      }
    }
  }

 private:
  int Rows() const { return w_.bottom - w_.top + 1; }
  // The marker and the blank behind it take two columns: left 5 and right 74 are 70 columns, so 68
  // remain for text.
  int Width() const { return std::max(0, w_.right - w_.left - 1); }
  std::string& Slot(int row) { return e_[row - w_.top]; }
  bool HasEntry(int row) const { return row >= w_.top && row <= w_.lastRow; }
  bool EntryUnderCursor() const { return HasEntry(w_.cursorRow); }

  bool Step(ListStep s, std::string& key, std::string& text) {
    // A seek is given its letter in the text.
    if (s != ListStep::Seek) text.clear();
    bool ok = source_(s, key, text);
    if (text.size() > kListTextCapacity) text.resize(kListTextCapacity);
    return ok;
  }
  bool Step(ListStep s, std::string& key) {
    std::string text;
    return Step(s, key, text);
  }
  std::string Position(ListStep s) {
    std::string key;
    Step(s, key);
    return key;
  }
  bool Follows(std::string key) { return Step(ListStep::Next, key); }
  bool Precedes(std::string key) { return Step(ListStep::Prev, key); }
  std::string TextOf(int row) {
    std::string key = Slot(row), text;
    if (!Step(ListStep::Current, key, text)) text.clear();
    return text;
  }

  // ---- drawing ----
  void DrawRow(int row, std::string_view text, bool bar) {
    const uint8_t a = bar ? kBarAttr : kRowAttr;
    std::string line(1, bar ? kBarMarker : kRowMarker);
    line += ' ';
    size_t from = bar ? std::min<size_t>(shift_, text.size()) : 0;
    std::string shown(text.substr(from));
    shown.resize(Width(), ' ');
    line += shown;
    d_.screen.PutText(a, row, w_.left, line);
  }
  void DrawEmpty(int row) {
    d_.screen.PutText(kRowAttr, row, w_.left, std::string(Width() + 2, ' '));
  }
  void Redraw(int row) {
    if (HasEntry(row))
      DrawRow(row, TextOf(row), false);
    else
      DrawEmpty(row);
  }
  // The bar on the cursor row (taken off the row that had it), the page marks, the cursor.
  void DrawCursor() {
    if (barRow_ >= w_.top && barRow_ <= w_.bottom && barRow_ != w_.cursorRow) Redraw(barRow_);
    barRow_ = -1;
    if (EntryUnderCursor()) {
      DrawRow(w_.cursorRow, TextOf(w_.cursorRow), true);
      barRow_ = w_.cursorRow;
    }
    ShowPageMarks(d_, ctx_.moreAbove, ctx_.moreBelow);
    d_.screen.SetCursor(w_.cursorRow, w_.left);
  }
  void ClampCursor() {
    // The order matters for an empty list: lastRow is then top - 1, and the second test lifts the
    // cursor back to top.
    if (w_.cursorRow > w_.lastRow) w_.cursorRow = w_.lastRow;
    if (w_.cursorRow < w_.top) w_.cursorRow = w_.top;
  }

  // ---- filling ----
  void FillForward(std::string key) {
    // Fills the rows with the entries that follow key, which itself is not shown. lastRow starts
    // at top - 1, the mark of an empty list. After the first failed step the source is not asked
    // for further rows, and the remaining ones are blanked. moreAbove is left to the callers, who
    // know how they got to key.
    w_.lastRow = w_.top - 1;
    bool more = true;
    for (int row = w_.top; row <= w_.bottom; ++row) {
      std::string text;
      if (more && Step(ListStep::Next, key, text)) {
        Slot(row) = key;
        w_.lastRow = row;
        DrawRow(row, text, false);
      } else {
        more = false;
        DrawEmpty(row);
      }
    }
    ctx_.moreBelow = more && Follows(key);
    barRow_ = -1;
    ClampCursor();
  }
  void FirstPage() {
    ctx_.moreAbove = false;
    w_.cursorRow = w_.top;
    FillForward(Position(ListStep::BeforeFirst));
    w_.cursorRow = w_.top;
  }
  void NextPage() {
    FillForward(Slot(w_.bottom));
    ctx_.moreAbove = true;
  }
  // Fills the page that starts after the entry `steps` entries before `key` (from the
  // first entry when there are fewer).
  void FillBackFrom(std::string key, int steps) {
    bool found = true;
    // With 10 rows and the key of entry 30, PageBackFrom asks for 11 steps and lands on entry 19,
    // so the page shows 20 to 29. From entry 11 the eleventh step fails, and the page starts at
    // the first entry instead.
    for (int i = 0; i < steps && found; ++i) found = Step(ListStep::Prev, key);
    if (found) {
      ctx_.moreAbove = true;
    } else {
      key = Position(ListStep::BeforeFirst);
      ctx_.moreAbove = false;
    }
    FillForward(key);
  }
  // Fills the page that starts at `key`.
  void FillFrom(const std::string& key) { FillBackFrom(key, 1); }
  // Fills the page that ends just before `key`: one step back per row and one more.
  void PageBackFrom(const std::string& key) { FillBackFrom(key, Rows() + 1); }
  void PrevPage() {
    PageBackFrom(HasEntry(w_.top) ? Slot(w_.top) : Position(ListStep::AfterLast));
  }
  void LastPage() {
    ctx_.moreBelow = false;
    PageBackFrom(Position(ListStep::AfterLast));
  }
  void ScrollWindowUp() {
    d_.screen.ScrollUp(1, w_.top, w_.left, w_.bottom, w_.right, kRowAttr);
    // The keys move with the screen rows, or Slot would name the wrong entries. The old top key
    // lands in the bottom slot, where RowDown overwrites it and AppendPosition shuts it out by
    // lowering lastRow. barRow_ follows the bar so that DrawCursor takes it off the right row.
    std::rotate(e_.begin(), e_.begin() + 1, e_.begin() + Rows());
    if (barRow_ >= 0) --barRow_;
  }
  void RowDown() {
    std::string key = Slot(w_.bottom), text;
    // Asked before scrolling, so the window stays as it is when the entries below have gone; only
    // moreBelow is corrected.
    if (!Step(ListStep::Next, key, text)) {
      ctx_.moreBelow = false;
      return;
    }
    ScrollWindowUp();
    Slot(w_.bottom) = key;
    DrawRow(w_.bottom, text, false);
    ctx_.moreBelow = Follows(key);
    ctx_.moreAbove = true;
  }
  void RowUp() {
    std::string key = HasEntry(w_.top) ? Slot(w_.top) : Position(ListStep::AfterLast), text;
    if (!Step(ListStep::Prev, key, text)) {
      ctx_.moreAbove = false;
      return;
    }
    d_.screen.ScrollDown(1, w_.top, w_.left, w_.bottom, w_.right, kRowAttr);
    std::rotate(e_.begin(), e_.begin() + Rows() - 1, e_.begin() + Rows());
    if (barRow_ >= 0) ++barRow_;
    Slot(w_.top) = key;
    DrawRow(w_.top, text, false);
    ctx_.moreAbove = Precedes(key);
    // In a page that was not full the entries move down one row and none is lost. In a full one
    // the bottom entry has been pushed out, so there is now more below.
    if (w_.lastRow < w_.bottom) {
      ++w_.lastRow;
      ctx_.moreBelow = false;
    } else {
      ctx_.moreBelow = true;
    }
  }
  void Refresh() {
    if (w_.lastRow < w_.top) {
      FirstPage();
      return;
    }
    const std::string top = Slot(w_.top);
    std::string start = top;
    // Looks for an entry to start the page: the old top entry, else the one after it, else the one
    // before it. start is set back before each new try because a source may have changed it.
    if (!Step(ListStep::Current, start)) {
      start = top;
      if (!Step(ListStep::Next, start)) {
        start = top;
        if (!Step(ListStep::Prev, start)) {
          FirstPage();
          return;
        }
      }
    }
    FillFrom(start);
  }
  void AppendPosition() {
    const bool cursorOut = w_.cursorRow < w_.top || w_.cursorRow > w_.bottom;
    const bool lastOut = w_.lastRow < w_.top || w_.lastRow > w_.bottom;
    if (cursorOut || lastOut || ctx_.moreBelow) {
      // The last page in a window one row shorter: one empty row stays at the bottom.
      --w_.bottom;
      // With 10 rows and 50 entries the nine-row window shows 42 to 50, and the tenth row is free
      // for the new entry.
      LastPage();
      ++w_.bottom;
      DrawEmpty(w_.bottom);
    } else if (w_.cursorRow > w_.lastRow) {
      // The caller has appended an entry: show it on the cursor's row, unless it is the
      // last entry shown already.
      std::string key = Position(ListStep::AfterLast), text;
      if (Step(ListStep::Prev, key, text) && Slot(w_.lastRow) != key) {
        Slot(w_.cursorRow) = key;
        DrawRow(w_.cursorRow, text, false);
        w_.lastRow = w_.cursorRow;
      }
    }
    if (w_.lastRow >= w_.bottom) {
      ScrollWindowUp();
      w_.lastRow = w_.bottom - 1;
      ctx_.moreAbove = true;
    }
    w_.cursorRow = std::max(w_.lastRow + 1, w_.top);
    DrawEmpty(w_.cursorRow);
  }

  // ---- keys ----
  KeyCode Handle(KeyCode k, bool& end) {
    // end is set for the keys that leave the list: Enter or F10 on an entry, Esc, and keys the
    // list has no use for, which the caller then gets. For the rest Run ignores the returned key.
    switch (k) {
      case key::Up:
      case key::BkSpc:
      case key::BkTab:
        if (w_.cursorRow > w_.top)
          --w_.cursorRow;
        else if (ctx_.moreAbove)
          RowUp();
        return k;
      case key::Down:
      case key::Tab:
      case key::Char(' '):
        if (w_.cursorRow < w_.lastRow)
          ++w_.cursorRow;
        else if (w_.cursorRow == w_.bottom && w_.lastRow == w_.bottom && ctx_.moreBelow)
          RowDown();
        return k;
      case key::PgUp:
        if (ctx_.moreAbove) {
          PrevPage();
          ctx_.moreBelow = true;
        }
        return k;
      case key::PgDn:
        if (ctx_.moreBelow) NextPage();
        return k;
      case key::Home:
        w_.cursorRow = w_.top;
        return k;
      case key::End:
        if (w_.lastRow >= w_.cursorRow) w_.cursorRow = w_.lastRow;
        return k;
      case key::CtrlUp:
        if (w_.cursorRow != w_.top) {
          w_.cursorRow = w_.top;
        } else if (ctx_.moreAbove) {
          PrevPage();
          ctx_.moreBelow = true;
        }
        return k;
      case key::CtrlDown:
        if (w_.lastRow >= w_.top && w_.cursorRow != w_.lastRow)
          w_.cursorRow = w_.lastRow;
        else if (ctx_.moreBelow)
          NextPage();
        return k;
      case key::CtrlHome:
      case key::CtrlPgUp:
        if (ctx_.moreAbove) FirstPage();
        w_.cursorRow = w_.top;
        return k;
      case key::CtrlEnd:
      case key::CtrlPgDn:
        if (ctx_.moreBelow) LastPage();
        w_.cursorRow = w_.lastRow >= w_.top ? w_.lastRow : w_.top;
        return k;
      case key::Left:
      case key::Right:
      case key::CtrlLeft:
      case key::CtrlRight:
        Sideways(k);
        return k;
      case key::Enter:
      case key::F10:
        if (EntryUnderCursor())
          end = true;
        else
          d_.Beep();
        return k;
      case key::Esc:
        end = true;
        return k;
      case kCopyKey:
        if (EntryUnderCursor() && ctx_.copyToClipboard)
          ctx_.copyToClipboard(TextOf(w_.cursorRow));
        return k;
      case key::CtrlPrtSc:
        Print();
        return k;
      default:
        break;
    }
    if (IsSearchChar(k)) {
      if (EntryUnderCursor()) LetterSearch(static_cast<uint8_t>(k));
      return k;
    }
    end = true;
    return k;
  }

  void Sideways(KeyCode k) {
    if (!EntryUnderCursor()) return;
    const int len = static_cast<int>(TextOf(w_.cursorRow).size());
    const int maxShift = std::max(0, len - Width());
    int s = shift_;
    if (k == key::Left)
      s -= 1;
    else if (k == key::Right)
      s += 1;
    else if (k == key::CtrlLeft)
      s -= Width();
    else
      s += Width();
    // A text of 100 characters in a width of 68 can shift by 32 at most, so its last character
    // stops at the right edge. CtrlRight from 0 asks for 68 and is held at 32.
    shift_ = std::clamp(s, 0, maxShift);
  }

  void LetterSearch(uint8_t typed) {
    const uint8_t c = FoldLetter(typed);
    const std::string start = Slot(w_.cursorRow);
    std::string key = start, text(1, static_cast<char>(c));
    // The source gets the folded letter and may find the entry itself. The two sources built below
    // answer false, and the loop then compares first letters.
    bool matched = Step(ListStep::Seek, key, text);
    if (!matched) {
      key = start;
      int wraps = 0;
      for (;;) {
        if (!Step(ListStep::Next, key, text)) {
          // From the end on to the first entry, once; a second wrap means the starting
          // entry is gone and nothing matches.
          if (++wraps > 1) break;
          key = Position(ListStep::BeforeFirst);
          continue;
        }
        // Back at the start without a match. The starting entry is not compared, so the bar stays
        // where it is if that entry alone matches. With Ann, Bob, Ben and Cy, the letter b goes
        // from Bob to Ben and from Ben round to Bob.
        if (key == start) break;
        if (!text.empty() && FoldLetter(static_cast<uint8_t>(text[0])) == c) {
          matched = true;
          break;
        }
      }
    }
    if (!matched) return;
    for (int row = w_.top; row <= w_.lastRow; ++row) {
      if (Slot(row) == key) {
        w_.cursorRow = row;
        return;
      }
    }
    FillFrom(key);
    w_.cursorRow = w_.top;
  }

  // ---- printing ----
  std::unique_ptr<ListDestination> OpenDestination(const std::string& name) {
    const ListPrinting& p = ctx_.printing;
    if (IsPrintDevice(name)) return p.openDevice ? p.openDevice(name) : nullptr;
    if (!p.files) return nullptr;
    return CreateListFile(*p.files, name);
  }
  bool InUse(const std::string& name) const {
    return ctx_.printing.fileInUse && ctx_.printing.fileInUse(name);
  }
  bool FileExists(const std::string& name) {
    BlockIo* files = ctx_.printing.files;
    if (IsPrintDevice(name) || !files || !BlockIo::ValidName(name)) return false;
    BlockFile probe;
    bool exists = files->OpenBlockFile(probe, name, false);
    files->CloseBlockFile(probe);
    return exists;
  }
  bool WriteList(ListDestination& out) {
    // Prints the whole list, not only the page: an empty line, one line per entry, then a form
    // feed. It walks with its own key, so the window and its rows stay as they are, and it stops
    // at the first failed write.
    std::string line(kCrLf);
    if (!out.Write(line)) return false;
    std::string key = Position(ListStep::BeforeFirst), text;
    while (Step(ListStep::Next, key, text)) {
      line = text;
      line += kCrLf;
      if (!out.Write(line)) return false;
    }
    line = "\f";
    line += kCrLf;
    return out.Write(line);
  }
  void Print() {
    static constexpr std::string_view kPrompt =
        "Type a filename or device, then press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
    static constexpr std::string_view kFailed =
        "Printing to this Destination was unsuccessful.  Press Esc to cancel.";
    Screen& s = d_.screen;
    ScreenRect bottomRows, panel;
    // OpenLowerPanel saves only rows 12 to 22; the message and prompt rows are changed here as
    // well and need their own copy.
    s.SaveRect(bottomRows, kMessageRow, 0, kPromptRow, Screen::kCols - 1);
    OpenLowerPanel(d_, panel);
    s.PutText(attr::Text, 17, 27, "Destination: ");
    s.PutText(attr::Text, 17, 55, "(LPT1:, LPT2:, filename)");
    DrawRule(d_, kMessageRow);
    ShowPrompt(d_, kPrompt);

    // Kept across failed tries, so the user can correct the last name; trimming is done on a copy.
    std::string typed = "LPT1:";
    std::unique_ptr<ListDestination> out;
    while (!out) {
      if (!EditText(d_, 14, typed, 17, 40, 14)) {
        CloseLowerPanel(d_, panel);
        s.RestoreRect(bottomRows);
        return;
      }
      std::string name = typed;
      TrimBlanks(-1, name);
      if (InUse(name)) {  // never asked to replace a file that cannot be replaced
        ShowPrompt(d_, kFailed);
        continue;
      }
      if (FileExists(name)) {
        // An Enter typed ahead would otherwise answer the question and replace the file before the
        // user has read it.
        d_.console.DiscardTypeAhead(d_.screen);
        d_.Beep();
        d_.Beep();
        if (!Confirm(d_,
                     "The file already exists.  To replace it, press \x11\xC4\xC4\xD9. "
                     "To cancel, press Esc.")) {
          ShowPrompt(d_, kPrompt);
          continue;
        }
      }
      out = OpenDestination(name);
      if (!out) ShowPrompt(d_, kFailed);
    }
    CloseLowerPanel(d_, panel);
    bool ok = WriteList(*out);
    // Close stands first so that it runs even after a failed write; its own failure counts too.
    ok = out->Close() && ok;
    if (!ok) {
      // A destination that fails while the list is written: say so, as for one that could
      // not be opened, and wait for Esc.
      ShowPrompt(d_, kFailed);
      while (d_.GetKey() != key::Esc) d_.Beep();
    }
    s.RestoreRect(bottomRows);
  }

  ListContext& ctx_;
  Dialog& d_;
  ListWindow& w_;
  ListEntries& e_;
  const ListSource& source_;
  int barRow_ = -1;  // the row that shows the bar, -1 when none does
  int shift_ = 0;    // characters of the cursor row hidden at the left
};

// A text file written from its start.
class ListFile : public ListDestination {
 public:
  ListFile(BlockIo& io, std::unique_ptr<BlockFile> file) : io_(io), file_(std::move(file)) {}
  ~ListFile() override {
    // Closes the file when the destination is dropped without Close. io_ is a reference, so the
    // BlockIo must still exist here.
    if (file_->isOpen()) io_.CloseBlockFile(*file_);
  }
  bool Write(std::string_view bytes) override { return io_.WriteTextChunk(*file_, bytes); }
  bool Close() override {
    io_.CommitBlockFile(*file_);
    // Read before CloseBlockFile, so that the answer is the one the commit left.
    const bool ok = file_->status == BlockOk;
    io_.CloseBlockFile(*file_);
    return ok;
  }

 private:
  BlockIo& io_;
  std::unique_ptr<BlockFile> file_;
};

}  // namespace

uint8_t FoldLetter(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
  // Gives indexes 0 to 39, the whole of kFold128. Codes outside this range and a to z come back
  // unchanged.
  if (c >= 128 && c <= 167) return kFold128[c - 128];
  return c;
}

// The colon belongs to the name: lpt1: is a device, while LPT1 is taken as a file name.
bool IsPrintDevice(std::string_view name) {
  for (std::string_view d : {"LPT1:", "LPT2:", "PRN:", "CON:"})
    if (SameIgnoringAsciiCase(name, d)) return true;
  return false;
}

std::unique_ptr<ListDestination> CreateListFile(BlockIo& io, std::string_view name,
                                                uint8_t* status) {
  auto file = std::make_unique<BlockFile>();
  const bool ok = io.CreateBlockFile(*file, name);
  // Filled in before the result is tested, so the caller gets the status of a failed creation too.
  if (status) *status = file->status;
  if (!ok) return nullptr;
  return std::make_unique<ListFile>(io, std::move(file));
}

KeyCode ScrollList(ListContext& ctx, ListMode mode, ListWindow& window, ListEntries& entries,
                   const ListSource& source) {
  // DrawCursor overwrites the page marks with those of the list; the caller's are put back when
  // the run is over.
  const PageMarks kept = SavePageMarks(ctx.dialog);
  KeyCode k;
  {
    ListRun run(ctx, window, entries, source);
    k = run.Run(mode);
  }
  RestorePageMarks(ctx.dialog, kept);
  return k;
}

namespace {

// The two end positions of the sources here: empty before the first entry, kAfterLastKey
// after the last. True when `step` asked for one of them.
bool SetEndPosition(ListStep step, std::string& key) {
  if (step == ListStep::BeforeFirst)
    key.clear();
  else if (step == ListStep::AfterLast)
    key = kAfterLastKey;
  else
    return false;
  return true;
}

}  // namespace

// The lambda keeps no position of its own: Next and Prev rewind or seek from the key they are
// given. It refers to store, which must outlive it. An empty key and kAfterLastKey stand for the
// two ends, so no entry may have either as its key.
ListSource StoreGroupSource(Store& store, int slot, GroupEntryText textOf) {
  return [&store, slot, textOf = std::move(textOf)](ListStep step, std::string& key,
                                                    std::string& text) -> bool {
    std::string value;
    ValueKind kind = ValueKind::None;
    // Writes key only after the store has found an entry, so a failed step leaves the caller's key
    // as it was.
    auto take = [&](const std::string& found) {
      key = found;
      text = textOf ? textOf(found, value, kind) : std::string();
      if (text.size() > kListTextCapacity) text.resize(kListTextCapacity);
      return true;
    };
    std::string found;
    if (SetEndPosition(step, key)) return true;
    switch (step) {
      case ListStep::Next:
        if (key == kAfterLastKey) return false;
        if (key.empty())
          store.StoreRewind(slot);
        else
          store.StoreSeek(slot, key);
        if (!store.StoreNext(slot, found, value, &kind)) return false;
        return take(found);
      case ListStep::Prev:
        if (key.empty()) return false;
        if (key == kAfterLastKey)
          store.StoreSeekEnd(slot);
        else
          store.StoreSeek(slot, key);
        if (!store.StorePrev(slot, found, value, &kind)) return false;
        return take(found);
      case ListStep::Current:
        if (key.empty() || key == kAfterLastKey) return false;
        if (!store.StoreGet(slot, key, value, &kind)) return false;
        return take(key);
      default:  // Seek; the end positions are set above
        return false;
    }
  };
}

int TextIndex(std::string_view key) {
  // Nine digits at most keep n within a 32-bit int: 999999999 is below 2147483647.
  if (key.empty() || key.size() > 9) return -1;
  int n = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The keys are the indexes as decimal text. The lambda refers to texts, which must outlive it, and
// reads its size at every step, so entries added or removed between steps are noticed.
ListSource TextListSource(const std::vector<std::string>& texts) {
  return [&texts](ListStep step, std::string& key, std::string& text) -> bool {
    const int count = static_cast<int>(texts.size());
    auto take = [&](int i) {
      if (i < 0 || i >= count) return false;
      key = std::to_string(i);
      text = texts[static_cast<size_t>(i)].substr(0, kListTextCapacity);
      return true;
    };
    const int at = TextIndex(key);
    if (SetEndPosition(step, key)) return true;
    switch (step) {
      case ListStep::Next:
        if (key == kAfterLastKey) return false;
        // With three texts, key 1 leads to index 2; from key 2 the index 3 is refused by take, and
        // the key stays 2.
        return take(key.empty() ? 0 : at + 1);
      case ListStep::Prev:
        if (key.empty()) return false;
        return take(key == kAfterLastKey ? count - 1 : at - 1);
      case ListStep::Current:
        return at >= 0 && take(at);
      default:  // Seek; the end positions are set above
        return false;
    }
  };
}

}  // namespace cv
