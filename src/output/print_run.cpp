#include "output/print_run.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "database/calculations.h"
#include "database/catalogue.h"
#include "database/record_order.h"
#include "database/record_values.h"
#include "database/sort_fields.h"
#include "database/sort_walker.h"
#include "database/summary_cache.h"
#include "database/summary_values.h"
#include "output/partition_plan.h"
#include "output/printer_codes.h"
#include "values/display_options.h"
#include "values/line_wrap.h"
#include "values/value_format.h"

namespace cv {

namespace {

constexpr size_t kWriteChunk = 32 * 1024;
constexpr char kPageBreakMark = '\x0c';
constexpr char kShiftStopMark = '\x10';
constexpr int kMainWalker = 1;
constexpr int kProbeWalker = 2;

// The browse set in printing order, one record ahead: `current` is the record in hand,
// `next` the one after it and `breakLevel` the sort level where they differ.
class RecordCursor {
 public:
  RecordCursor(const PrintWorld& w, const PrintJob& job)
      : w_(w),
        sorted_(job.sorted),
        allRecords_(job.allRecords),
        walker_(w.store, kMainWalker),
        probe_(w.store, kProbeWalker),
        copy_(w.store, job.sorted ? -1 : w.store.CopySlot(job.browseSet)) {}
  ~RecordCursor() {
    walker_.Close();
    probe_.Close();
  }

  // Stands on the first record (or `startAt`); false when there is none. All records,
  // unsorted, are read with the values of `fields` in one pass over the pages when `scan`
  // (nothing may change the file while the pass lasts).
  bool Start(const RecordKey& startAt, const std::vector<std::string>& fields, bool scan) {
    RecordKey r;
    scanning_ = scan && allRecords_ && !sorted_;
    if (scanning_) {
      scan_ = std::make_unique<RecordScan>(w_.store, w_.db, fields, startAt);
      if (!scan_->Next(r) || (!startAt.empty() && r != startAt)) return false;
      nextValues_ = scan_->values();
      next_ = r;
      hasNext_ = true;
      return Advance();
    }
    if (!First(r)) return false;
    if (!startAt.empty() && sorted_) {
      int level = 0;
      while (r != startAt)
        if (!walker_.WalkNext(0, level, r)) return false;
    } else if (!startAt.empty()) {
      if (!w_.store.StoreHas(copy_.get(), startAt)) return false;
      r = startAt;
    }
    nextSaved_ = sorted_ ? walker_.Save() : std::string();
    next_ = r;
    hasNext_ = true;
    return Advance();
  }

  // The next record becomes the current one (none after the last: false, the current
  // record then becomes the previous one and the current one is empty).
  bool Advance() {
    previous_ = current_;
    previousSaved_ = currentSaved_;
    if (!hasNext_) {
      current_.clear();
      currentSaved_.clear();
      return false;
    }
    current_ = next_;
    currentSaved_ = nextSaved_;
    RecordKey n;
    if (scanning_) {
      currentValues_.swap(nextValues_);
      hasNext_ = scan_->Next(n);
      if (hasNext_) nextValues_ = scan_->values();
      breakLevel_ = 1;
    } else if (sorted_) {
      hasNext_ = walker_.WalkNext(0, breakLevel_, n);
      if (hasNext_) nextSaved_ = walker_.Save();
    } else {
      hasNext_ = KeyOrderStep(w_.store, copy_.get(), RecordStep::Next, current_, n);
      breakLevel_ = 1;
    }
    if (hasNext_) next_ = n;
    return true;
  }

  const RecordKey& current() const { return current_; }
  // The values read with `record` by the scan; null when they were not.
  const std::vector<FieldText>* ValuesOf(const RecordKey& record) const {
    return scanning_ && record == current_ ? &currentValues_ : nullptr;
  }
  const RecordKey& previous() const { return previous_; }
  bool hasNext() const { return hasNext_; }
  int breakLevel() const { return hasNext_ ? breakLevel_ : 0; }

