#include "definition/definition_builder.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "database/catalogue.h"
#include "database/field_definitions.h"
#include "database/formula_code.h"
#include "database/formula_dependents.h"
#include "database/formula_evaluation.h"
#include "database/identifiers.h"
#include "database/index_terms.h"
#include "database/layout_model.h"
#include "database/link_definitions.h"
#include "database/record_index.h"
#include "database/validation_rules.h"
#include "database/value_form.h"
#include "definition/definition_tree.h"
#include "definition/macro_definitions.h"
#include "definition/sort_decls.h"
#include "platform/critical.h"
#include "platform/memoryfs.h"
#include "store/block_file.h"
#include "store/bulk_load.h"
#include "store/file_replacement.h"
#include "store/page_format.h"
#include "store/store.h"
#include "store/throwing_events.h"

namespace cv {

namespace {

// ---- identifiers ----

// ---- the catalogue store ----

struct BuildFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Keeps raw lines away from what the builder makes from the other sections.
class RawGuard : public TreeSink {
 public:
  explicit RawGuard(TreeSink& next) : next_(next) {}
  bool OpenGroup(std::string_view key) override {
    if (depth_ == 0 && Derived(key))
      return Fail("the group " + FormatComponent(key) +
                  "() is made from [fields] and [records]; raw lines cannot change it");
    ++depth_;
    return next_.OpenGroup(key) || Fail(next_.error());
  }
  bool PutEntry(std::string_view key, std::string_view value) override {
    if (depth_ == 0 && key.empty()) return Fail("the version stamp cannot be changed");
    if (depth_ == 0 && Derived(key))
      return Fail("the key " + FormatComponent(key) + " is a group of the database");
    return next_.PutEntry(key, value) || Fail(next_.error());
  }
  bool CloseGroup() override {
    --depth_;
    return next_.CloseGroup() || Fail(next_.error());
  }

 private:
  static bool Derived(std::string_view key) {
    return key.size() == 1 && (key[0] == cat::Records || key[0] == cat::Indexes);
  }
  TreeSink& next_;
  int depth_ = 0;
};

// Applies one [raw] section to a tree; false with "FILE:LINE: what".
bool ApplyRaw(const RawDecl& raw, TreeSink& tree, std::string& error) {
  std::istringstream in(std::string(static_cast<size_t>(std::max(0, raw.firstLine - 1)), '\n') +
                        raw.text);
  RawGuard guard(tree);
  std::string why;
  if (ParseDump(in, guard, why)) return true;
  // "line N: what" -> "FILE:N: what"
  if (why.starts_with("line ")) {
    const size_t colon = why.find(':');
    error = raw.file + ":" + why.substr(5, colon - 5) + why.substr(colon);
  } else {
    error = raw.file + ":" + std::to_string(raw.firstLine) + ": " + why;
  }
  return false;
}

std::string Component(const std::string& bytes) { return OneComponentKey(bytes); }

// The formula or the summary definition of a computed field.
void PutComputation(Store& store, int db, const std::vector<std::string>& fieldIds,
                    const FieldDecl& f, const FieldKey& key) {
  if (IsCalculation(f.type)) {
    PutFieldProperty(store, db, key, kFieldFormulaKey, f.formula);
    PutFieldProperty(store, db, key, kFieldCompiledKey, f.compiled);
  } else if (IsSummary(f.type)) {
    const SummaryDefinition summary{f.summaryKind, Component(fieldIds[f.summarized])};
    PutFieldProperty(store, db, key, kFieldFormulaKey, EncodeSummaryDefinition(summary));
  }
}

// The validation rules of a data field: the list and the limits, then the flags.
void PutRules(Store& store, int db, const FieldDecl& f, const FieldKey& key) {
  for (const std::string& item : f.listItems) PutListItem(store, db, key, f.type, item);
  if (!f.smallest.empty()) PutRangeLimit(store, db, key, f.type, false, f.smallest);
  if (!f.largest.empty()) PutRangeLimit(store, db, key, f.type, true, f.largest);
  uint8_t flags = f.ruleFlags;
  if (!f.listItems.empty()) flags |= rule::List;
  if (!f.smallest.empty() || !f.largest.empty()) flags |= rule::Range;
  if (flags != 0) PutRuleFlags(store, db, key, flags);
}

// The links in the order written: their identifiers are 1, 2 ...
void PutLinks(Store& store, int db, const Definition& def,
              const std::vector<std::string>& fieldIds) {
  for (size_t l = 0; l < def.links.size(); ++l) {
    LinkRecord link{def.links[l].name, {}};
    for (const LinkDecl::Pair& pair : def.links[l].pairs)
      link.pairs.push_back({Component(fieldIds[pair.trigger]), pair.match});
    if (AddLink(store, db, link) != Component(IdentifierOfOrdinal(l + 1)))
      throw BuildFailure("a link got another identifier");
  }
}

// The values of one record by field, for its calculations.
class DeclOperands final : public FormulaOperands {
 public:
  DeclOperands(const Definition& def, const std::unordered_map<std::string, uint32_t>& fieldOf,
               std::vector<std::string>& values)
      : def_(def), fieldOf_(fieldOf), values_(values) {}
  bool FieldValue(std::string_view field, std::string& value) override {
    const auto it = fieldOf_.find(std::string(field));
    if (it == fieldOf_.end() || values_[it->second].empty()) return false;
    value = values_[it->second];
    return true;
  }
  // A field of the lookup file of one link, from the records read from that file: the first
  // record whose match fields hold the forms of the trigger values.
  bool LookupValue(std::string_view linkPath, std::string_view field,
                   std::string& value) override {
    for (size_t l = 0; l < def_.links.size(); ++l) {
      if (Component(IdentifierOfOrdinal(l + 1)) != linkPath) continue;
      return LinkedValue(def_.links[l], field, value);
    }
    return false;
  }

