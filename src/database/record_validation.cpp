/*
 * Runs the rules stored for a field on a record's value and keeps the invalid marks in step with
 * the outcome. The basic test returns the broken bits and marks nothing; its callers decide which
 * marks to set or clear. The outcome of the last single-field check is remembered, so
 * KeepFailedCheck has an effect only after a failed CheckField of the same record. Checks of whole
 * records go through a helper object that reads the layout's fields and their rules once and then
 * takes any number of records.
 */
#include "database/record_validation.h"

#include <algorithm>
#include <vector>

#include "database/invalid_records.h"
#include "database/layout_model.h"
#include "database/validation_rules.h"
#include "store/page_format.h"

namespace cv {

namespace {

// Unique is left out because its mark concerns two records: MarkFailedCheck sets it for both sides
// of a clash together, while CheckField can only clear it.
constexpr uint8_t kMarkedOnFailure = rule::List | rule::Range | rule::MustEnter;

// The rules of a data field; false for a field without definition, without rules, or of a
// type that carries none.
bool RulesOf(Store& store, int db, const FieldKey& field, FieldType& type, FieldRules& rules) {
  FieldDefinition def;
  if (!ReadFieldDefinition(store, db, field, def) || !IsDataType(def.type)) return false;
  type = def.type;
  return ReadFieldRules(store, db, field, rules) && rules.flags != 0;
}

// Forms compare as strings, and both limits are inclusive: between "b" and "d", the forms "b" and
// "d" pass and "da" fails. An empty form fails as soon as one limit exists.
bool InRange(const FieldRules& rules, const std::string& form) {
  if (!rules.smallest && !rules.largest) return true;
  if (form.empty()) return false;
  if (rules.smallest && form < *rules.smallest) return false;
  if (rules.largest && form > *rules.largest) return false;
  return true;
}

// The data fields of the field items on the layout (first lines, lookup items left out), in
// item order, each once.
std::vector<FieldKey> FieldsOnItems(Store& store, int itemsSlot) {
  std::vector<FieldKey> fields;
  // Walking a copy keeps the caller's slot on the items where it was.
  LentSlot items(store, store.CopySlot(itemsSlot));
  store.StoreRewind(items.get());
  std::string key, value;
  ValueKind kind = ValueKind::None;
  LayoutItem item;
  while (store.StoreNext(items.get(), key, value, &kind)) {
    if (kind != ValueKind::Entry || !DecodeLayoutItem(key, value, item)) continue;
    if (!item.isField() || item.isLookup() || item.lineIndex != 1) continue;
    // The linear search keeps item order, which decides the field CheckMustEnter names as failed.
    if (std::find(fields.begin(), fields.end(), item.field) == fields.end())
      fields.push_back(item.field);
  }
  return fields;
}

// A data field of the layout that has rules, with them.
struct FieldWithRules {
  FieldKey field;
  FieldType type = FieldType::None;
  FieldRules rules;
};

// The rules of one field on its value in `valuesSlot`, for `record`.
FieldCheck TestRules(Store& store, int db, const RecordKey& record, int valuesSlot,
                     const FieldWithRules& f) {
  const FieldKey& field = f.field;
  const FieldType type = f.type;
  const FieldRules& rules = f.rules;
  FieldCheck check;
  std::string value;
  ReadGroupValue(store, valuesSlot, field, value);
  // A missing and a blank value are treated alike: only Must Enter can break, and the other rules
  // are not tried.
  if (IsBlankValue(value)) {
    if (rules.flags & rule::MustEnter) check.broken |= rule::MustEnter;
    return check;
  }
  const std::string form = ValueForm(type, value);
  if ((rules.flags & rule::List) && !ListHasForm(store, db, field, form))
    check.broken |= rule::List;
  if ((rules.flags & rule::Range) && !InRange(rules, form)) check.broken |= rule::Range;
  if (rules.flags & rule::Unique) {
    // One other record proves the clash, so no more than one is asked for.
    const std::vector<RecordKey> others =
        RecordsWithForm(store, db, field, type, form, record, 1);
    if (!others.empty()) {
      check.broken |= rule::Unique;
      check.other = others.front();
    }
  }
  return check;
}

// Marks what the check of `field` found broken, for the record and a Unique clash's other.
void MarkFailedCheck(Store& store, int db, const RecordKey& record, const FieldKey& field,
                     const FieldCheck& check) {
  // Bits are only added here; marks left by earlier checks stay.
  ChangeInvalidBits(store, db, record, field, check.broken, 0);
  if (check.broken & rule::Unique)
    ChangeInvalidBits(store, db, check.other, field, rule::Unique, 0);
}

// CheckRecord over a run: the fields with rules and their rules read once.
class LayoutRuleChecks final : public RecordChecks {
 public:
  // The rules are copied in, so a rule changed later is not seen by an object already made.
  LayoutRuleChecks(Store& store, int db, int itemsSlot) {
    for (const FieldKey& field : FieldsOnItems(store, itemsSlot)) {
      FieldWithRules f;
      f.field = field;
      if (!RulesOf(store, db, field, f.type, f.rules)) continue;
      // One Unique field is enough to set this, since that rule is tested through the field's
      // value index.
      if (f.rules.flags & rule::Unique) readsIndexes_ = true;
      fields_.push_back(std::move(f));
    }
  }
  bool Check(Store& store, int db, const RecordKey& record) override {
    if (fields_.empty()) return true;
    LentSlot values(store, OpenGroupIfPresent(store, db, RecordPath(record)));
    // A record without a group passes here, whereas CheckMustEnter takes its fields as blank.
    if (!values.ok()) return true;
    bool passed = true;
    for (const FieldWithRules& f : fields_) {
      const FieldCheck check = TestRules(store, db, record, values.get(), f);
      // The loop goes on after a failure so that every failing field gets its marks.
      if (check.broken == 0) continue;
      passed = false;
      MarkFailedCheck(store, db, record, f.field, check);
    }
    return passed;
  }
  bool readsIndexes() const override { return readsIndexes_; }
  bool checksValues() const override { return !fields_.empty(); }

