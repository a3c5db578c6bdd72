/*
 * Turns the page image of a database into definition text that can be built again. The store tree
 * is read into a capture that keeps its small part in memory and hashes the records and indexes;
 * an extractor then turns that tree into declarations, leaving out what the text form cannot hold.
 * The declarations are built into a second capture, and the differences between the two end up as
 * [raw] lines or notes. Fields come first, because links, layouts, sort order, macros and records
 * refer to them by index, and fields are removed before layouts, sort order, macros or records
 * store such an index.
 */
#include "definition/definition_printer.h"

#include <algorithm>
#include <bitset>
#include <map>
#include <ostream>
#include <sstream>

#include "database/catalogue.h"
#include "database/field_definitions.h"
#include "database/formula_code.h"
#include "database/identifiers.h"
#include "database/layout_model.h"
#include "database/link_definitions.h"
#include "database/record_index.h"
#include "database/sort_fields.h"
#include "database/validation_rules.h"
#include "definition/definition.h"
#include "definition/definition_builder.h"
#include "definition/definition_tree.h"
#include "definition/lookup_file_reader.h"
#include "definition/macro_definitions.h"
#include "definition/sort_decls.h"
#include "platform/cp437.h"
#include "store/store_tree.h"

namespace cv {

namespace {

constexpr uint64_t kMostOrdinal = 20000000;  // identifiers further on are not written

// FNV-1a over the events of a sub-tree: equal trees give equal hashes.
class HashSink : public TreeSink {
 public:
  bool OpenGroup(std::string_view key) override { return Add('O', key); }
  bool PutEntry(std::string_view key, std::string_view value) override {
    return Add('E', key) && Add('V', value);
  }
  bool CloseGroup() override { return Add('C', {}); }
  uint64_t hash() const { return h_; }

 private:
  // The tag and the length go in ahead of the bytes, so that moving a boundary changes the input:
  // key "AB" with value "C" feeds E,2,A,B,V,1,C while "A" with "BC" feeds E,1,A,V,2,B,C. Only the
  // low eight bits of the length are used; the bytes themselves all follow.
  bool Add(char tag, std::string_view bytes) {
    Byte(static_cast<uint8_t>(tag));
    Byte(static_cast<uint8_t>(bytes.size()));
    for (char c : bytes) Byte(static_cast<uint8_t>(c));
    return true;
  }
  // Xor first, then multiply, as FNV-1a requires; the unsigned product wraps modulo 2^64 by
  // design.
  void Byte(uint8_t b) { h_ = (h_ ^ b) * 1099511628211ull; }
  uint64_t h_ = 14695981039346656037ull;
};

struct StoredValue {
  std::string field;  // component bytes
  std::string text;   // parts joined
  // True when the value was a group whose entries were joined into `text`, false when it was a
  // single entry.
  bool parts = false;
};

struct StoredRecord {
  std::string id;  // component bytes
  std::vector<StoredValue> values;
  bool odd = false;  // no empty-key entry, or keys deeper than a parts group
};

// The contents of (5): hashed, and collected when asked.
class RecordSink : public TreeSink {
 public:
  // Without `collect` the events are only hashed, which is enough for the rebuilt side of the
  // comparison.
  explicit RecordSink(bool collect) : collect_(collect) {}
  bool OpenGroup(std::string_view key) override {
    hash_.OpenGroup(key);
    ++depth_;
    if (!collect_) return true;
    // Depth 1 is a record and depth 2 a value held in parts. A new record starts out odd, and
    // stays so unless an entry with an empty key and an empty value turns up.
    if (depth_ == 1) {
      records_.push_back(StoredRecord{std::string(key), {}, true});
    } else if (depth_ == 2 && !records_.empty()) {
      records_.back().values.push_back(StoredValue{std::string(key), {}, true});
    } else if (!records_.empty()) {
      // A third level of groups has no place in StoredRecord, so the record is marked instead of
      // being flattened.
      records_.back().odd = true;
    }
    return true;
  }
  bool PutEntry(std::string_view key, std::string_view value) override {
    hash_.PutEntry(key, value);
    if (!collect_) return true;
    if (depth_ == 0 || records_.empty()) {
      // An entry directly at the top belongs to no record; one with an empty key is accepted
      // there, any other is reported through topLevelOdd().
      if (!key.empty()) topLevelOdd_ = true;
      return true;
    }
    StoredRecord& r = records_.back();
    if (depth_ == 1 && key.empty()) {
      // This entry settles the mark set by OpenGroup: an empty value clears it, a non-empty one
      // keeps the record out of the CSV rows.
      r.odd = !value.empty();
    } else if (depth_ == 1) {
      r.values.push_back(StoredValue{std::string(key), std::string(value), false});
    } else if (depth_ == 2 && !r.values.empty() && r.values.back().parts) {
      // Parts are joined in the order they arrive, so the entries "ab" and "cd" become the value
      // "abcd"; their keys are not kept, only hashed.
      r.values.back().text += value;
    } else {
      r.odd = true;
    }
    return true;
  }
  bool CloseGroup() override {
    hash_.CloseGroup();
    --depth_;
    return true;
  }
  uint64_t hash() const { return hash_.hash(); }
  std::vector<StoredRecord>& records() { return records_; }
  bool topLevelOdd() const { return topLevelOdd_; }