 private:
  bool LinkedValue(const LinkDecl& link, std::string_view field, std::string& value) {
    auto typeOf = [&](const FieldKey& key) {
      for (const LookupFieldDecl& f : link.fields)
        if (f.key == key) return f.type;
      return FieldType::None;
    };
    std::vector<std::string> forms;
    for (const LinkDecl::Pair& pair : link.pairs) {
      const std::string& trigger = values_[pair.trigger];
      if (IsBlankValue(trigger)) return false;
      forms.push_back(ValueForm(def_.fields[pair.trigger].type, trigger));
    }
    for (const auto& record : link.records) {
      auto valueOf = [&](std::string_view key) -> const std::string* {
        for (const auto& [k, v] : record)
          if (k == key) return &v;
        return nullptr;
      };
      bool all = true;
      for (size_t i = 0; i < link.pairs.size() && all; ++i) {
        const std::string* v = valueOf(link.pairs[i].match);
        all = v && !IsBlankValue(*v) && ValueForm(typeOf(link.pairs[i].match), *v) == forms[i];
      }
      if (!all) continue;
      const std::string* v = valueOf(field);
      if (!v || v->empty()) return false;
      value = *v;
      return true;
    }
    return false;
  }

  const Definition& def_;
  const std::unordered_map<std::string, uint32_t>& fieldOf_;
  std::vector<std::string>& values_;
};

// Makes settings, fields and layouts with the program's writing routines in a store in
// memory, and captures the resulting tree.
void MakeCatalogue(const Definition& def, const std::vector<std::string>& fieldIds,
                   const std::string& lastRecordId, KeyTree& tree) {
  MemoryFileSystem fs;
  CriticalFlags flags;
  CancellingCriticalHandler handler;
  BlockIo io(fs, flags, handler);
  ThrowingStoreEvents events;  // nothing there may fail
  const std::string name = "/catalogue.db";
  {
    Store store(io, events, 1024);
    const int db = 1;
    if (!CreateDatabase(store, db, name)) throw BuildFailure("cannot make the catalogue store");
    {
      const LentSlot catalogue(store, store.OpenSubtree(db, KeyByte(cat::Fields)));
      for (size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDecl& f = def.fields[i];
        const uint64_t before = f.ordinal - 1;
        if (before > 0)
          RaiseIdCounter(store, catalogue.get(), Component(IdentifierOfOrdinal(before)));
        const FieldKey key = AddField(store, db, f.name, f.type);
        if (key != Component(fieldIds[i])) throw BuildFailure("a field got another identifier");
        PutComputation(store, db, fieldIds, f, key);
        PutRules(store, db, f, key);
      }
    }
    PutLinks(store, db, def, fieldIds);
    RebuildFormulaDependents(store, db);
    RebuildSummaryDependents(store, db);
    std::vector<const LayoutDecl*> layouts;
    for (const LayoutDecl& l : def.layouts) layouts.push_back(&l);
    std::sort(layouts.begin(), layouts.end(),
              [](const LayoutDecl* a, const LayoutDecl* b) { return a->id < b->id; });
    for (const LayoutDecl* l : layouts) {
      if (l->id > 1) {
        const LentSlot catalogue(store, store.OpenSubtree(db, KeyByte(cat::Layouts)));
        RaiseIdCounter(store, catalogue.get(), Component(std::string(1, char(l->id - 1))));
        if (CreateLayout(store, db) != l->id) throw BuildFailure("a layout got another number");
      }
      for (const ItemDecl& stated : l->items) {
        LayoutItem item = stated.item;
        if (item.isField() && !stated.link) item.field = Component(fieldIds[stated.fieldIndex]);
        const std::string_view problem = LayoutItemProblem(item);
        if (!problem.empty()) throw BuildFailure("layout item: " + std::string(problem));
        PutLayoutItem(store, db, l->id, item);
      }
      for (const PartitionDecl& stated : l->partitions) {
        LayoutPartition p = stated.partition;
        if (stated.sortFieldIndex) p.sortField = Component(fieldIds[*stated.sortFieldIndex]);
        const std::string_view problem = LayoutPartitionProblem(p);
        if (!problem.empty()) throw BuildFailure("partition: " + std::string(problem));
        PutLayoutPartition(store, db, l->id, p);
      }
    }
    for (const SortDecl& sort : def.sortOrder)
      if (AddSortEntry(store, db, SortEntryOf(def, fieldIds, sort)) != SortAddResult::Added)
        throw BuildFailure("a sort field could not be stored");
    if (std::string problem = PutMacros(store, db, def, fieldIds); !problem.empty())
      throw BuildFailure(problem);
    if (def.currentLayout) PutLayoutChoice(store, db, 1, *def.currentLayout);
    if (def.outputLayout) PutLayoutChoice(store, db, 2, *def.outputLayout);
    if (!def.records.empty()) {
      store.StorePut(db, KeyByte(cat::Settings) + KeyByte(settings::RecordCount),
                     EncodeRecordCount(static_cast<uint32_t>(def.records.size())));
      RaiseIdCounter(store, db, Component(lastRecordId));
    }
    store.CloseStoreFile(db);
  }
  std::unique_ptr<FileHandle> file;
  PageImage image;
  std::string error;
  if (fs.Open(name, OpenMode::ReadOnly, file) != IoStatus::Ok ||
      !LoadPageImage(*file, image, error) || !DumpStoreTree(image, tree, error))
    throw BuildFailure("cannot read the catalogue store back: " + error);
}

// ---- the value indexes ----

// A record identifier's component bytes, packed in place.
struct PackedId {
  char bytes[8];
  uint8_t size;
  std::string_view view() const { return {bytes, size}; }
};

PackedId PackId(uint64_t ordinal) {
  const std::string id = IdentifierOfOrdinal(ordinal);
  PackedId packed{};
  packed.size = static_cast<uint8_t>(std::min(id.size(), sizeof packed.bytes));
  std::memcpy(packed.bytes, id.data(), packed.size);
  return packed;
}

// The distinct terms of one field, numbered 0, 1 ... in the order first seen: their bytes
// in one string, found again through an open-addressing table of term numbers.
class TermTable {
 public:
  uint32_t Intern(std::string_view term) {
    if ((size() + 1) * 2 > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = std::hash<std::string_view>()(term) & mask;; i = (i + 1) & mask) {
      if (slots_[i] == 0) {
        bytes_ += term;
        starts_.push_back(static_cast<uint32_t>(bytes_.size()));
        slots_[i] = size();
        return size() - 1;
      }
      if (Term(slots_[i] - 1) == term) return slots_[i] - 1;
    }
  }
  std::string_view Term(uint32_t t) const {
    return std::string_view(bytes_).substr(starts_[t], starts_[t + 1] - starts_[t]);
  }
  uint32_t size() const { return static_cast<uint32_t>(starts_.size() - 1); }