  // The group key and records of `record` (the current or the previous one) at sort level
  // `level`. False when the index does not give it.
  bool GroupOf(bool ofPrevious, int level, std::string& key, RecordKey& first) {
    const std::string& saved = ofPrevious ? previousSaved_ : currentSaved_;
    const RecordKey& record = ofPrevious ? previous_ : current_;
    if (!sorted_ || saved.empty() || !probe_.Restore(w_.db, saved, record)) return false;
    if (level < 1 || level > probe_.depth()) return false;
    return probe_.GroupStart(walker_, level, key, first);
  }
  // Walks the group GroupOf stood the main walker at.
  bool GroupNext(int level, RecordKey& record) {
    int bl = 0;
    return walker_.WalkNext(level, bl, record);
  }
  // After a group walk: the main walker back where it stood.
  void Reposition() {
    if (sorted_ && hasNext_) (void)walker_.Restore(w_.db, nextSaved_, next_);
  }

 private:
  bool First(RecordKey& r) {
    if (sorted_) return walker_.WalkFirst(w_.db, r);
    return KeyOrderStep(w_.store, copy_.get(), RecordStep::First, {}, r);
  }

  const PrintWorld& w_;
  bool sorted_;
  bool allRecords_;
  bool scanning_ = false;
  SortWalker walker_, probe_;
  LentSlot copy_;
  std::unique_ptr<RecordScan> scan_;
  std::vector<FieldText> currentValues_, nextValues_;
  RecordKey previous_, current_, next_;
  std::string previousSaved_, currentSaved_, nextSaved_;
  bool hasNext_ = false;
  int breakLevel_ = 0;
};

// One output line: characters with their attributes.
struct OutLine {
  std::string text, attrs;
  void PadTo(size_t pos) {
    pos = std::min(pos, kMaxPrintLine);
    text.resize(pos, ' ');
    attrs.resize(pos, static_cast<char>(kTextAttribute));
  }
  void Put(size_t pos, std::string_view s, uint8_t attribute) {
    if (pos >= kMaxPrintLine) return;
    s = s.substr(0, kMaxPrintLine - pos);
    if (text.size() < pos + s.size()) PadTo(pos + s.size());
    text.replace(pos, s.size(), s);
    attrs.replace(pos, s.size(), s.size(), static_cast<char>(attribute));
  }
};

// An entry of the layout on one line: the item and which of its lines stands there.
struct LineEntry {
  const LayoutItem* item;
  int lineIndex;     // 1..height
  size_t value = 0;  // a field of the record: its place among the values read
};

// The summary walk of a print run: stopped by the run's Esc.
class PrintWatch final : public SummaryWalkWatch {
 public:
  explicit PrintWatch(WorkProgress& p) : p_(p) {}
  void WalkStarts() override {}
  bool StopRequested() override { return p_.CancelRequested(); }

 private:
  WorkProgress& p_;
};

std::string ReplacePlaceholders(std::string_view text, int page, const Clock& clock) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const std::string_view two = text.substr(i, 2);
    if (two == "##")
      out += std::to_string(page);
    else if (two == "//")
      out += TodayText(clock);
    else if (two == "::")
      out += NowText(clock);
    else {
      out += text[i];
      continue;
    }
    ++i;
  }
  return out;
}

class PrintEngine {
 public:
  PrintEngine(const PrintWorld& w, const PrintJob& job, PrintTarget& target,
              PrintPrompts& prompts, WorkProgress& progress)
      : w_(w),
        job_(job),
        target_(target),
        prompts_(prompts),
        progress_(progress),
        setup_(SetupOf(job.options)),
        watch_(progress),
        cursor_(w, job) {
    ReadLayout(w.store, w.db, job.layout, layout_);
    const std::vector<SortEntry> order =
        job.sorted ? ReadSortOrder(w.store, w.db) : std::vector<SortEntry>{};
    auto position = [&order](const FieldKey& f, const std::string& path) {
      for (size_t i = 0; i < order.size(); ++i)
        if (order[i].field == f && order[i].linkPath == path) return static_cast<int>(i) + 1;
      return 0;
    };
    plan_ = BuildPartitionPlan(layout_, job.sorted, position, setup_.layoutLength);
    for (const LayoutItem& item : layout_.items) {
      const size_t value = fields_.size();
      if (item.isField() && !item.isLookup() && item.type != FieldType::Summary)
        fields_.push_back(item.field);
      for (int k = 0; k < std::max<int>(item.height, 1); ++k)
        byLine_[item.line + k].push_back(LineEntry{&item, k + 1, value});
    }
    for (auto& [line, entries] : byLine_)
      std::sort(entries.begin(), entries.end(), [](const LineEntry& a, const LineEntry& b) {
        return a.item->column < b.item->column;
      });
    values_ = std::make_unique<RecordValueReader>(w.store, w.db, fields_);
  }