 private:
  bool collect_;
  HashSink hash_;
  int depth_ = 0;
  std::vector<StoredRecord> records_;
  bool topLevelOdd_ = false;
};

// A whole tree: the small part in memory, the records and each field's index hashed.
struct Capture {
  // The callback captures `this` and hands out addresses of members, so a Capture must stay where
  // it was constructed. `sink` is declared last because it is built from `small`, which has to
  // exist by then.
  explicit Capture(bool collect)
      : records(collect), sink(small, [this](const std::vector<std::string>& p) -> TreeSink* {
          if (p.size() == 1 && p[0] == std::string(1, char(cat::Records))) return &records;
          // Each field below the indexes gets its own hash, created on first use by operator[].
          // The address stays valid as more fields are added, since std::map does not move its
          // elements.
          if (p.size() == 2 && p[0] == std::string(1, char(cat::Indexes)))
            return &indexes[p[1]];
          return nullptr;
        }) {}
  KeyTree small;
  RecordSink records;
  std::map<std::string, HashSink> indexes;
  DivertingSink sink;
};

// Accepts null and returns null for a node that is not a group, so calls can be nested to walk a
// path and the result checked once at the end.
const KeyTreeNode* Child(const KeyTreeNode* node, uint8_t key) {
  if (!node || !node->group) return nullptr;
  auto it = node->children.find(std::string(1, static_cast<char>(key)));
  return it == node->children.end() ? nullptr : &it->second;
}

// The ordinal of an identifier; 0 when it is none or lies beyond kMostOrdinal.
uint64_t OrdinalOf(const std::string& id) {
  const uint64_t ordinal = OrdinalOfIdentifier(id);
  // 20000000 is still returned, 20000001 gives 0; callers treat 0 as an identifier that cannot be
  // written.
  return ordinal <= kMostOrdinal ? ordinal : 0;
}

std::string Shown(std::string_view component) { return FormatComponent(component); }

// The cells of a layout that its items written so far take, line by line: a file's item
// that overlaps one of them cannot stand in [layout]. Looking an item up costs its height,
// not the number of items.
class LayoutCells {
 public:
  bool Overlaps(const LayoutItem& item) const {
    const std::bitset<256> cells = Cells(item);
    // The sum is taken in 32 bits so that a line near the top of the 16-bit range plus the height
    // does not wrap and end the loop early.
    for (uint32_t line = item.line; line < item.line + uint32_t{item.height}; ++line) {
      const auto it = taken_.find(static_cast<uint16_t>(line));
      if (it != taken_.end() && (it->second & cells).any()) return true;
    }
    return false;
  }
  // Call this only after Overlaps() said no: the cells are merged into the lines, and which item
  // took them is no longer known.
  void Take(const LayoutItem& item) {
    const std::bitset<256> cells = Cells(item);
    for (uint32_t line = item.line; line < item.line + uint32_t{item.height}; ++line)
      taken_[static_cast<uint16_t>(line)] |= cells;
  }

 private:
  // Columns 1..240 of the item's width, from its column.
  static std::bitset<256> Cells(const LayoutItem& item) {
    // Bit n stands for column n. For width 3 at column 5, shifting all ones right by 253 leaves
    // bits 0..2, and shifting left by 5 gives bits 5..7. Item() checks the column range before it
    // asks for cells.
    return (~std::bitset<256>() >> (256 - item.width)) << item.column;
  }
  std::map<uint16_t, std::bitset<256>> taken_;
};

class Extractor {
 public:
  // The tree, the reader and the notes are held by reference and have to outlive the extractor.
  Extractor(const KeyTreeNode& root, const DefinitionFileReader& lookupFiles,
            std::vector<std::string>& notes)
      : root_(root), lookupFiles_(lookupFiles), notes_(notes) {}

  const FieldsById& fieldOf() const { return fieldOf_; }

  // Reads the field definitions in key order and fills def.fields and ids_ in step, so that one
  // index serves both. A field that fails a check is noted and gets no index, and whatever refers
  // to it is then not found in fieldOf_.
  void Fields(Definition& def) {
    const KeyTreeNode* tree = Child(Child(&root_, 3), 5);
    if (!tree) return;
    for (const auto& [id, node] : tree->children) {
      if (id.empty()) continue;
      const KeyTreeNode* name = Child(&node, kFieldNameKey);
      const KeyTreeNode* type = Child(&node, kFieldTypeKey);
      const uint64_t ordinal = OrdinalOf(id);
      // A type entry that is missing, a group or not exactly one byte long counts as None.
      const FieldType t = type && !type->group && type->value.size() == 1
                              ? static_cast<FieldType>(static_cast<uint8_t>(type->value[0]))
                              : FieldType::None;
      // The name must already equal its trimmed form, since a name that changes when it is read
      // back would not rebuild the same entry.
      bool usable = node.group && name && !name->group && ordinal > 0 &&
                    FieldNameProblem(name->value).empty() && !FieldTypeWord(t).empty() &&
                    TrimFieldName(name->value) == name->value;
      // Names are compared without regard to ASCII case: after "Total", a later "TOTAL" is refused
      // and the first one stays.
      for (const FieldDecl& f : def.fields)
        usable = usable && !SameIgnoringAsciiCase(f.name, name->value);
      FieldDecl decl;
      decl.name = name ? name->value : std::string();
      decl.type = t;
      decl.ordinal = ordinal;
      // Must run before ids_ grows, because it files a summary under ids_.size(), the index this
      // field is about to get. It comes last in the test so that a field refused for another
      // reason leaves no such entry behind.
      usable = usable && Computation(node, decl);
      if (usable && IsDataType(t)) Rules(node, decl);
      if (!usable) {
        NotWritten(id);
        continue;
      }
      ids_.push_back(id);
      def.fields.push_back(std::move(decl));
    }
    IndexFields();
  }