 private:
  void Grow() {
    std::vector<uint32_t> slots(std::max<size_t>(64, slots_.size() * 2), 0);
    const size_t mask = slots.size() - 1;
    for (uint32_t t = 0; t < size(); ++t) {
      size_t i = std::hash<std::string_view>()(Term(t)) & mask;
      while (slots[i] != 0) i = (i + 1) & mask;
      slots[i] = t + 1;
    }
    slots_ = std::move(slots);
  }

  std::string bytes_;
  std::vector<uint32_t> starts_{0};  // of each term in bytes_, then the end
  std::vector<uint32_t> slots_;      // a term number + 1; 0 when free
};

// The index of one field: its terms in key order, each with the records (ascending)
// holding it, all in flat arrays so that writing it reads the memory in order.
struct IndexPart {
  TermTable terms;
  std::vector<uint32_t> order;    // term numbers in key order
  std::vector<uint32_t> starts;   // by term number: where its records begin, then the end
  std::vector<uint32_t> records;  // indexes into Definition::records
};

// Counts each term's records in a first pass over the field's values and places them in a
// second, so that nothing but the result is held per (term, record).
void BuildIndexPart(const Definition& def, uint32_t field, IndexPart& out) {
  const FieldType type = def.fields[field].type;
  // Calls f(term, record) once for every term of every record (a term met twice in one
  // value once).
  std::vector<uint32_t> lastRecord;
  auto eachTerm = [&](auto f) {
    lastRecord.assign(out.terms.size(), ~0u);
    for (uint32_t r = 0; r < def.records.size(); ++r) {
      std::string_view value;
      if (!def.records.FindValue(r, field, value)) continue;
      TermReader reader(type, value);
      while (reader.NextTerm()) {
        const uint32_t t = out.terms.Intern(reader.Term());
        if (t == lastRecord.size()) lastRecord.push_back(~0u);
        if (lastRecord[t] == r) continue;
        lastRecord[t] = r;
        f(t, r);
      }
    }
  };
  std::vector<uint32_t> count;
  eachTerm([&](uint32_t t, uint32_t) {
    if (t == count.size()) count.push_back(0);
    ++count[t];
  });
  const uint32_t terms = out.terms.size();
  out.starts.assign(terms + 1, 0);
  for (uint32_t t = 0; t < terms; ++t) out.starts[t + 1] = out.starts[t] + count[t];
  out.records.resize(out.starts[terms]);
  std::vector<uint32_t>& next = count;  // where each term's next record goes
  std::copy(out.starts.begin(), out.starts.end() - 1, next.begin());
  eachTerm([&](uint32_t t, uint32_t r) { out.records[next[t]++] = r; });
  out.order.resize(terms);
  for (uint32_t i = 0; i < terms; ++i) out.order[i] = i;
  std::sort(out.order.begin(), out.order.end(),
            [&](uint32_t a, uint32_t b) { return out.terms.Term(a) < out.terms.Term(b); });
}

// Every field's index, each built on its own thread; the builder takes them in field
// order, so that the first ones are written while the later ones are still being made.
class FieldIndexes {
 public:
  explicit FieldIndexes(const Definition& def) {
    const bool parallel = def.records.size() > 2000 && std::thread::hardware_concurrency() > 1;
    for (uint32_t f = 0; f < def.fields.size(); ++f) {
      auto build = [&def, f] {
        IndexPart part;
        BuildIndexPart(def, f, part);
        return part;
      };
      fields_.push_back(
          std::async(parallel ? std::launch::async : std::launch::deferred, build));
    }
  }
  ~FieldIndexes() {
    for (auto& f : fields_)
      if (f.valid()) f.wait();
  }
  // REQUIRES: called once per field.
  IndexPart Take(uint32_t field) { return fields_[field].get(); }