  PrintResult Run() {
    if (!Send(setup_.setup)) return Finish();
    switch (job_.command) {
      case PrintCommand::Print:
      case PrintCommand::Resume:
        Records();
        break;
      case PrintCommand::AlignPaper:
        Align();
        break;
      case PrintCommand::NumberColumns:
        Ruler();
        break;
    }
    return Finish();
  }

 private:
  // ---- output ----

  bool Stopped() const { return result_.end != PrintEnd::Completed; }
  void Cancel() {
    if (!Stopped()) result_.end = PrintEnd::Cancelled;
  }

  bool Send(std::string_view bytes) {
    if (target_.IsScreen() || Stopped()) return !Stopped();
    buffer_ += bytes;
    return buffer_.size() < kWriteChunk || Flush();
  }
  bool Flush() {
    if (buffer_.empty() || target_.IsScreen()) return true;
    const bool ok = target_.Send(buffer_);
    buffer_.clear();
    if (!ok) result_.end = PrintEnd::WriteFailed;
    return ok;
  }

  void Emit(const OutLine& line) {
    if (Stopped()) return;
    if (target_.IsScreen()) {
      if (!target_.ShowLine(line.text, line.attrs)) Cancel();
    } else {
      encoded_.clear();
      EncodeLine(setup_, line.text, line.attrs, encoded_);
      Send(encoded_);
    }
    ++lineOnPage_;
  }
  void Blank() { Emit(OutLine{}); }

  PrintResult Finish() {
    if (result_.end == PrintEnd::Cancelled && !target_.IsScreen()) buffer_ += kFormFeed;
    const PrintEnd end = result_.end;
    if (end != PrintEnd::WriteFailed && Flush()) result_.end = end;
    return result_;
  }

  // ---- pages ----

  const PlanRange& RangeOf(int index, bool trailing) const {
    const PlanEntry& e = plan_.at(index);
    return trailing ? e.trailing : e.leading;
  }
  int HeightOf(int index, bool trailing) const { return RangeOf(index, trailing).height(); }

  void StartPage() {
    lineOnPage_ = 1;
    PrintPartition(kHeaderIndex, false);
  }

  void EndPage() {
    if (Stopped()) return;
    if (plan_.footerHasItems) {
      while (lineOnPage_ <= plan_.lastFreeLine && !Stopped()) Blank();
      PrintPartition(kFooterIndex, false);
    }
    if (target_.IsScreen()) {
      if (!Stopped() && !target_.ShowPageEnd()) Cancel();
    } else if (lineOnPage_ != setup_.layoutLength + 1) {
      if (setup_.formFeed)
        Send(std::string(1, kFormFeed));
      else
        while (lineOnPage_ <= setup_.layoutLength && !Stopped()) Blank();
    }
    if (!target_.IsScreen() && job_.options.pause && !end_ && !Stopped() && !PausePrompt())
      Cancel();
    lineOnPage_ = 1;
    page_ = std::min(page_ + 1, kMaxPageNumber);
  }

  bool PausePrompt() {
    if (!Flush()) return false;
    return prompts_.Pause();
  }

  // ---- the sequencer ----

  void Step() {
    if (index_ == kHeaderIndex) {
      index_ = kGrandIndex;
      trailing_ = false;
    } else if (index_ == kGrandIndex && !trailing_) {
      index_ = job_.sorted && plan_.deepest >= 1 ? 1 : kBodyIndex;
    } else if (index_ >= 1 && !trailing_) {
      index_ = index_ < plan_.deepest ? index_ + 1 : kBodyIndex;
    } else if (index_ == kBodyIndex) {
      const bool more = cursor_.hasNext();
      lastBreak_ = more ? cursor_.breakLevel() : 0;
      cursor_.Advance();
      if (more && (!job_.sorted || lastBreak_ > plan_.deepest)) return;
      index_ = job_.sorted ? plan_.deepest : kGrandIndex;
      trailing_ = true;
    } else if (index_ >= 1) {
      if (lastBreak_ < index_)
        --index_;
      else
        trailing_ = false;  // lastBreak_ == index_: the next group starts at this level
    } else {
      end_ = true;
    }
  }