  // Takes out the computed fields whose definitions cannot be written (a formula compiles
  // with the lookup files that were read), and the links that lose a trigger with them.
  void DropUnwritableFields(Definition& def) {
    // Dropping one field can make another unwritable, for instance a formula that names it, so
    // passes repeat until one drops nothing. Each successful pass removes a field, which bounds
    // the loop.
    while (DropUnwritable(def)) {
    }
  }

  // The links, as long as they stand under the identifiers 1, 2 ... with the names a [links]
  // line gives them and triggers written in [fields]; the rest goes to [raw].
  void Links(Definition& def) {
    const KeyTreeNode* records = Child(Child(&root_, cat::Links), linkcat::Records);
    if (!records) return;
    for (const auto& [id, node] : records->children) {
      if (id.empty()) continue;
      LinkRecord link;
      // Links are numbered by position, so the first one that does not fit ends the whole reading:
      // with one link taken, identifier 3 stops here, and later links are not looked at even if
      // they decode.
      if (OrdinalOf(id) != def.links.size() + 1 || node.group ||
          !DecodeLinkRecord(node.value, link))
        return;
      LinkDecl decl;
      decl.file = LookupFileOfLink(link.name);
      decl.name = link.name;
      for (const LinkDecl& other : def.links)
        if (LookupFileOfLink(other.name) == decl.file && other.name == link.name) return;
      for (const FieldPair& pair : link.pairs) {
        // The leading byte of the stored component is cut off, since fieldOf_ is keyed by the bare
        // component bytes, as the tree's children are.
        const auto f = fieldOf_.find(pair.trigger.substr(1));
        if (f == fieldOf_.end() || OrdinalOf(pair.match.substr(1)) == 0) return;
        decl.pairs.push_back({f->second, pair.match});
      }
      // Works out the name that a [links] line would give this link. After two earlier links with
      // the same file name the count is 3 and the suffix " #3", which takes three bytes from the
      // room for the name, so the result never exceeds kMaxLinkName. Any other stored name ends
      // the reading.
      int same = 1;
      for (const LinkDecl& other : def.links)
        if (LinkNameOfFile(other.file) == LinkNameOfFile(decl.file)) ++same;
      const std::string suffix = same > 1 ? " #" + std::to_string(same) : "";
      if (LinkNameOfFile(decl.file).substr(0, kMaxLinkName - suffix.size()) + suffix !=
          link.name)
        return;
      // Runs only for a link that is kept. A lookup file that cannot be read does not reject the
      // link; it merely has no fields to name.
      ReadLinkedFields(decl);
      def.links.push_back(std::move(decl));
    }
  }

  void Layouts(Definition& def) {
    const KeyTreeNode* catalogue = Child(Child(&root_, 4), 5);
    if (!catalogue) return;
    for (const auto& [id, node] : catalogue->children) {
      // A layout identifier is one byte, and the values 0 and 255 are not taken as layouts.
      if (id.size() != 1 || !node.group || id[0] == 0 || static_cast<uint8_t>(id[0]) == 255)
        continue;
      LayoutDecl layout;
      layout.id = static_cast<LayoutId>(id[0]);
      LayoutCells cells;
      // Items are taken in key order, so of two overlapping items the one with the earlier key
      // stands in the layout.
      if (const KeyTreeNode* items = Child(&node, kLayoutItemsKey))
        for (const auto& [key, entry] : items->children)
          Item(def, *items, key, entry, cells, layout);
      if (const KeyTreeNode* parts = Child(&node, kLayoutPartitionsKey))
        for (const auto& [key, entry] : parts->children) Partition(key, entry, layout);
      def.layouts.push_back(std::move(layout));
    }
    // The setting must be two bytes, a 1 and then the layout: 01 03 selects layout 3, provided it
    // was extracted above. Layout 1 yields no choice, so no line is written for it.
    auto choice = [&](uint8_t setting) -> std::optional<LayoutId> {
      const KeyTreeNode* v = Child(Child(&root_, 2), setting);
      if (!v || v->group || v->value.size() != 2 || v->value[0] != 1) return std::nullopt;
      const LayoutId id = static_cast<LayoutId>(v->value[1]);
      if (id == 1) return std::nullopt;
      for (const LayoutDecl& l : def.layouts)
        if (l.id == id) return id;
      return std::nullopt;
    };
    def.currentLayout = choice(1);
    def.outputLayout = choice(2);
  }

  // The sort order (14), when every entry names a field written in [fields] (else it is
  // left to [raw] as a whole).
  void SortOrder(Definition& def) {
    const KeyTreeNode* order = Child(&root_, cat::SortOrder);
    if (order) ReadSortDecls(*order, def, fieldOf_, def.sortOrder);
  }

