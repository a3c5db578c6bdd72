/*
 * Derives from the field definitions which calculations and summaries depend on which fields, and
 * stores the answer as empty entries whose keys carry all the information. For formulas, the
 * direct uses of every decodable calculation are gathered first, then followed through other
 * calculations, and an entry is written for each use found. Summaries need one entry each. A
 * rebuild deletes the old set before it writes, so entries of removed or altered definitions do
 * not linger.
 */
#include "database/formula_dependents.h"

#include <map>
#include <set>

#include "database/catalogue.h"
#include "database/formula_code.h"
#include "database/link_definitions.h"
#include "database/record_index.h"
#include "store/page_format.h"
#include "store/store.h"
#include "store/store_tree.h"

namespace cv {

namespace {

constexpr uint8_t kFormulaSet = 6;
constexpr uint8_t kSummarySet = 9;
constexpr uint8_t kLookupMark = 0;
constexpr size_t kMaxComponent = 63;

using DependencySet = std::set<std::string>;  // sub-keys under (15)(6), before the member

std::vector<FieldKey> MembersOf(Store& store, int db, const std::string& path) {
  const LentSlot set(store, OpenGroupIfPresent(store, db, path));
  return set.ok() ? GroupKeys(store, set.get()) : std::vector<FieldKey>{};
}

// The first link of a path: its first length-prefixed element, or empty when cut short.
std::string FirstLink(std::string_view path) {
  // The length byte stays part of the result, which makes it a one-component key: 02 a b 01 c
  // gives 02 a b.
  if (path.empty() || static_cast<uint8_t>(path[0]) == 0) return {};
  const size_t n = static_cast<uint8_t>(path[0]);
  return path.size() > n ? std::string(path.substr(0, n + 1)) : std::string();
}

// What one formula refers to directly: its fields of this file, and the sub-keys of its
// lookup references and of "no field".
struct DirectUses {
  std::vector<FieldKey> fields;
  DependencySet others;
};

DirectUses UsesOf(const DecodedFormula& formula, LinkTriggers* links) {
  DirectUses uses;
  for (const FormulaStep& step : formula.steps) {
    if (step.kind != FormulaStep::Kind::Field) continue;
    if (!step.isLookup()) {
      uses.fields.push_back(step.field);
      continue;
    }
    // A longer path gets no entry of its own, but the trigger fields of its first link are still
    // taken below.
    if (step.linkPath.size() <= kMaxComponent)
      uses.others.insert(KeyByte(kLookupMark) + OneComponentKey(step.linkPath));
    const std::string first = FirstLink(step.linkPath);
    // The trigger fields decide which record the link leads to, so a change of one counts as a
    // change of a field the formula uses.
    if (links && !first.empty())
      for (const FieldKey& trigger : links->TriggerFields(first))
        uses.fields.push_back(trigger);
  }
  // Without this a formula of constants alone, such as 2 3 add, would appear nowhere in the set.
  if (uses.fields.empty() && uses.others.empty()) uses.others.insert(kNoFieldKey);
  return uses;
}

// Everything a calculation uses, directly or through the calculations it uses: a walk
// over the uses that takes each calculation once, so that a file whose formulas reach
// themselves again (made wrongly) still ends.
DependencySet ClosureOf(const FieldKey& calc, const std::map<FieldKey, DirectUses>& direct) {
  DependencySet out;
  std::set<FieldKey> seen{calc};
  std::vector<FieldKey> due{calc};
  while (!due.empty()) {
    // The lookup cannot fail, as only keys of `direct` are put in `due`. The reference points into
    // the map and so survives the pop_back.
    const DirectUses& uses = direct.at(due.back());
    due.pop_back();
    // Lookup paths are inherited as well: if C uses B and B reads through a link, C is entered
    // under that path too.
    out.insert(uses.others.begin(), uses.others.end());
    for (const FieldKey& used : uses.fields) {
      out.insert(used);
      // Plain fields are recorded but not followed. `seen` starts with `calc` itself, so a circle
      // back to it adds an entry but no further walk.
      if (direct.count(used) && seen.insert(used).second) due.push_back(used);
    }
  }
  return out;
}

// The trigger fields as the file's own link records give them.
class StoredLinkTriggers final : public LinkTriggers {
 public:
  StoredLinkTriggers(Store& store, int db) : store_(store), db_(db) {}
  // A link whose record cannot be read has no trigger fields.
  std::vector<FieldKey> TriggerFields(std::string_view linkKey) override {
    std::vector<FieldKey> fields;
    LinkRecord link;
    if (ReadLinkRecord(store_, db_, linkKey, link))
      for (const FieldPair& pair : link.pairs) fields.push_back(pair.trigger);
    return fields;
  }

 private:
  Store& store_;
  int db_;
};

}  // namespace

std::string FormulaDependentsPath() { return KeyByte(cat::Dependents) + KeyByte(kFormulaSet); }
std::string SummaryDependentsPath() { return KeyByte(cat::Dependents) + KeyByte(kSummarySet); }

std::vector<FieldKey> FormulaDependentsOf(Store& store, int db, std::string_view field) {
  return MembersOf(store, db, FormulaDependentsPath() + std::string(field));
}

std::vector<FieldKey> SummaryDependentsOf(Store& store, int db, std::string_view field) {
  return MembersOf(store, db, SummaryDependentsPath() + std::string(field));
}

// All direct uses must be complete before the first closure is taken, since a formula may use a
// calculation that is read later. `stored` serves only when the caller gives no triggers.
void RebuildFormulaDependents(Store& store, int db, LinkTriggers* links) {
  StoredLinkTriggers stored(store, db);
  if (!links) links = &stored;
  std::map<FieldKey, DirectUses> direct;
  for (const FieldDefinition& def : ReadFieldDefinitions(store, db)) {
    DecodedFormula formula;
    if (IsEvaluatedCalculation(def.type) && DecodeFormula(def.compiledFormula, formula))
      direct[def.key] = UsesOf(formula, links);
  }
  const std::string path = FormulaDependentsPath();
  store.StoreDelete(db, path);
  // Each `used` is a whole sub-key, a field or a marked path, so joining it between the path and
  // the calculation gives the full entry.
  for (const auto& [calc, uses] : direct)
    for (const std::string& used : ClosureOf(calc, direct))
      store.StorePutEmpty(db, path + used + calc);
}

void RebuildSummaryDependents(Store& store, int db) {
  const std::string path = SummaryDependentsPath();
  store.StoreDelete(db, path);
  for (const FieldDefinition& def : ReadFieldDefinitions(store, db))
    if (IsSummary(def.type) && def.hasSummary)
      store.StorePutEmpty(db, path + def.summary.field + def.key);
}

// A set that comes out empty is never stored, so for a file without such fields the rebuild runs
// again at each call and writes nothing.
void RebuildMissingDependents(Store& store, int db, LinkTriggers* links) {
  if (!store.StoreHas(db, FormulaDependentsPath())) RebuildFormulaDependents(store, db, links);
  if (!store.StoreHas(db, SummaryDependentsPath())) RebuildSummaryDependents(store, db);
}

}  // namespace cv