  // Steps to the next partition with lines, or to the end.
  void StepToLines() {
    do Step();
    while (!end_ && HeightOf(index_, trailing_) == 0);
  }

  void Records() {
    // Summaries keep their results in the file and lookups note the files they open: with
    // either on the layout the records are read one by one.
    const bool scan =
        std::none_of(layout_.items.begin(), layout_.items.end(), [](const LayoutItem& item) {
          return item.isLookup() || item.type == FieldType::Summary;
        });
    if (!cursor_.Start(job_.command == PrintCommand::Resume ? job_.startAt : RecordKey{},
                       fields_, scan))
      return;
    if (job_.options.pause && !target_.IsScreen() && !PausePrompt()) return Cancel();
    index_ = kHeaderIndex;
    StepToLines();
    while (!end_ && !Stopped()) {
      StartPage();
      for (;;) {
        PrintPartition(index_, trailing_);
        StepToLines();
        if (end_ || Stopped()) break;
        const bool split = job_.options.divideBody && index_ == kBodyIndex;
        if (!split && lineOnPage_ > plan_.lastFreeLine - HeightOf(index_, trailing_) + 1) break;
      }
      EndPage();
    }
  }

  // ---- one partition ----

  struct Column {
    RecordKey record;
    int line = 0;
    size_t resume = 0;  // after a page break mark: the first item of the line still to print
  };

  void PrintPartition(int index, bool trailing) {
    if (Stopped()) return;
    const PlanRange& range = RangeOf(index, trailing);
    if (range.height() == 0) return;
    partIndex_ = index;
    partTrailing_ = trailing;
    std::vector<Column> columns(1);
    columns[0].record = RecordOfPartition(index, trailing);
    if (index == kBodyIndex) {
      result_.lastRecord = columns[0].record;
      progress_.Advance(result_.printed + 1);
      if (progress_.CancelRequested()) return Cancel();
      CountRecord(columns[0].record);
      for (int j = 2; j <= job_.options.labelsAcross && BodyFollows(); ++j) {
        cursor_.Advance();
        columns.push_back(Column{cursor_.current()});
        CountRecord(cursor_.current());
      }
    }
    for (Column& c : columns) c.line = range.first;
    int printed = 0;
    const bool marksBreak = index != kHeaderIndex && index != kFooterIndex;
    std::vector<int> lines(columns.size());
    while (!Stopped()) {
      // The layout line of each column, and whether every one stands at a page break mark.
      bool any = false, allMarks = marksBreak;
      for (size_t j = 0; j < columns.size(); ++j) {
        lines[j] = PendingLine(columns[j], range.last);
        any = any || lines[j] > 0;
        allMarks = allMarks && lines[j] > 0 && MarkAt(lines[j], columns[j].resume) != kNoMark;
      }
      if (!any) break;
      OutLine out;
      for (size_t j = 0; j < columns.size(); ++j) {
        if (j > 0) out.PadTo(std::min<size_t>(j * job_.options.labelWidth, kMaxPrintLine));
        if (lines[j] > 0) BuildColumnLine(columns[j], lines[j], j, allMarks, out);
      }
      if (!allMarks || !out.text.empty()) {
        Emit(out);
        ++printed;
      }
      if (allMarks || (index == kBodyIndex && lineOnPage_ > plan_.lastFreeLine))
        PageBreakInBody();
    }
    if (range.fixed && index != kFooterIndex) {
      for (; printed < range.height() && !Stopped(); ++printed) {
        Blank();
        if (index == kBodyIndex && lineOnPage_ > plan_.lastFreeLine) PageBreakInBody();
      }
    }
  }

  void PageBreakInBody() {
    if (Stopped()) return;
    const int saved = partIndex_;
    const bool savedTrailing = partTrailing_;
    EndPage();
    if (!Stopped()) StartPage();
    partIndex_ = saved;
    partTrailing_ = savedTrailing;
  }