  // Moves the texts out of `stored`, which is used up afterwards. Records that cannot be rows are
  // noted and skipped; a value with a problem is noted but still written.
  void Records(std::vector<StoredRecord>& stored, Definition& def) {
    for (StoredRecord& r : stored) {
      const uint64_t ordinal = OrdinalOf(r.id);
      if (ordinal == 0 || r.odd) {
        notes_.push_back("the record " + Shown(r.id) +
                         " cannot be written as a CSV row; it is left out");
        continue;
      }
      RecordDecl rec;
      rec.ordinal = ordinal;
      for (StoredValue& v : r.values) {
        const auto f = fieldOf_.find(v.field);
        if (f == fieldOf_.end()) continue;  // noted with the field
        const FieldDecl& field = def.fields[f->second];
        if (IsComputed(field.type)) continue;  // calculated again by the build
        // Later tests replace earlier reasons, so a zero byte is reported in preference to parts,
        // and parts in preference to a type problem. The end of the note depends on `parts` alone.
        std::string why = ValueProblem(field.type, v.text);
        if (v.parts) why = "is held in parts";
        if (v.text.find('\0') != std::string::npos) why = "holds a zero byte";
        if (!why.empty()) {
          notes_.push_back(
              "record " + std::to_string(ordinal) + ": the value of \"" +
              Cp437ToUtf8(field.name) + "\" " + why +
              (v.parts ? "; it is written as one value" : "; corvanta-make will refuse it"));
        }
        // An empty value is not stored; WriteDefinition leaves its cell empty anyway.
        if (v.text.empty()) continue;
        rec.values.push_back(RecordValue{static_cast<uint32_t>(f->second), std::move(v.text)});
      }
      // WriteDefinition goes through values and columns together in one pass, which needs the
      // values in ascending field index. They arrive in the order of the stored keys.
      std::sort(rec.values.begin(), rec.values.end(),
                [](const RecordValue& a, const RecordValue& b) { return a.field < b.field; });
      def.records.push_back(std::move(rec));
    }
    CalculateRecords(def);
  }

 private:
  // Rebuilds the map from ids_. It has to run again after any removal, because every index behind
  // the removed field moves down by one.
  void IndexFields() {
    fieldOf_.clear();
    for (size_t i = 0; i < ids_.size(); ++i) fieldOf_[ids_[i]] = i;
  }

  // The fields and records of a link's lookup file, when it can be read where the program
  // looks for it: its lookup items and formulas are then written by name.
  void ReadLinkedFields(LinkDecl& link) const {
    std::string bytes, why;
    if (!lookupFiles_ || !lookupFiles_(Cp437ToUtf8(link.file), bytes, why)) return;
    // A failed read may leave part of the fields or records behind, so both are emptied; the link
    // then looks as if the file had not been found.
    if (!ReadLookupFile(bytes, link, why)) {
      link.fields.clear();
      link.records.clear();
    }
  }

  void NotWritten(const std::string& id) {
    notes_.push_back("the field " + Shown(id) +
                     " cannot be written in [fields]; its definition goes to [raw], its "
                     "values and index are not rebuilt");
  }

  // The formula of a calculation field, or the summary definition of a summary field,
  // taken into `decl` as stored; false when the field has none that the format can hold.
  bool Computation(const KeyTreeNode& node, FieldDecl& decl) {
    const KeyTreeNode* five = Child(&node, kFieldFormulaKey);
    const KeyTreeNode* six = Child(&node, kFieldCompiledKey);
    if (IsSummary(decl.type)) {
      SummaryDefinition summary;
      // A summary has no compiled entry, and its definition must encode back to the very bytes
      // stored. One that decodes but encodes differently would not rebuild.
      if (!five || five->group || six || !DecodeSummaryDefinition(five->value, summary) ||
          EncodeSummaryDefinition(summary) != five->value)
        return false;
      decl.summaryKind = summary.kind;
      // Only the component is remembered here, because the summarized field may come later in the
      // tree and have no index yet. DropUnwritable resolves it.
      summarizedIds_[ids_.size()] = summary.field.substr(1);
      return true;
    }
    if (!IsCalculation(decl.type)) return true;
    DecodedFormula code;
    // A calculation needs both its text and its compiled code. The rounding is taken from the
    // code, and the stored code is kept for DropUnwritable to compare with.
    if (!five || five->group || !six || six->group || !DecodeFormula(six->value, code))
      return false;
    decl.formula = five->value;
    decl.rounding = code.rounding;
    decl.compiled = six->value;
    return true;
  }