 private:
  std::vector<std::future<IndexPart>> fields_;
};

// Writes (term)(record) for one field.
bool EmitFieldIndex(const IndexPart& part, const std::vector<PackedId>& recordIds,
                    TreeSink& sink) {
  for (uint32_t t : part.order) {
    if (!sink.OpenGroup(part.terms.Term(t))) return false;
    for (uint32_t i = part.starts[t]; i < part.starts[t + 1]; ++i)
      if (!sink.PutEntry(recordIds[part.records[i]].view(), {})) return false;
    if (!sink.CloseGroup()) return false;
  }
  return true;
}

}  // namespace

void CalculateRecords(Definition& def) {
  std::unordered_map<std::string, uint32_t> fieldOf;
  std::vector<std::pair<uint32_t, DecodedFormula>> calculations;
  {
    for (uint32_t f = 0; f < def.fields.size(); ++f) {
      fieldOf[Component(IdentifierOfOrdinal(def.fields[f].ordinal))] = f;
      DecodedFormula formula;
      if (IsEvaluatedCalculation(def.fields[f].type) &&
          DecodeFormula(def.fields[f].compiled, formula))
        calculations.emplace_back(f, std::move(formula));
    }
  }
  if (calculations.empty()) return;
  std::vector<std::string> values(def.fields.size());
  DeclOperands operands(def, fieldOf, values);
  RecordList calculated;
  RecordDecl rec;
  for (size_t r = 0; r < def.records.size(); ++r) {
    for (std::string& v : values) v.clear();
    RecordList::ValueReader stored = def.records.values(r);
    uint32_t field = 0;
    std::string_view value;
    while (stored.Next(field, value)) values[field] = value;
    for (const auto& [f, formula] : calculations)
      EvaluateFormula(formula, def.fields[f].type, operands, values[f]);
    rec.ordinal = def.records.ordinal(r);
    rec.values.clear();
    for (uint32_t f = 0; f < values.size(); ++f)
      if (!values[f].empty()) rec.values.push_back(RecordValue{f, std::move(values[f])});
    calculated.push_back(rec);
  }
  def.records = std::move(calculated);
}

namespace {

// The identifiers of the fields and the records, as component bytes.
struct DefinitionIds {
  explicit DefinitionIds(const Definition& def) {
    for (const FieldDecl& f : def.fields) fields.push_back(IdentifierOfOrdinal(f.ordinal));
    records.reserve(def.records.size());
    for (size_t r = 0; r < def.records.size(); ++r)
      records.push_back(PackId(def.records.ordinal(r)));
    if (!records.empty()) lastRecord = records.back().view();
  }
  std::vector<std::string> fields;
  std::vector<PackedId> records;
  std::string lastRecord;  // empty when there are none
};

// The catalogue the sections make, without the [raw] lines. False with a message.
bool CatalogueTree(const Definition& def, const DefinitionIds& ids, KeyTree& tree,
                   std::string& error) {
  try {
    MakeCatalogue(def, ids.fields, ids.lastRecord, tree);
  } catch (const std::runtime_error& e) {  // BuildFailure, StoreReportError
    error = e.what();
    return false;
  }
  return true;
}

}  // namespace

namespace {

// The counter of the group at `group` (the top level when empty) when it stands below
// `highest` (component bytes; nothing is in use when empty): what is wrong, else "".
std::string CounterBelow(const KeyTreeNode* group, const std::string& path,
                         const std::string& highest) {
  if (!group || highest.empty()) return {};
  const auto counter = group->children.find(std::string(1, static_cast<char>(cat::Counter)));
  const bool missing = counter == group->children.end() || counter->second.group ||
                       counter->second.value.size() < 2;
  if (!missing && counter->second.value.substr(1) >= highest) return {};
  return "the identifier counter " + path + FormatComponent(std::string(1, '\0')) +
         (missing ? " is missing" : " stands below ") +
         (missing ? "" : FormatComponent(highest)) + (missing ? "" : " in use");
}

// The first identifier counter of the tree that stands below an identifier in use: the
// records' (0) below the last record, or (G)(0) below the last member (G)(5) of the fields,
// layouts, find requests, links and macros.
std::string CounterBelowUse(const KeyTree& tree, const std::string& lastRecord) {
  std::string wrong = CounterBelow(&tree.root(), "", lastRecord);
  for (uint8_t g : {cat::Fields, cat::Layouts, cat::FindRequests, cat::Links, cat::Macros}) {
    if (!wrong.empty()) break;
    const std::string key(1, static_cast<char>(g));
    const KeyTreeNode* group = tree.Find({key});
    const KeyTreeNode* members =
        tree.Find({key, std::string(1, static_cast<char>(cat::Members))});
    if (members && members->group && !members->children.empty())
      wrong = CounterBelow(group, FormatComponent(key), members->children.rbegin()->first);
  }
  return wrong;
}

}  // namespace

void CheckRawSections(const Definition& def, DefinitionProblems& problems) {
  // Applied to the catalogue, as the build applies them, so that a raw line that clashes
  // with what the sections make is told at its line.
  if (def.raw.empty()) return;
  const DefinitionIds ids(def);
  KeyTree tree;
  std::string error;
  const bool catalogue =
      CatalogueTree(def, ids, tree, error);  // a failure is the build's to tell
  for (const RawDecl& raw : def.raw) {
    KeyTree scratch;
    if (!ApplyRaw(raw, catalogue ? tree : scratch, error)) {
      // "FILE:LINE: what" is already whole; split it for the problem list.
      const size_t a = error.find(':', raw.file.size());
      const size_t b = error.find(':', a + 1);
      problems.Add(raw.file, std::atoi(error.substr(a + 1, b - a - 1).c_str()),
                   error.substr(b + 2));
    }
  }
  // A counter below what is in use would hand out an identifier twice.
  if (!catalogue || !problems.empty()) return;
  const std::string wrong = CounterBelowUse(tree, ids.lastRecord);
  const RawDecl& last = def.raw.back();
  if (!wrong.empty())
    problems.Add(last.file, last.firstLine - 1, wrong + " after the [raw] lines");
}

bool EmitDatabaseTree(const Definition& def, TreeSink& out, std::string& error) {
  const DefinitionIds ids(def);
  const std::vector<std::string>& fieldIds = ids.fields;
  const std::vector<PackedId>& recordIds = ids.records;
  KeyTree tree;
  if (!CatalogueTree(def, ids, tree, error)) return false;
  for (const RawDecl& raw : def.raw)
    if (!ApplyRaw(raw, tree, error)) return false;

  FieldIndexes indexes(def);
  std::unordered_map<std::string, uint32_t> fieldOf;
  for (uint32_t f = 0; f < fieldIds.size(); ++f) fieldOf[fieldIds[f]] = f;

  auto fill = [&](const std::vector<std::string>& path, TreeSink& sink) -> bool {
    if (path.size() == 1 && path[0].size() == 1 && path[0][0] == cat::Records) {
      for (size_t r = 0; r < def.records.size(); ++r) {
        if (!sink.OpenGroup(recordIds[r].view()) || !sink.PutEntry({}, {})) return false;
        RecordList::ValueReader values = def.records.values(r);
        uint32_t field = 0;
        std::string_view value;
        while (values.Next(field, value))
          if (!sink.PutEntry(fieldIds[field], value)) return false;
        if (!sink.CloseGroup()) return false;
      }
      return true;
    }
    if (path.size() == 2 && path[0].size() == 1 && path[0][0] == cat::Indexes) {
      const auto it = fieldOf.find(path[1]);
      if (it == fieldOf.end()) return true;
      return EmitFieldIndex(indexes.Take(it->second), recordIds, sink);
    }
    return true;
  };
  return tree.Emit(out, fill, error);
}

bool BuildDatabaseFile(const Definition& def, FileSystem& fs, const std::string& outPath,
                       std::string& error) {
  DatabaseReplacement out(fs, outPath);
  if (!out.Begin(error)) return false;
  FilePageSink sink(out.temp());
  BulkLoader loader(sink);
  if (!EmitDatabaseTree(def, loader, error)) {
    error = outPath + ": " + error;
    return false;
  }
  if (!loader.Finish()) {
    error = outPath + ": " + loader.error();
    return false;
  }
  return out.Finish(error);
}

}  // namespace cv