  void CountRecord(const RecordKey& record) {
    ++result_.printed;
    result_.lastRecord = record;
    progress_.Advance(result_.printed);
  }

  // Would the sequencer print another Body right after this one?
  bool BodyFollows() const {
    if (!cursor_.hasNext()) return false;
    return !job_.sorted || cursor_.breakLevel() > plan_.deepest;
  }

  // The record a partition's items show: the Body its own; a Header the record about to
  // be printed (the last printed one before trailing summaries); a Footer and a trailing
  // summary the last printed.
  RecordKey RecordOfPartition(int index, bool trailing) const {
    if (index == kFooterIndex || (index >= 0 && trailing)) return LastPrinted();
    if (index == kHeaderIndex && trailing_ && index_ >= 0) return LastPrinted();
    return cursor_.current();
  }
  RecordKey LastPrinted() const {
    return result_.lastRecord.empty() ? cursor_.current() : result_.lastRecord;
  }

  static constexpr size_t kNoMark = static_cast<size_t>(-1);

  // The column's next layout line to print, passing over lines of empty Height-variable
  // fields; 0 when its range is used up.
  int PendingLine(Column& c, int last) {
    for (; c.line <= last; ++c.line) {
      if (c.resume > 0) return c.line;
      auto it = byLine_.find(c.line);
      if (it == byLine_.end() || !OnlyEmptyVariable(it->second, c.record)) return c.line;
    }
    return 0;
  }

  // The place of the first page break mark among the items of `line` from `from` on.
  size_t MarkAt(int line, size_t from) const {
    auto it = byLine_.find(line);
    if (it == byLine_.end()) return kNoMark;
    for (size_t i = from; i < it->second.size(); ++i) {
      const LayoutItem& item = *it->second[i].item;
      if (item.isText() && !item.text.empty() && item.text[0] == kPageBreakMark) return i;
    }
    return kNoMark;
  }

  // Builds the column's line into `out`: its items from `resume` on, up to the page break
  // mark when `toMark` (the rest then waits for the next page), else all of them.
  void BuildColumnLine(Column& c, int line, size_t j, bool toMark, OutLine& out) {
    auto it = byLine_.find(line);
    size_t stop = kNoMark;
    if (it != byLine_.end()) {
      const std::vector<LineEntry>& entries = it->second;
      stop = toMark ? MarkAt(line, c.resume) : kNoMark;
      const size_t start = std::min<size_t>(j * job_.options.labelWidth, kMaxPrintLine);
      int shift = 0;
      for (size_t i = c.resume; i < entries.size() && i < stop; ++i)
        BuildItem(entries[i], c.record, start, shift, out);
      if (stop != kNoMark && stop + 1 < entries.size()) {
        c.resume = stop + 1;
        return;
      }
    }
    c.resume = 0;
    ++c.line;
  }

  bool IsHeightVariable(const LayoutItem& item) const {
    return item.isField() &&
           item.sizeModeBits() == static_cast<uint8_t>(SizeMode::HeightVariable);
  }

  bool OnlyEmptyVariable(const std::vector<LineEntry>& entries, const RecordKey& record) {
    for (const LineEntry& e : entries) {
      if (!IsHeightVariable(*e.item)) return false;
      if (!ValueLine(e, record).empty()) return false;
    }
    return true;
  }

  // ---- items ----

  // The values of the records of a row of labels are kept: the columns take turns line by
  // line, and each record is read once a row, not once a line.
  const FieldText& RecordValue(const LineEntry& e, const RecordKey& record) {
    if (record != valuesOf_) {
      valuesOf_ = record;
      w_.links.DropResults();
    }
    if (const std::vector<FieldText>* scanned = cursor_.ValuesOf(record))
      return (*scanned)[e.value];
    auto kept = std::find_if(kept_.begin(), kept_.end(),
                             [&record](const auto& k) { return k.first == record; });
    if (kept == kept_.end()) {
      if (kept_.size() >= static_cast<size_t>(std::max(job_.options.labelsAcross, 1)))
        kept_.clear();
      values_->Read(record);
      kept = kept_.emplace(kept_.end(), record, values_->values());
    }
    return kept->second[e.value];
  }

  std::string LookupValue(const LayoutItem& item, const RecordKey& record) {
    std::string value;
    (void)LinkedFieldValue(w_.links, w_.store, w_.db, record, item.linkPath, item.field, value);
    return value;
  }