  // The validation rules of a data field that the field line can hold; what it cannot (an item
  // or a limit whose text does not give its stored form) is left to [raw].
  void Rules(const KeyTreeNode& node, FieldDecl& decl) {
    const KeyTreeNode* flags = Child(&node, kFieldValidationKey);
    // Just these two bits have words on a field line. Other bits are masked off here and show up
    // as a difference from the rebuilt tree.
    if (flags && !flags->group && flags->value.size() == 1)
      decl.ruleFlags = static_cast<uint8_t>(flags->value[0]) & (rule::Unique | rule::MustEnter);
    // A text is written only if the form derived from it equals the stored form, so that reading
    // the line back gives the same key. Text fields skip the ValueProblem test, but not the
    // length, blank and form tests.
    auto writable = [&](const std::string& text, std::string_view form) {
      return text.size() <= kMaxRuleText && !IsBlankValue(text) &&
             ValueForm(decl.type, text) == form &&
             (decl.type == FieldType::Text || ValueProblem(decl.type, text).empty());
    };
    if (const KeyTreeNode* list = Child(&node, kFieldListKey))
      for (const auto& [form, item] : list->children)
        if (!item.group && !form.empty() && writable(item.value, form))
          decl.listItems.push_back(item.value);
    const KeyTreeNode* range = Child(&node, kFieldRangeKey);
    // Returns an empty string, meaning no limit, when either half of the pair is missing, is a
    // group or does not match the other. A missing range group ends the same way, as Child accepts
    // null.
    auto limit = [&](uint8_t formKey, uint8_t textKey) {
      const KeyTreeNode* form = Child(range, formKey);
      const KeyTreeNode* text = Child(range, textKey);
      if (!form || form->group || !text || text->group || form->value.empty())
        return std::string();
      return writable(text->value, form->value) ? text->value : std::string();
    };
    decl.smallest = limit(kRangeSmallestForm, kRangeSmallestText);
    decl.largest = limit(kRangeLargestForm, kRangeLargestText);
    // The stored forms are compared, not the typed texts, where "10" would sort before "9". A
    // reversed pair is dropped as a whole, so neither half stands as a limit by itself.
    if (!decl.smallest.empty() && !decl.largest.empty() &&
        ValueForm(decl.type, decl.smallest) > ValueForm(decl.type, decl.largest))
      decl.smallest.clear(), decl.largest.clear();
  }

  // Takes out one field whose formula does not compile back to its stored code (or whose
  // summary names a field not written); true when it took one.
  bool DropUnwritable(Definition& def) {
    for (size_t i = 0; i < def.fields.size(); ++i) {
      FieldDecl& f = def.fields[i];
      bool keep = true;
      if (IsCalculation(f.type)) {
        // The compile works on the field itself, so the stored code is set aside first and put
        // back whatever the outcome. Later passes then compare with the file's bytes again.
        const std::string stored = f.compiled;
        size_t offset = 0;
        std::string reason;
        // The links are passed along because a formula may name fields of a lookup file; Links()
        // therefore has to run before this.
        keep = CompileFieldFormula(def.fields, i, offset, reason, def.links) &&
               f.compiled == stored;
        f.compiled = stored;
      } else if (IsSummary(f.type)) {
        const auto it = std::find(ids_.begin(), ids_.end(), summarizedIds_[i]);
        // The summarized field must still be present and must not be a summary itself.
        keep = it != ids_.end() && !IsSummary(def.fields[it - ids_.begin()].type);
        // Set anew in every pass. The last pass removes nothing and visits every field, so the
        // indexes it leaves are final.
        if (keep) f.summarized = static_cast<size_t>(it - ids_.begin());
      }
      if (keep) continue;
      NotWritten(ids_[i]);
      def.fields.erase(def.fields.begin() + static_cast<std::ptrdiff_t>(i));
      ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(i));
      // Keys behind the removed index move down with their fields: when field 2 goes, the entry at
      // 4 moves to 3, the one at 1 stays and the one at 2 disappears.
      std::map<size_t, std::string> shifted;
      for (const auto& [at, summarized] : summarizedIds_)
        if (at != i) shifted[at > i ? at - 1 : at] = summarized;
      summarizedIds_ = std::move(shifted);
      DropLinksTriggeredBy(def, i);
      IndexFields();
      return true;
    }
    return false;
  }

  // After def.fields[field] was taken out: the links that it triggered go, and the links
  // after them (links are written under the identifiers 1, 2 ...).
  static void DropLinksTriggeredBy(Definition& def, size_t field) {
    for (size_t l = 0; l < def.links.size(); ++l) {
      bool triggered = false;
      for (LinkDecl::Pair& pair : def.links[l].pairs) {
        // Every pair is visited even after a match, so triggers behind the removed field are
        // lowered: with field 2 gone, trigger 5 becomes 4. Links cut off by the resize need no
        // such change.
        triggered = triggered || pair.trigger == field;
        if (pair.trigger > field) --pair.trigger;
      }
      if (triggered) {
        def.links.resize(l);
        return;
      }
    }
  }

  // A lookup item through a link of [links] to a field that its lookup file names, so that
  // LINK.FIELD reads back as the same field; false otherwise.
  static bool LookupItem(const Definition& def, const LayoutItem& item, ItemDecl& stated) {
    const std::optional<LookupReference> ref =
        LookupFieldOfPath(def.links, item.linkPath, item.field, item.type);
    if (ref) stated.link = ref->link;
    return ref.has_value();
  }