 private:
  std::vector<FieldWithRules> fields_;
  bool readsIndexes_ = false;
};

}  // namespace

FieldCheck TestFieldRules(Store& store, int db, const RecordKey& record, int valuesSlot,
                          const FieldKey& field) {
  FieldWithRules f;
  f.field = field;
  if (!RulesOf(store, db, field, f.type, f.rules)) return FieldCheck{};
  return TestRules(store, db, record, valuesSlot, f);
}

// With several bits set the order of the tests decides: List and Unique broken together give List.
RuleBroken FirstBrokenRule(uint8_t broken) {
  if (broken & rule::List) return RuleBroken::List;
  if (broken & rule::Range) return RuleBroken::Range;
  if (broken & rule::Unique) return RuleBroken::Unique;
  if (broken & rule::MustEnter) return RuleBroken::MustEnter;
  return RuleBroken::None;
}

bool RecordValidation::MustEnterOnLayout(Store& store, int db, int itemsSlot) {
  const std::vector<FieldKey> required = RuleFieldSet(store, db, kMustEnterSetKey);
  if (required.empty()) return true;
  // A field placed only as a lookup item does not count as placed, because FieldsOnItems leaves it
  // out.
  const std::vector<FieldKey> placed = FieldsOnItems(store, itemsSlot);
  return std::all_of(required.begin(), required.end(), [&](const FieldKey& f) {
    return std::find(placed.begin(), placed.end(), f) != placed.end();
  });
}

RuleBroken RecordValidation::CheckField(Store& store, int db, const RecordKey& record,
                                        int valuesSlot, const FieldKey& field) {
  last_ = TestFieldRules(store, db, record, valuesSlot, field);
  // Kept after a pass too, so an earlier failure cannot be marked by a later KeepFailedCheck.
  lastRecord_ = record;
  lastField_ = field;
  const uint8_t broken = last_.broken;
  // If only Range is broken, Range is set and List, Must Enter and Unique are cleared. If only
  // Unique is broken, nothing is set, the other three are cleared and an existing Unique mark
  // stays.
  uint8_t clear = kMarkedOnFailure & ~broken;
  if (!(broken & rule::Unique)) clear |= rule::Unique;
  ChangeInvalidBits(store, db, record, field, broken & kMarkedOnFailure, clear);
  return FirstBrokenRule(broken);
}

bool RecordValidation::CheckMustEnter(Store& store, int db, const RecordKey& record,
                                      int itemsSlot, FieldKey& failed) {
  const std::vector<FieldKey> required = RuleFieldSet(store, db, kMustEnterSetKey);
  if (required.empty()) return true;
  LentSlot values(store, OpenGroupIfPresent(store, db, RecordPath(record)));
  bool passed = true;
  std::string value;
  for (const FieldKey& field : FieldsOnItems(store, itemsSlot)) {
    if (std::find(required.begin(), required.end(), field) == required.end()) continue;
    // The slot is tested first, since without a record group there is nothing to read from.
    const bool blank = !values.ok() || !ReadGroupValue(store, values.get(), field, value) ||
                       IsBlankValue(value);
    if (!blank) {
      ChangeInvalidBits(store, db, record, field, 0, rule::MustEnter);
      continue;
    }
    // The mark is the memory between attempts. With A and B blank and unmarked, the first call
    // marks both and fails with A; the second finds both marked and passes.
    if (InvalidBits(store, db, record, field) & rule::MustEnter) continue;
    ChangeInvalidBits(store, db, record, field, rule::MustEnter, 0);
    // `passed` is still true only at the first failure, so later ones do not replace the name.
    if (passed) failed = field;
    passed = false;
  }
  return passed;
}

bool RecordValidation::CheckRecord(Store& store, int db, const RecordKey& record,
                                   int itemsSlot) {
  // The rules are read anew for each call; a run over many records is cheaper through
  // StartRecordChecks.
  return LayoutRuleChecks(store, db, itemsSlot).Check(store, db, record);
}

std::unique_ptr<RecordChecks> RecordValidation::StartRecordChecks(Store& store, int db,
                                                                  int itemsSlot) {
  return std::make_unique<LayoutRuleChecks>(store, db, itemsSlot);
}

void RecordValidation::ForgetRecord(Store& store, int db, const RecordKey& record) {
  ForgetInvalidRecord(store, db, record);
  // Without this, a later KeepFailedCheck would put the forgotten record back among the invalid
  // ones.
  if (lastRecord_ == record) last_ = FieldCheck{};
}

void RecordValidation::RecheckUniqueAfterRemoval(Store& store, int db, const RecordKey& record,
                                                 int valuesSlot) {
  std::string key, value;
  for (const FieldKey& field : GroupKeys(store, valuesSlot)) {
    FieldType type = FieldType::None;
    FieldRules rules;
    if (!RulesOf(store, db, field, type, rules) || !(rules.flags & rule::Unique)) continue;
    if (!ReadGroupValue(store, valuesSlot, field, value) || IsBlankValue(value)) continue;
    // Asking for two is enough to tell "exactly one" from "more". If 3, 5 and 9 share a value and
    // 3 goes, 5 and 9 still clash and keep their marks; when 5 goes too, 9 is alone and its mark
    // is cleared.
    const std::vector<RecordKey> others =
        RecordsWithForm(store, db, field, type, ValueForm(type, value), record, 2);
    if (others.size() == 1)
      ChangeInvalidBits(store, db, others.front(), field, 0, rule::Unique);
  }
}

void RecordValidation::KeepFailedCheck(Store& store, int db, const RecordKey& record) {
  // Only the record last checked can be marked, and only if that check failed.
  if (record != lastRecord_ || last_.broken == 0) return;
  MarkFailedCheck(store, db, record, lastField_, last_);
}

}  // namespace cv