  // A summary field of a lookup file: over the lookup records that match the record.
  std::string LookupSummaryText(const LayoutItem& item, const RecordKey& record) {
    SummaryResult result;
    if (!LookupSummaryValue(w_.store, w_.links, w_.db, record, item.linkPath, item.field,
                            SummaryCaller::Printing, watch_, result))
      return {};
    if (result.text == kCancelledSummary) Cancel();
    return result.text;
  }

  std::string SummaryText(const LayoutItem& item) {
    std::string value;
    const int level = partIndex_;
    if (level >= 1) {
      std::string key;
      RecordKey first;
      const bool ofPrevious = partTrailing_;
      if (!cursor_.GroupOf(ofPrevious, level, key, first)) return {};
      bool started = false;
      ListedRecords records([&](RecordKey& r) {
        if (!started) {
          started = true;
          r = first;
          return true;
        }
        return cursor_.GroupNext(level, r);
      });
      value = SummaryValue(w_.store, w_.db, item.field, SummaryGroup{key, records},
                           SummaryCaller::Printing, watch_)
                  .text;
      cursor_.Reposition();
    } else {
      AllRecords all;
      FoundRecords found;
      SummaryRecords& records = job_.allRecords ? static_cast<SummaryRecords&>(all) : found;
      value =
          SummaryValue(w_.store, w_.db, item.field, SummaryGroup{GrandSummaryGroup(), records},
                       SummaryCaller::Printing, watch_)
              .text;
    }
    if (value == kCancelledSummary) Cancel();
    return value;
  }

  // The raw text of one line of a field item.
  std::string ValueLine(const LineEntry& e, const RecordKey& record) {
    const LayoutItem& item = *e.item;
    if (aligning_) return std::string(item.width, '.');
    std::string value;
    if (item.isLookup() && item.type == FieldType::Summary)
      value = e.lineIndex == 1 ? LookupSummaryText(item, record) : "";
    else if (item.isLookup())
      value = LookupValue(item, record);
    else if (item.type == FieldType::Summary)
      value = e.lineIndex == 1 ? SummaryText(item) : "";
    else {
      const FieldText& v = RecordValue(e, record);
      if (item.type == FieldType::Text || item.type == FieldType::CalcText) {
        // A value that fits a one-line item shows whole (as on the screen), also when it
        // fills the width, which the wrap rule would cut before the last word.
        const size_t mark = v.text.find(kParagraphMark);
        if (item.height <= 1 && v.partCount() == 1 && v.text.size() <= item.width &&
            (mark == std::string::npos || mark + 1 == v.text.size()))
          return v.text;
        std::vector<std::string> parts;
        for (size_t i = 0; i < v.partCount(); ++i) parts.emplace_back(v.part(i));
        const std::vector<std::string> lines = RewrapLines(parts, item.width);
        const size_t k = static_cast<size_t>(e.lineIndex - 1);
        return k < lines.size() ? lines[k] : std::string();
      }
      if (e.lineIndex == 1) value = v.text;
    }
    return e.lineIndex == 1 ? value : std::string();
  }

  void BuildItem(const LineEntry& e, const RecordKey& record, size_t start, int& shift,
                 OutLine& out) {
    const LayoutItem& item = *e.item;
    std::string text;
    if (item.isText()) {
      if (!item.text.empty() && item.text[0] == kShiftStopMark) {
        shift = 0;
        return;
      }
      if (!item.text.empty() && item.text[0] == kPageBreakMark) return;
      const bool placeholders = partIndex_ == kHeaderIndex || partIndex_ == kFooterIndex;
      if (placeholders && item.text.find("##") != std::string::npos) AskFirstPage();
      text = placeholders ? ReplacePlaceholders(item.text, page_, w_.clock) : item.text;
    } else {
      const std::string raw = ValueLine(e, record);
      text = aligning_ ? raw : FormatValue(raw, item.type, item.width, item.format, item.flags);
      if (!text.empty() && text.back() == kParagraphMark) text.pop_back();
      if (item.sizeModeBits() == static_cast<uint8_t>(SizeMode::WidthVariable))
        while (!text.empty() && text.back() == ' ') text.pop_back();
    }
    if (item.height > 1) shift = 0;
    const int at = std::max(0, item.column - 1 - shift);
    out.PadTo(start + static_cast<size_t>(at));
    out.Put(start + static_cast<size_t>(at), text, item.attribute);
    if (item.isField() && item.sizeModeBits() == static_cast<uint8_t>(SizeMode::WidthVariable))
      shift += std::max<int>(0, item.width - static_cast<int>(text.size()));
  }