  void Item(const Definition& def, const KeyTreeNode& items, const std::string& key,
            const KeyTreeNode& entry, LayoutCells& cells, LayoutDecl& layout) {
    if (key.empty() || entry.group) return;
    LayoutItem item;
    // Only the first line of an item is turned into a declaration. Entries for its further lines
    // are checked through AllLinesStored and are skipped here when their own turn comes.
    if (!DecodeLayoutItem(OneComponentKey(key), entry.value, item) || item.lineIndex != 1 ||
        !AllLinesStored(items, item))
      return;
    ItemDecl stated;
    if (item.isField()) {
      if (item.isLookup()) {
        if (!LookupItem(def, item, stated)) return;
      } else {
        // A field reference of one byte or less becomes an empty string, which is never found
        // because Fields() skips the empty identifier.
        const auto f =
            fieldOf_.find(item.field.size() > 1 ? item.field.substr(1) : std::string());
        if (f == fieldOf_.end() || def.fields[f->second].type != item.type) return;
        stated.fieldIndex = f->second;
        // From here on the index names the field. A lookup item keeps its bytes, since
        // WriteDefinition finds the field in the linked file by them.
        item.field.clear();
      }
      // Only a text result may be higher than one line, and the last line, not just the first,
      // must lie within the layout.
      if (item.width < 1 || item.height < 1 || (item.height > 1 && !IsTextResult(item.type)) ||
          item.line + item.height - 1 > kMaxLayoutLine)
        return;
    } else if (item.text.empty() || item.text.size() != item.width ||
               item.text.size() > kMaxItemText) {
      return;
    }
    if (item.line < 1 || item.column < 1 || item.column + item.width - 1 > kMaxLayoutColumn)
      return;
    // Asked last, so that an item refused for another reason does not take cells from one that
    // follows.
    if (cells.Overlaps(item)) return;
    cells.Take(item);
    stated.item = item;
    layout.items.push_back(std::move(stated));
  }

  // Whether the entries of every line of an item below its first are stored as its builder
  // stores them. A damaged height is left to [raw] with the entries there are, so that the
  // rebuilt file does not get up to 65,000 entries more than the file has.
  static bool AllLinesStored(const KeyTreeNode& items, const LayoutItem& first) {
    // Also bounds the loop below, which would otherwise run as long as the stored height says.
    if (first.line + first.height - 1 > kMaxLayoutLine) return false;
    LayoutItem line = first;
    for (uint16_t i = 2; i <= first.height; ++i) {
      line.line = static_cast<uint16_t>(first.line + i - 1);
      line.lineIndex = i;
      const auto it = items.children.find(ItemKey(line.line, line.column).substr(1));
      if (it == items.children.end() || it->second.group ||
          it->second.value != EncodeLayoutItem(line))
        return false;
    }
    return true;
  }

  // Takes a partition only if its line range is valid, it has no link path and it overlaps none
  // already taken. A sort field is accepted for a SubSummary alone and is replaced by its index.
  void Partition(const std::string& key, const KeyTreeNode& entry, LayoutDecl& layout) {
    if (key.empty() || entry.group) return;
    LayoutPartition p;
    if (!DecodeLayoutPartition(OneComponentKey(key), entry.value, p)) return;
    if (p.firstLine < 1 || p.lastLine < p.firstLine || p.lastLine > kMaxLayoutLine) return;
    if (!p.linkPath.empty()) return;
    PartitionDecl stated;
    if (!p.sortField.empty()) {
      const auto f = fieldOf_.find(p.sortField.substr(1));
      if (f == fieldOf_.end() || p.kind != PartitionKind::SubSummary) return;
      stated.sortFieldIndex = f->second;
      p.sortField.clear();
    }
    for (const PartitionDecl& other : layout.partitions)
      if (PartitionsOverlap(p, other.partition)) return;
    stated.partition = p;
    layout.partitions.push_back(std::move(stated));
  }

  const KeyTreeNode& root_;
  const DefinitionFileReader& lookupFiles_;
  std::vector<std::string>& notes_;
  FieldsById fieldOf_;                           // field component -> index in def.fields
  std::vector<std::string> ids_;                 // the field components, by index in def.fields
  std::map<size_t, std::string> summarizedIds_;  // summary field -> the summarized component
};

// ---- writing the text ----

std::string Hex(uint8_t b) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string{kHex[b >> 4], kHex[b & 15]};
}

// Adds one space even when the text fills or exceeds the width, so columns never run together:
// "ab" at width 4 gives "ab" and three spaces.
std::string Padded(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s + " ";
}

std::string FieldItemOptions(const LayoutItem& item) {
  std::string out = " width=" + std::to_string(item.width);
  if (item.height > 1) out += " height=" + std::to_string(item.height);
  if (item.attribute != kFieldAttribute) out += " attr=" + std::to_string(item.attribute);
  uint8_t currencyIndex = 0;
  if (item.format != kDefaultDisplayFormat) {
    const DisplayOptions o = UnpackDisplayOptions(item.format, item.flags);
    const ApplicableOptions a = OptionsFor(item.type);
    // Collects exactly what the words below express. If packing it does not give the stored byte,
    // that byte is added as format=, so options without a word are not lost.
    DisplayOptions written;
    written.justification = o.justification;
    out += " justify=" + std::string(JustificationWord(o.justification));
    if (a.currency && o.currencyShown) {
      written.currencyShown = true;
      // The currency number is the high half of the flags: 0x20 writes currency=2. A 0 there is
      // written like 1, as plain "currency", and the flags comparison at the end sees the
      // difference.
      currencyIndex = static_cast<uint8_t>(item.flags >> 4);
      if (currencyIndex == 0) currencyIndex = 1;
      out += currencyIndex == 1 ? " currency" : " currency=" + std::to_string(currencyIndex);
    }
    if (a.commas && o.commas) {
      written.commas = true;
      out += " commas";
    }
    if (a.digits) {
      written.digits = o.digits;
      out += o.rounding() ? " digits=" + std::to_string(o.digits) : std::string(" digits=none");
    }
    if (a.dateStyle && o.dateStyle >= 1 && o.dateStyle <= kDateStyleCount) {
      written.dateStyle = o.dateStyle;
      out += " style=" + std::to_string(o.dateStyle);
    }
    if (a.timeStyle && o.timeStyle >= 1 && o.timeStyle <= kTimeStyleCount) {
      written.timeStyle = o.timeStyle;
      out += " style=" + std::to_string(o.timeStyle);
    }
    if (PackDisplayFormat(written, item.type) != item.format)
      out += " format=" + Hex(item.format);
  }
  const uint8_t size = item.sizeModeBits();
  if (size != 0 && !SizeModeWord(size).empty())
    out += " size=" + std::string(SizeModeWord(size));
  // A size without a word counts as 0 here, so that the comparison is made with what the line
  // really says and flags= carries the rest.
  const uint8_t sizeWritten = SizeModeWord(size).empty() ? 0 : size;
  if (PackItemFlags(currencyIndex, sizeWritten) != item.flags)
    out += " flags=" + Hex(item.flags);
  return out;
}