  // "Resume printing" asks for the number of the first page when it first prints one.
  void AskFirstPage() {
    if (job_.command != PrintCommand::Resume || pageAsked_ || Stopped()) return;
    pageAsked_ = true;
    if (!Flush() || !prompts_.FirstPageNumber(page_)) Cancel();
    page_ = std::clamp(page_, 1, kMaxPageNumber);
  }

  // ---- the other commands ----

  void Align() {
    aligning_ = true;
    const PlanRange& body = RangeOf(kBodyIndex, false);
    StartPage();
    while (!Stopped() && body.height() > 0) {
      const int room = plan_.lastFreeLine - lineOnPage_ + 1;
      if (room <= 0) break;
      if (room < body.height()) {
        if (job_.options.divideBody) PrintRange(body, room);
        break;
      }
      PrintRange(body, body.height());
    }
    end_ = true;
    EndPage();
  }

  // The first `count` lines of a range, as the Body prints them.
  void PrintRange(const PlanRange& range, int count) {
    partIndex_ = kBodyIndex;
    Column c{RecordKey{}, range.first};
    for (int i = 0; i < count && !Stopped(); ++i) {
      const int line = PendingLine(c, range.first + count - 1);
      if (line == 0) break;
      OutLine out;
      BuildColumnLine(c, line, 0, false, out);
      Emit(out);
    }
  }

  void Ruler() {
    const int width = LineWidthOf(job_.options.charSpacing);
    const int lines = std::max(2, HeightOf(kBodyIndex, false));
    for (int i = 0; i < lines && !Stopped(); ++i) {
      OutLine out;
      out.Put(0, RulerLine(i % 2, width), kTextAttribute);
      Emit(out);
    }
  }

  const PrintWorld& w_;
  const PrintJob& job_;
  PrintTarget& target_;
  PrintPrompts& prompts_;
  WorkProgress& progress_;
  PrinterSetup setup_;
  PrintWatch watch_;
  RecordCursor cursor_;
  LayoutModel layout_;
  PartitionPlan plan_;
  std::map<int, std::vector<LineEntry>> byLine_;
  std::vector<std::string> fields_;  // the fields read with a record
  std::unique_ptr<RecordValueReader> values_;
  RecordKey valuesOf_;
  std::vector<std::pair<RecordKey, std::vector<FieldText>>> kept_;  // a row's records
  PrintResult result_;
  std::string buffer_, encoded_;
  int page_ = 1;
  int lineOnPage_ = 1;
  int index_ = kHeaderIndex;
  bool trailing_ = false;
  bool end_ = false;
  int lastBreak_ = 0;
  int partIndex_ = kBodyIndex;
  bool partTrailing_ = false;
  bool aligning_ = false;
  bool pageAsked_ = false;
};

}  // namespace

int LineWidthOf(CharSpacing spacing) {
  switch (spacing) {
    case CharSpacing::Wide:
      return 40;
    case CharSpacing::WideCompressed:
      return 66;
    case CharSpacing::Compressed:
      return 132;
    case CharSpacing::Normal:
      break;
  }
  return 80;
}

std::string RulerLine(int which, int width) {
  std::string line;
  if (which == 0) {
    line = "         1         2         3         4         5         6         7         8";
    line += "         9        10        11        12        13      ";
  } else {
    for (int i = 0; i < 13; ++i) line += "1234567890";
    line += "123456";
  }
  line.resize(std::min<size_t>(line.size(), static_cast<size_t>(width)));
  return line;
}

PrintResult RunPrint(const PrintWorld& world, const PrintJob& job, PrintTarget& target,
                     PrintPrompts& prompts, WorkProgress& progress) {
  PrintEngine engine(world, job, target, prompts, progress);
  return engine.Run();
}

}  // namespace cv