std::string CsvCell(std::string_view cp437, bool firstCell) {
  std::string text;
  for (char c : cp437) {
    // The byte 0x11 stands for a line break inside a value and becomes a real one, which in turn
    // forces quotes.
    if (c == '\x11')
      text += '\n';
    else
      AppendUtf8(text, Cp437ToUnicode(static_cast<uint8_t>(c)));
  }
  bool quote = text.find_first_of(",\"\n\r") != std::string::npos;
  // At the start of a row, '#' or '[' after blanks could be taken for a comment or a section
  // heading, and a cell of blanks for an empty line, so such cells are quoted.
  if (firstCell && !text.empty()) {
    const size_t nb = text.find_first_not_of(" \t");
    if (nb == std::string::npos || text[nb] == '#' || text[nb] == '[') quote = true;
  }
  if (!quote) return text;
  std::string out = "\"";
  for (char c : text) {
    // A quote inside a quoted cell is doubled: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The validation rules of a field line.
std::string RuleOptions(const FieldDecl& f) {
  std::string out;
  if (f.ruleFlags & rule::Unique) out += " unique";
  if (f.ruleFlags & rule::MustEnter) out += " must-enter";
  for (const std::string& item : f.listItems) out += " item=" + DefinitionWord(item);
  if (!f.smallest.empty()) out += " smallest=" + DefinitionWord(f.smallest);
  if (!f.largest.empty()) out += " largest=" + DefinitionWord(f.largest);
  return out;
}

void WriteDefinition(const Definition& def, std::ostream& out) {
  out << "# A database application, written by corvanta-dump --definition.\n";
  if (def.currentLayout || def.outputLayout) {
    out << "\n[database]\n";
    if (def.currentLayout) out << "current-layout " << int(*def.currentLayout) << "\n";
    if (def.outputLayout) out << "output-layout " << int(*def.outputLayout) << "\n";
  }
  out << "\n[fields]\n";
  uint64_t previous = 0;
  for (const FieldDecl& f : def.fields) {
    out << Padded(DefinitionWord(f.name), 21) << FieldTypeWord(f.type);
    // The identifier is written only where the numbering jumps: ordinals 1, 2, 5, 6 give id=5 on
    // the third line and nothing on the fourth.
    if (f.ordinal != previous + 1) out << " id=" << f.ordinal;
    // Texts and formulas read best in quotes.
    if (IsCalculation(f.type)) out << " formula=" << QuotedWord(f.formula);
    if (f.rounding) out << " round=" << *f.rounding;
    if (IsSummary(f.type))
      out << " " << SummaryKindWord(f.summaryKind) << "="
          << DefinitionWord(def.fields[f.summarized].name);
    out << RuleOptions(f) << "\n";
    previous = f.ordinal;
  }
  if (!def.links.empty()) out << "\n[links]\n";
  for (const LinkDecl& link : def.links) {
    out << "link " << DefinitionWord(link.file);
    for (const LinkDecl::Pair& pair : link.pairs) {
      // The trigger is written by name and the matching field by its ordinal, so the lookup file
      // need not be readable: Customer=@3 pairs Customer with field 3 of that file.
      out << " on="
          << DefinitionWord(def.fields[pair.trigger].name + "=@" +
                            std::to_string(OrdinalOf(pair.match.substr(1))));
    }
    out << "\n";
  }
  for (const LayoutDecl& l : def.layouts) {
    out << "\n[layout " << int(l.id) << "]\n";
    for (const ItemDecl& stated : l.items) {
      const LayoutItem& item = stated.item;
      const std::string at = std::to_string(item.line) + "," + std::to_string(item.column);
      if (item.isText()) {
        out << "text  " << Padded(at, 8) << QuotedWord(item.text);
        if (item.attribute != kTextAttribute) out << " attr=" << int(item.attribute);
      } else {
        // The lookup result is dereferenced unchecked. This relies on LookupItem having resolved
        // the same link and field, and on no link being removed after the layouts were read.
        const std::string name =
            stated.link ? LookupName(def.links[*stated.link],
                                     *FindLookupFieldByKey(def.links[*stated.link], item.field))
                        : def.fields[stated.fieldIndex].name;
        // The options begin with a space that Padded has already supplied, so substr(1) drops it.
        out << "field " << Padded(at, 8) << Padded(DefinitionWord(name), 12)
            << FieldItemOptions(item).substr(1);
      }
      out << "\n";
    }
    for (const PartitionDecl& stated : l.partitions) {
      const LayoutPartition& p = stated.partition;
      out << "partition " << p.firstLine << ".." << p.lastLine << " "
          << PartitionKindWord(p.kind);
      if (p.variableHeight) out << " variable";
      if (stated.sortFieldIndex)
        out << " sort=" << DefinitionWord(def.fields[*stated.sortFieldIndex].name);
      out << "\n";
    }
  }
  if (!def.records.empty()) {
    // Rows carry their number only when position does not tell it: records 1, 2, 4 need the
    // @record column, 1, 2, 3 do not. Without any fields the column is needed to have something in
    // the row.
    bool ids = def.fields.empty();
    for (size_t r = 0; r < def.records.size(); ++r)
      ids = ids || def.records[r].ordinal != r + 1;
    out << "\n[records]\n";
    std::string line;
    if (ids) line = "@record";
    std::vector<size_t> columns;  // the fields with values of their own
    for (size_t f = 0; f < def.fields.size(); ++f)
      if (!IsComputed(def.fields[f].type)) columns.push_back(f);
    for (size_t f : columns) {
      if (!line.empty()) line += ',';
      line += CsvCell(def.fields[f].name, line.empty());
    }
    out << line << "\n";
    for (const RecordDecl& r : def.records) {
      line.clear();
      // Moves forward only, in step with the columns. Values whose field has no column are stepped
      // over, and a column without a value gets an empty cell.
      size_t v = 0;
      if (ids) line = std::to_string(r.ordinal);
      for (size_t c = 0; c < columns.size(); ++c) {
        const size_t f = columns[c];
        if (c > 0 || ids) line += ',';
        while (v < r.values.size() && r.values[v].field < f) ++v;
        if (v < r.values.size() && r.values[v].field == f)
          line += CsvCell(r.values[v++].value, c == 0 && !ids);
      }
      // A row of one empty cell would read as a blank line.
      if (line.empty()) line = "\"\"";
      out << line << "\n";
    }
  }
  if (!def.sortOrder.empty()) {
    out << "\n[sort]\n";
    for (const SortDecl& sort : def.sortOrder) {
      out << DefinitionWord(SortFieldName(def, sort));
      if (sort.direction == SortDirection::Descending)
        out << " " << SortDirectionWord(sort.direction);
      out << "\n";
    }
  }
  WriteMacros(def, out);
  for (const RawDecl& raw : def.raw)
    if (!raw.text.empty()) out << "\n[raw]\n" << raw.text;
}

// The component must end there or be followed by '(' or a space: "(1)(2)" starts with "(1)",
// "(1)x" does not.
bool StartsWithComponent(const std::string& line, const char* c) {
  const size_t n = std::char_traits<char>::length(c);
  return line.compare(0, n, c) == 0 && (line.size() == n || line[n] == '(' || line[n] == ' ');
}

}  // namespace

// Returns false with `error` set when the image cannot be read or the definition does not build;
// nothing has been written to `out` by then, though `notes` may already hold entries.
bool PrintDefinition(const PageImage& image, std::ostream& out, std::vector<std::string>& notes,
                     std::string& error, const DefinitionFileReader& lookupFiles) {
  Capture file(true);
  if (!DumpStoreTree(image, file.sink, error)) return false;
  Definition def;
  Extractor extract(file.small.root(), lookupFiles, notes);
  extract.Fields(def);
  extract.Links(def);
  // Stands after Links, whose lookup fields the formulas compile with, and before everything
  // below, which stores field indexes that a removal would shift.
  extract.DropUnwritableFields(def);
  extract.Layouts(def);
  extract.SortOrder(def);
  def.macros = ExtractMacros(Child(&file.small.root(), cat::Macros), def, extract.fieldOf());
  extract.Records(file.records.records(), def);
  if (file.records.topLevelOdd()) notes.push_back("(5) holds entries that are not records");

  // Builds the extracted declarations without any raw part, so the comparison shows what the other
  // sections fail to give back.
  Capture rebuilt(false);
  if (!EmitDatabaseTree(def, rebuilt.sink, error)) {
    error = "the file's definition does not rebuild: " + error;
    return false;
  }
  std::vector<std::string> extra;
  std::istringstream lines(RawDifference(rebuilt.small.root(), file.small.root(), extra));
  std::string raw, line;
  while (std::getline(lines, line)) {
    // Differences below these two keys are only reported; all the others become raw text.
    if (StartsWithComponent(line, "(1)") || StartsWithComponent(line, "(5)"))
      notes.push_back("the key " + line + " is not rebuilt");
    else
      raw += line + "\n";
  }
  for (const std::string& key : extra)
    notes.push_back("the rebuilt file will also hold " + key);
  if (rebuilt.records.hash() != file.records.hash())
    notes.push_back("the records do not rebuild exactly");
  for (const auto& [field, hash] : file.indexes) {
    const auto it = rebuilt.indexes.find(field);
    // An index is compared only if the rebuilt tree has one for the same field; a field left out
    // of [fields] was noted earlier.
    if (it != rebuilt.indexes.end() && it->second.hash() != hash.hash())
      notes.push_back(
          "the index of the field " + Shown(field) +
          " does not match its values; the rebuilt file gets the index its values give");
  }
  // Lines that rebuild the raw part when they stand in a [raw] section.
  def.raw.push_back(RawDecl{raw, "", 0});
  WriteDefinition(def, out);
  return true;
}

}  // namespace cv
