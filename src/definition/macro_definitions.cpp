/*
 * Reads the statements of the macros section into decls, puts the decls into the store's
 * catalogue, rebuilds them from a file's key tree, and prints them as statements again.
 * MacroReader takes one statement at a time and leaves names of fields, layouts and called macros
 * open until Finish, since their targets may be written later. PutMacros therefore needs decls
 * that Finish has completed. ExtractMacros goes the other way and gives up on the whole set as
 * soon as one stored key or value differs from what the writing side would produce. PairBlocks is
 * shared by reading, extracting and printing, so the three agree on how repeat and next belong
 * together.
 */
#include "definition/macro_definitions.h"

#include <charconv>
#include <cstdio>
#include <map>

#include "database/catalogue.h"
#include "database/field_definitions.h"
#include "database/identifiers.h"
#include "database/layout_model.h"
#include "definition/definition.h"
#include "definition/definition_lexer.h"
#include "definition/definition_tree.h"
#include "platform/keyscript.h"
#include "store/store_tree.h"

namespace cv {

namespace {

// The statement word of each MacroFunction code.
constexpr std::string_view kFunctionWords[] = {
    "call",  "message", "user", "beep", "date",   "time",           "copy",
    "paste", "repeat",  "next", "end",  "escape", "start-of-field", "end-of-field"};

// The position of a word in the table is its function code, so "beep" gives code 3 and the table
// cannot be reordered without changing what is stored. WriteMacros indexes the same table to get
// the word back.
std::optional<MacroFunction> FunctionOfWord(std::string_view word) {
  for (size_t i = 0; i < std::size(kFunctionWords); ++i)
    if (kFunctionWords[i] == word) return static_cast<MacroFunction>(i);
  return std::nullopt;
}

// A find criterion is a value of a find page.
constexpr size_t kMaxPattern = 255;

constexpr std::string_view kFindStepForm = "a find step is: find FIELD=PATTERN ... [or ...]";

// The step words that a field name of a snapshot step must be quoted to be told from.
bool IsStepWord(std::string_view name) {
  // Step takes step=N and level=N out of the words of a step before FindStep sees them, so a field
  // named level, written bare as level=5, would set the level and make no criterion. The other
  // words would be read as a page break or a sort direction.
  return name == "step" || name == "level" || name == "or" ||
         name == SortDirectionWord(SortDirection::Ascending) ||
         name == SortDirectionWord(SortDirection::Descending);
}

// Decimal digits only, and the whole text must be used up: from_chars stops at the first other
// character, so "12x" fails on the end test and an empty text on the error code. Callers use n
// only after true, as a value above `most` has already been written to it.
bool Number(std::string_view text, uint64_t most, uint64_t& n) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && end == text.data() + text.size() && n <= most;
}

// The index counts from 0 and identifiers from 1. The result is a component with its length byte
// in front, while the children of a key tree are named without that byte; hence the substr(1)
// where such a key is looked up there.
std::string MacroKeyOf(size_t index) {
  std::string k = IdentifierOfOrdinal(index + 1);
  MakeComponent(k);
  return k;
}

// The levels and the repeat/next texts the steps of a macro get from their order.
void PairBlocks(std::vector<MacroStepDecl>& steps, std::vector<uint8_t>* levels) {
  // Indexes of the repeats still waiting for their next, innermost last.
  std::vector<size_t> open;
  for (size_t i = 0; i < steps.size(); ++i) {
    MacroStep& s = steps[i].step;
    const bool special = IsSpecialStep(s);
    // Beep only fills in for steps that are not special; the tests on f below also ask for
    // `special`.
    const auto f = special ? static_cast<MacroFunction>(s.keys[1]) : MacroFunction::Beep;
    // With steps 1 repeat, 2 keys, 3 next, the repeat gets the key of step 3 as its text and the
    // next the key of step 1. A next with no open repeat keeps the text it has.
    if (special && f == MacroFunction::NextPage && !open.empty()) {
      MacroStepDecl& repeat = steps[open.back()];
      open.pop_back();
      repeat.step.text = StepKey(steps[i].number);
      s.text = StepKey(repeat.number);
    }
    // The level is taken after a next has closed its block and before a repeat opens one, so both
    // stand at the level outside the block: repeat, keys, next give 0, 1, 0. Levels are one byte,
    // so deeper nesting stays at 255.
    if (levels) levels->push_back(static_cast<uint8_t>(std::min<size_t>(open.size(), 255)));
    if (special && f == MacroFunction::RepeatForEachPage) open.push_back(i);
  }
}

}  // namespace

// ---- keys ----

bool ParseMacroKeys(std::string_view text, std::vector<KeyCode>& keys, std::string& error) {
  // On failure the keys read so far stay in `keys`, so the result counts only when true comes
  // back.
  keys.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '<') {
      // Going through uint8_t keeps a character above 0x7F from being sign-extended: 0xE9 becomes
      // key 0x00E9, not 0xFFE9.
      keys.push_back(static_cast<uint8_t>(text[i]));
      continue;
    }
    // The doubled sign has to be tested before the search for ">", or "<<" would be taken for the
    // start of a key name.
    if (i + 1 < text.size() && text[i + 1] == '<') {
      keys.push_back('<');
      ++i;
      continue;
    }
    const size_t close = text.find('>', i);
    if (close == std::string_view::npos) {
      error = "a \"<\" without its \">\" in the keys";
      return false;
    }
    const std::string_view name = text.substr(i + 1, close - i - 1);
    uint64_t code = 0;
    // Exactly four hex digits are wanted, "0x" and the digits making six characters. A shorter
    // form such as <0x105> is looked up as a key name instead.
    if (name.size() == 6 && name.substr(0, 2) == "0x") {
      const auto [end, ec] = std::from_chars(name.data() + 2, name.data() + 6, code, 16);
      if (ec != std::errc() || end != name.data() + 6) code = 0x10000;
    } else if (auto k = KeyNameCode(name)) {
      code = *k;
    } else {
      // 0x10000 lies just above the 16-bit key codes, so it can mark an unknown name for the one
      // test below.
      code = 0x10000;
    }
    if (code > 0xFFFF) {
      error = "unknown key <" + Shown(name) + ">";
      return false;
    }
    keys.push_back(static_cast<KeyCode>(code));
    // The loop's own increment then steps past the ">".
    i = close;
  }
  // The limit counts keys, not characters of the text: "<Enter>" is one key.
  if (keys.size() > kMaxStepKeys) {
    error = "at most " + std::to_string(kMaxStepKeys) + " keys a step";
    return false;
  }
  return true;
}

// The inverse of ParseMacroKeys. The "<" must be handled before the printable range that contains
// it. If 0x0105 has no name, the keys a, < and 0x0105 become "a<<<0x0105>", which reads back
// unambiguously because the parser takes the first two signs as a pair.
std::string MacroKeysText(const std::vector<KeyCode>& keys) {
  std::string out;
  for (KeyCode k : keys) {
    if (k == '<') {
      out += "<<";
    } else if (k >= 0x20 && k <= 0xFF) {
      out += static_cast<char>(k);
    } else if (auto name = KeyCodeName(k)) {
      out += "<" + *name + ">";
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, "<0x%04X>", k);
      out += hex;
    }
  }
  return out;
}

// ---- reading ----

std::string MacroReader::Statement(const std::vector<DefWord>& w, int line) {
  // The line must have at least one word. Whatever does not begin with the plain word macro counts
  // as a step of the macro opened last.
  if (!w[0].isOption() && w[0].text == "macro") return MacroHeader(w, line);
  if (macros_.empty()) return "a step before the first macro line";
  return Step(w, line);
}

// A missing next is noted for Finish and does not fail the statement that happens to close the
// macro, so the returned text is empty here. The open repeats must be cleared because they are
// step indexes of one macro and mean nothing in the next.
std::string MacroReader::Close(int line) {
  if (!openRepeats_.empty()) late_.emplace_back(line, "a repeat without its next");
  openRepeats_.clear();
  return {};
}

// A new macro line is what ends the macro before it, so the blocks of that one are closed first,
// under the line of its own header.
std::string MacroReader::MacroHeader(const std::vector<DefWord>& w, int line) {
  if (!macros_.empty()) Close(macros_.back().line);
  if (w.size() < 2 || w[1].isOption()) return "a macro line is: macro NAME [nickname=KEY]";
  MacroDecl m;
  m.name = w[1].text;
  m.line = line;
  if (m.name.empty() || m.name.size() > kMaxMacroName)
    return "a macro name is 1 to " + std::to_string(kMaxMacroName) + " characters";
  for (size_t i = 2; i < w.size(); ++i) {
    if (w[i].name != "nickname") return "unknown option " + Quoted(w[i].text) + " of a macro";
    const auto k = KeyNameCode(w[i].text);
    if (!k || !IsNicknameKey(*k))
      return "a nickname is Ctrl-A to Ctrl-Z, F3 to F8 or Shift-, Ctrl- or Alt-F1 to F10, "
             "not " +
             Quoted(w[i].text);
    for (const MacroDecl& other : macros_)
      if (other.nickname == *k) return "the nickname " + Quoted(w[i].text) + " is taken";
    m.nickname = *k;
  }
  // The macro is added only when its whole line has passed, so a refused line adds nothing. Its
  // place in the vector decides its identifier, see MacroKeyOf.
  macros_.push_back(std::move(m));
  return {};
}

// Statement has made sure that a macro is open. The options step= and level= may stand anywhere in
// the line and are taken out first; the remaining words begin with the kind, which decides how the
// rest is read. The step is added at the very end, so a refused line leaves the macro unchanged.
std::string MacroReader::Step(const std::vector<DefWord>& w, int line) {
  MacroDecl& m = macros_.back();
  MacroStepDecl s;
  s.line = line;
  // Without step=N a step follows the one before it: after step=10 comes 11.
  s.number = m.steps.empty() ? 1 : static_cast<uint16_t>(m.steps.back().number + 1);
  std::optional<uint8_t> level;
  std::vector<DefWord> words;
  for (const DefWord& word : w) {
    uint64_t n = 0;
    if (word.name == "step") {
      // Numbers must rise strictly because a step is stored under its number; a repeated one would
      // put two steps under the same key. Gaps are allowed, also before the first step.
      if (!Number(word.text, 0xFFFF, n) || n == 0 ||
          (!m.steps.empty() && n <= m.steps.back().number))
        return "step=N numbers steps upwards, 1 to 65535";
      s.number = static_cast<uint16_t>(n);
    } else if (word.name == "level") {
      if (!Number(word.text, 255, n)) return "level=N is 0 to 255";
      level = static_cast<uint8_t>(n);
    } else {
      words.push_back(word);
    }
  }
  if (words.empty() || words[0].isOption()) return "a step without its kind";
  const std::string& kind = words[0].text;
  // Only the criteria of a find step are written name=value.
  for (const DefWord& word : words)
    if (word.isOption() && kind != "find")
      return "unknown option " + Quoted(word.name) + " of a step";
  if (kind == "find" || kind == "sort") {
    // The step is remembered by indexes, as the vectors still grow and would move their elements.
    // m.steps.size() is the place this step takes when it is added below, so nothing may be added
    // in between.
    NamedFields named{macros_.size() - 1, m.steps.size(), {}, {}};
    const std::string problem =
        kind == "find" ? FindStep(words, named) : SortStep(words, named);
    if (!problem.empty()) return problem;
    // The step itself holds just the kind code. The pattern or order is created empty here because
    // ResolveFields fills it in place and expects it to exist.
    s.step.keys = {kind == "find" ? macro::FindPatternKind : macro::SortOrderKind};
    if (kind == "find") s.findPattern.emplace();
    if (kind == "sort") s.sortOrder.emplace();
    named_.push_back(std::move(named));
  } else if (kind == "keys") {
    if (words.size() != 2) return "a keys step is: keys \"KEYS\"";
    std::string error;
    if (!ParseMacroKeys(words[1].text, s.step.keys, error)) return error;
  } else if (kind == "menu") {
    uint64_t menu = 0, item = 0;
    if (words.size() != 3 || !Number(words[1].text, 0xFFFF, menu) ||
        !Number(words[2].text, 0xFFFF, item))
      return "a menu step is: menu NUMBER ITEM";
    s.step = MenuChoiceStep(static_cast<int>(menu), static_cast<int>(item));
  } else if (kind == "layout") {
    // Only the range is checked now; whether the definition has such a layout is known in Finish.
    uint64_t id = 0;
    if (words.size() != 2 || !Number(words[1].text, 255, id) || id == 0)
      return "a layout step is: layout ID (1 to 255)";
    s.step.keys = {macro::LayoutChoiceKind};
    s.layoutChoice = static_cast<uint8_t>(id);
  } else if (const auto f = FunctionOfWord(kind)) {
    const bool takesText = *f == MacroFunction::Playback || *f == MacroFunction::MessageToUser;
    if (words.size() != (takesText ? 2u : 1u))
      return takesText ? "a " + kind + " step takes one text"
                       : "a " + kind + " step takes no text";
    if (takesText && words[1].text.size() > kMaxStepText)
      return "a text of at most 80 characters";
    // The name of a called macro is kept aside and the step's text left empty, since the macro may
    // be written further down. Finish replaces the text with the macro's key.
    if (*f == MacroFunction::Playback) s.callName = words[1].text;
    s.step = SpecialStep(*f, *f == MacroFunction::MessageToUser ? words[1].text : "");
    if (*f == MacroFunction::RepeatForEachPage) openRepeats_.push_back(m.steps.size());
    if (*f == MacroFunction::NextPage) {
      if (openRepeats_.empty()) return "a next without its repeat";
      openRepeats_.pop_back();
    }
  } else {
    return "unknown step " + Quoted(kind);
  }
  // A repeat has just counted itself as open and a next has already closed its block, so one is
  // taken off for the repeat only. Both thus get the level outside the block, the same as
  // PairBlocks works out; WriteMacros relies on that to leave out level=N.
  const size_t depth =
      openRepeats_.size() -
      (IsSpecialStep(s.step) &&
               s.step.keys[1] == static_cast<KeyCode>(MacroFunction::RepeatForEachPage)
           ? 1
           : 0);
  s.step.level = level ? *level : static_cast<uint8_t>(std::min<size_t>(depth, 255));
  m.steps.push_back(std::move(s));
  return {};
}

// FIELD=PATTERN, or the whole of it quoted (a field name with blanks); pages parted by "or".
std::string MacroReader::FindStep(const std::vector<DefWord>& words, NamedFields& named) {
  // There is a first page from the start, and each unquoted "or" opens another: find City=Oslo or
  // City=Rome gives two pages of one criterion each, and a bare find gives one page without
  // criteria.
  named.pages.emplace_back();
  for (size_t i = 1; i < words.size(); ++i) {
    const DefWord& w = words[i];
    if (!w.isOption() && !w.quoted && w.text == "or") {
      named.pages.emplace_back();
      continue;
    }
    std::string field, error;
    std::string pattern = w.text;
    if (w.isOption()) {
      // The quoted form splits at the first "=", so "A=B=C" is field A with pattern B=C. A pattern
      // may hold the sign but a field name may not, which is why ReadFindGroup refuses such
      // fields.
      if (!ToCp437(w.name, field, error)) return error;
    } else if (const size_t eq = w.text.find('='); w.quoted && eq != std::string::npos) {
      field = w.text.substr(0, eq);
      pattern = w.text.substr(eq + 1);
    } else {
      return std::string(kFindStepForm);
    }
    if (pattern.empty() || pattern.size() > kMaxPattern)
      return "a find pattern is 1 to " + std::to_string(kMaxPattern) + " characters";
    named.pages.back().emplace_back(std::move(field), std::move(pattern));
  }
  return {};
}

// FIELD [ascending|descending] ...: a direction word stands after its field, unquoted.
std::string MacroReader::SortStep(const std::vector<DefWord>& words, NamedFields& named) {
  // True while no field waits for a direction. It starts true so that a direction word before the
  // first field, or a second one after the same field, is refused and back() below has a field to
  // change. In "sort City Name descending", City stays ascending.
  bool directed = true;
  for (size_t i = 1; i < words.size(); ++i) {
    const DefWord& w = words[i];
    const bool ascending = w.text == SortDirectionWord(SortDirection::Ascending);
    const bool descending = w.text == SortDirectionWord(SortDirection::Descending);
    // A quoted direction word is a field of that name.
    if (w.quoted || (!ascending && !descending)) {
      named.sortFields.emplace_back(w.text, SortDirection::Ascending);
      directed = false;
      continue;
    }
    if (directed) return "a sort step is: sort FIELD [descending] ...";
    named.sortFields.back().second =
        descending ? SortDirection::Descending : SortDirection::Ascending;
    directed = true;
  }
  return {};
}

// The fields of one find or sort step, by name.
void MacroReader::ResolveFields(const Definition& def, const NamedFields& named) {
  MacroStepDecl& s = macros_[named.macro].steps[named.step];
  // Unknown names are noted under the line of the step and skipped, so one pass collects the
  // problems of all fields.
  auto field = [&](const std::string& name) -> std::optional<size_t> {
    const std::optional<size_t> f = FindFieldDecl(def.fields, TrimFieldName(name));
    if (!f) late_.emplace_back(s.line, "unknown field " + Quoted(name));
    return f;
  };
  for (const auto& page : named.pages) {
    // This reference into the pattern holds only until the next page is appended.
    FindPageDecl& criteria = s.findPattern->emplace_back();
    for (const auto& [name, pattern] : page) {
      const std::optional<size_t> f = field(name);
      if (!f) continue;
      const std::string& stored = def.fields[*f].name;
      if (IsSummary(def.fields[*f].type))
        late_.emplace_back(s.line,
                           "the summary field " + Quoted(stored) + " cannot be searched");
      // Criteria are stored under page and field identifier, so a second one for the same field
      // would overwrite the first.
      for (const FindCriterionDecl& other : criteria)
        if (other.fieldIndex == *f)
          late_.emplace_back(s.line,
                             "the field " + Quoted(stored) + " stands twice in one find page");
      criteria.push_back(FindCriterionDecl{*f, pattern});
    }
  }
  for (const auto& [name, direction] : named.sortFields) {
    SortDecl decl;
    decl.direction = direction;
    if (!SortFieldNamed(def, name, decl)) {
      late_.emplace_back(s.line, "unknown field " + Quoted(name));
      continue;
    }
    if (std::string problem = AddSortDecl(def, decl, "a sort step", *s.sortOrder);
        !problem.empty())
      late_.emplace_back(s.line, problem);
  }
}

// To be called once, after the last statement: it hands the list of problems away. Field names are
// resolved first; then each macro gets its repeat and next texts and has its layouts and calls
// checked.
std::vector<std::pair<int, std::string>> MacroReader::Finish(const Definition& def) {
  // The last macro has no macro line after it to close it.
  if (!macros_.empty()) Close(macros_.back().line);
  for (const NamedFields& named : named_) ResolveFields(def, named);
  auto layoutDefined = [&def](LayoutId id) {
    if (id == 1) return true;  // every file has it
    for (const LayoutDecl& l : def.layouts)
      if (l.id == id) return true;
    return false;
  };
  for (MacroDecl& m : macros_) {
    // No levels are asked for, as Step has set them already.
    PairBlocks(m.steps, nullptr);
    for (MacroStepDecl& s : m.steps) {
      if (s.layoutChoice && !layoutDefined(*s.layoutChoice))
        late_.emplace_back(s.line, "layout " + std::to_string(*s.layoutChoice) +
                                       " names no layout of the definition");
      if (!IsSpecialStep(s.step) ||
          s.step.keys[1] != static_cast<KeyCode>(MacroFunction::Playback))
        continue;
      // The size stands for not found. The search covers macros before and after the call and the
      // calling macro itself, and runs to the end, so of two macros with one name the later is
      // called.
      size_t found = macros_.size();
      for (size_t i = 0; i < macros_.size(); ++i)
        if (macros_[i].name == s.callName) found = i;
      if (found == macros_.size())
        late_.emplace_back(s.line,
                           "a call of " + Quoted(s.callName) + ", no macro of the definition");
      else
        s.step.text = MacroKeyOf(found);
    }
  }
  return std::move(late_);
}

// ---- building ----

namespace {

// The recorded group of a snapshot step, at `group`: the layout identifier in (5); the
// sort entries at (1), (2) ...; the find group, its counter (0) at the last page and the
// pages (5)(page)(field).
std::string PutSnapshotGroup(Store& store, int db, const std::string& group,
                             const MacroStepDecl& s, const Definition& def,
                             const std::vector<std::string>& fieldIds) {
  // The key with the empty component is what makes the group; MadeGroup looks for it when the file
  // is read back.
  store.StorePutEmpty(db, group + '\0');
  if (s.layoutChoice)
    store.StorePut(db, group + KeyByte(cat::Members), LayoutIdValue(*s.layoutChoice));
  if (s.sortOrder) {
    for (size_t i = 0; i < s.sortOrder->size(); ++i) {
      const SortEntry entry = SortEntryOf(def, fieldIds, (*s.sortOrder)[i]);
      if (!SortEntryProblem(entry).empty()) return "a sort field could not be stored";
      store.StorePut(db, group + KeyByte(static_cast<uint8_t>(i + 1)), EncodeSortEntry(entry));
    }
  }
  if (s.findPattern) {
    const std::vector<FindPageDecl>& pages = *s.findPattern;
    // The counter holds the identifier of the last page: for two pages it is that of 2.
    // ReadFindGroup compares it with the number of pages it finds.
    store.StorePut(db, group + KeyByte(cat::Counter),
                   OneComponentKey(IdentifierOfOrdinal(pages.size())));
    const std::string members = group + KeyByte(cat::Members);
    store.StorePutEmpty(db, members + '\0');
    for (size_t p = 0; p < pages.size(); ++p) {
      const std::string page = members + OneComponentKey(IdentifierOfOrdinal(p + 1));
      store.StorePutEmpty(db, page + '\0');
      // fieldIds must run parallel to def.fields, since the index of a field in the definition
      // picks its identifier.
      for (const FindCriterionDecl& c : pages[p])
        store.StorePut(db, page + OneComponentKey(fieldIds[c.fieldIndex]), c.pattern);
    }
  }
  return {};
}

}  // namespace

std::string PutMacros(Store& store, int db, const Definition& def,
                      const std::vector<std::string>& fieldIds) {
  // The order matters: calls already carry the key that follows from a macro's position, so
  // AddMacro has to meet the macros in that same order. If one fails, those put before it stay in
  // the store.
  for (const MacroDecl& m : def.macros) {
    // Snapshot steps are held back because they are groups, not single values. With steps 1 keys,
    // 2 layout, 3 end, AddMacro gets 1 and 3, and the loop below puts 2 under the macro's key at
    // its own number.
    MacroDefinition stated{m.name, m.nickname, {}};
    for (const MacroStepDecl& s : m.steps)
      if (!s.snapshot()) stated.steps.emplace_back(s.number, s.step);
    MacroKey key;
    if (!AddMacro(store, db, stated, key))
      return "the macro " + Quoted(m.name) + " could not be stored";
    // A snapshot step is a group: its kind step and the recorded group.
    for (const MacroStepDecl& s : m.steps) {
      if (!s.snapshot()) continue;
      const std::string step = MacroPartPath(macro::Steps) + key + StepKey(s.number);
      store.StorePutEmpty(db, step + '\0');
      store.StorePut(db, step + KeyByte(macro::SnapshotKindStep), EncodeMacroStep(s.step));
      const std::string problem =
          PutSnapshotGroup(store, db, step + KeyByte(macro::SnapshotGroup), s, def, fieldIds);
      if (!problem.empty()) return "the macro " + Quoted(m.name) + ": " + problem;
    }
  }
  return {};
}

// ---- printing ----

namespace {

// Finds a child whose component is the single byte `key`; null when there is none.
const KeyTreeNode* Child(const KeyTreeNode& node, uint8_t key) {
  const auto it = node.children.find(std::string(1, static_cast<char>(key)));
  return it == node.children.end() ? nullptr : &it->second;
}

const KeyTreeNode* Part(const KeyTreeNode* catalogue, uint8_t part) {
  const KeyTreeNode* node = Child(*catalogue, part);
  return node && node->group ? node : nullptr;
}

// The keys below a group node, its own empty key left out.
size_t KeyCount(const KeyTreeNode& node) {
  size_t count = 0;
  for (const auto& [k, child] : node.children) count += !k.empty();
  return count;
}

// A group as a put of its key with the empty component makes it.
bool MadeGroup(const KeyTreeNode* node) {
  return node && node->group && node->children.contains(std::string());
}

// The recorded layout: (5) alone, a layout the definition writes; else false.
bool ReadLayoutGroup(const KeyTreeNode& group, const Definition& def, MacroStepDecl& out) {
  // Encoding the second byte again and comparing the whole value also checks the first byte, so
  // only a value that LayoutIdValue makes gets through.
  const KeyTreeNode* layout = Child(group, cat::Members);
  if (KeyCount(group) != 1 || !layout || layout->group || layout->value.size() != 2 ||
      LayoutIdValue(static_cast<uint8_t>(layout->value[1])) != layout->value)
    return false;
  const auto id = static_cast<LayoutId>(layout->value[1]);
  bool written = id == 1;
  for (const LayoutDecl& l : def.layouts) written = written || l.id == id;
  if (!written) return false;
  out.layoutChoice = id;
  return true;
}

// The recorded find group: the pages 1, 2 ... holding criteria of fields that a find step
// names, the counter at the last of them; else false.
bool ReadFindGroup(const KeyTreeNode& group, const Definition& def, const FieldsById& fieldOf,
                   MacroStepDecl& out) {
  const KeyTreeNode* counter = Child(group, cat::Counter);
  const KeyTreeNode* pages = Child(group, cat::Members);
  // The group must hold the counter and the pages and nothing else, as any further key would be
  // lost when the step is written as a statement.
  if (KeyCount(group) != 2 || !counter || counter->group || !MadeGroup(pages)) return false;
  std::vector<FindPageDecl> decls;
  for (const auto& [key, page] : pages->children) {
    if (key.empty()) continue;
    // Pages must be numbered without a gap: after page 1 the next expected is 2, so a page 3 there
    // ends the reading.
    if (!MadeGroup(&page) || key != IdentifierOfOrdinal(decls.size() + 1)) return false;
    FindPageDecl& criteria = decls.emplace_back();
    for (const auto& [field, entry] : page.children) {
      if (field.empty()) continue;
      const auto f = fieldOf.find(field);
      // These are the criteria a find step could not state: an unknown or summary field, an empty
      // pattern, or a field name with "=" in it, which FindStep would split in the wrong place.
      if (entry.group || f == fieldOf.end() || entry.value.empty() ||
          IsSummary(def.fields[f->second].type) ||
          def.fields[f->second].name.find('=') != std::string::npos)
        return false;
      criteria.push_back(FindCriterionDecl{f->second, entry.value});
    }
  }
  if (decls.empty() || counter->value != OneComponentKey(IdentifierOfOrdinal(decls.size())))
    return false;
  out.findPattern = std::move(decls);
  return true;
}

// A snapshot step: its kind step and a recorded group that a layout, find or sort step
// writes; else false.
bool ReadSnapshot(const KeyTreeNode& node, const Definition& def, const FieldsById& fieldOf,
                  MacroStepDecl& out) {
  const KeyTreeNode* kind = Child(node, macro::SnapshotKindStep);
  const KeyTreeNode* group = Child(node, macro::SnapshotGroup);
  // The kind step must encode back to the very bytes it was read from, and hold one key and no
  // text, as Step makes it.
  if (KeyCount(node) != 2 || !kind || kind->group || !MadeGroup(group) ||
      !DecodeMacroStep(kind->value, out.step) || EncodeMacroStep(out.step) != kind->value ||
      out.step.hasText || out.step.keys.size() != 1)
    return false;
  switch (out.step.keys[0]) {
    case macro::LayoutChoiceKind:
      return ReadLayoutGroup(*group, def, out);
    case macro::FindPatternKind:
      return ReadFindGroup(*group, def, fieldOf, out);
    case macro::SortOrderKind:
      out.sortOrder.emplace();
      return ReadSortDecls(*group, def, fieldOf, *out.sortOrder);
    default:
      return false;
  }
}

// A step that [macros] writes as it is stored, else false.
bool ReadStepDecl(const std::string& key, const KeyTreeNode& node, const Definition& def,
                  const FieldsById& fieldOf, MacroStepDecl& out) {
  // The key is the step number in two bytes, high byte first: 0x01 0x04 is step 260. Number 0 is
  // refused because step=N starts at 1.
  if (key.size() != 2) return false;
  out.number =
      static_cast<uint16_t>((static_cast<uint8_t>(key[0]) << 8) | static_cast<uint8_t>(key[1]));
  if (node.group) return out.number != 0 && ReadSnapshot(node, def, fieldOf, out);
  if (out.number == 0 || !DecodeMacroStep(node.value, out.step) ||
      EncodeMacroStep(out.step) != node.value)
    return false;
  const MacroStep& s = out.step;
  if (IsSpecialStep(s)) {
    // The code must have a word in the table, as WriteMacros indexes the table with it.
    if (!s.hasText || s.keys[1] >= std::size(kFunctionWords)) return false;
    const auto f = static_cast<MacroFunction>(s.keys[1]);
    // Four functions may carry a text: call and message print it, while repeat and next get theirs
    // back from the order of steps. A text on another function would vanish in print, so such a
    // step is refused.
    return f == MacroFunction::Playback || f == MacroFunction::MessageToUser ||
           f == MacroFunction::RepeatForEachPage || f == MacroFunction::NextPage ||
           s.text.empty();
  }
  return !s.hasText;
}

bool ReadMacroDecl(const KeyTreeNode* steps, const MacroHeader& header, const Definition& def,
                   const FieldsById& fieldOf, MacroDecl& m) {
  m.name = header.name;
  m.nickname = header.nickname;
  // The header's key carries its length byte; the tree names its children without it.
  const auto it = steps->children.find(header.key.substr(1));
  if (it == steps->children.end() || !it->second.group) return false;
  for (const auto& [key, node] : it->second.children) {
    if (key.empty()) continue;
    MacroStepDecl s;
    if (!ReadStepDecl(key, node, def, fieldOf, s)) return false;
    m.steps.push_back(std::move(s));
  }
  // The blocks and levels the steps' order gives must be the stored ones, texts included.
  std::vector<MacroStepDecl> paired = m.steps;
  std::vector<uint8_t> levels;
  PairBlocks(paired, &levels);
  // Only the texts of repeat and next are compared with the stored ones. A stored level that
  // differs from the order is kept in the step, and WriteMacros prints it as level=N.
  for (size_t i = 0; i < paired.size(); ++i)
    if (paired[i].step.text != m.steps[i].step.text) return false;
  return true;
}

}  // namespace

// All or nothing: the first oddity returns an empty list. Headers are walked first, each checked
// against its nickname entry and its steps; then leftovers are ruled out, and last the calls are
// turned into names, which needs the complete list.
std::vector<MacroDecl> ExtractMacros(const KeyTreeNode* catalogue, const Definition& def,
                                     const FieldsById& fieldOf) {
  if (!catalogue || !catalogue->group) return {};
  const KeyTreeNode* nicknames = Part(catalogue, macro::Nicknames);
  const KeyTreeNode* headers = Part(catalogue, macro::Headers);
  const KeyTreeNode* steps = Part(catalogue, macro::Steps);
  if (!nicknames || !headers || !steps) return {};
  std::vector<MacroDecl> macros;
  std::map<std::string, size_t> byKey;
  size_t withNickname = 0;
  for (const auto& [key, node] : headers->children) {
    if (key.empty()) continue;
    MacroHeader h;
    // Reading a definition gives identifiers 1, 2 and so on by position, so the headers must stand
    // in just that sequence. With 1 and 3 present, the second header fails the comparison, since 2
    // is expected.
    if (node.group ||
        MacroKeyOf(macros.size()) != std::string(1, static_cast<char>(key.size())) + key ||
        !DecodeMacroHeader(node.value, h) || EncodeMacroHeader(h) != node.value ||
        h.key != MacroKeyOf(macros.size()) || h.name.empty())
      return {};
    if (h.nickname != 0) {
      // The nickname is stored twice, in the header and as an entry leading to the macro's key,
      // and both must agree.
      const auto nick = nicknames->children.find(NicknameComponent(h.nickname).substr(1));
      if (!IsNicknameKey(h.nickname) || nick == nicknames->children.end() ||
          nick->second.group || nick->second.value != h.key)
        return {};
      ++withNickname;
    }
    MacroDecl m;
    if (!ReadMacroDecl(steps, h, def, fieldOf, m)) return {};
    byKey[h.key] = macros.size();
    macros.push_back(std::move(m));
  }
  // Each header has been matched with its entries above; equal counts now show that no nickname or
  // step group exists without a header.
  size_t nicknameEntries = 0, stepGroups = 0;
  for (const auto& [key, node] : nicknames->children) nicknameEntries += !key.empty();
  for (const auto& [key, node] : steps->children) stepGroups += !key.empty();
  if (nicknameEntries != withNickname || stepGroups != macros.size()) return {};
  // Calls name a macro of the file.
  for (MacroDecl& m : macros)
    for (MacroStepDecl& s : m.steps) {
      if (!IsSpecialStep(s.step) ||
          s.step.keys[1] != static_cast<KeyCode>(MacroFunction::Playback))
        continue;
      // The text of a call is the key of the called macro, length byte included, just as byKey
      // holds it.
      const auto called = byKey.find(s.step.text);
      if (called == byKey.end()) return {};
      s.callName = macros[called->second].name;
    }
  // Names called must be told apart.
  for (size_t i = 0; i < macros.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (macros[i].name == macros[j].name) return {};
  return macros;
}

namespace {

// A field name of a snapshot step: quoted where a step word would read the same.
std::string FieldWord(std::string_view name) {
  return IsStepWord(name) ? QuotedWord(name) : DefinitionWord(name);
}

std::string FindStepText(const std::vector<FindPageDecl>& pages, const Definition& def) {
  std::string text = "find";
  for (size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) text += " or";
    for (const FindCriterionDecl& c : pages[p]) {
      const std::string& name = def.fields[c.fieldIndex].name;
      // If FieldWord leaves the name unchanged, it can stand bare before the "=". Otherwise name
      // and pattern are quoted as one word: field or with pattern x becomes a quoted or=x, which
      // FindStep takes apart again.
      const std::string word = FieldWord(name);
      text += " " + (word == name ? name + "=" + DefinitionWord(c.pattern)
                                  : QuotedWord(name + "=" + c.pattern));
    }
  }
  return text;
}

std::string SortStepText(const std::vector<SortDecl>& order, const Definition& def) {
  std::string text = "sort";
  for (const SortDecl& s : order) {
    text += " " + FieldWord(SortFieldName(def, s));
    // Ascending is left out because SortStep assumes it.
    if (s.direction == SortDirection::Descending)
      text += " " + std::string(SortDirectionWord(s.direction));
  }
  return text;
}

}  // namespace

void WriteMacros(const Definition& def, std::ostream& out) {
  const std::vector<MacroDecl>& macros = def.macros;
  if (macros.empty()) return;
  out << "\n[macros]\n";
  for (const MacroDecl& m : macros) {
    out << "macro " << DefinitionWord(m.name);
    // A nickname must have a key name here, as the result is used without a test; MacroHeader gets
    // nicknames from such names.
    if (m.nickname != 0) out << " nickname=" << *KeyCodeName(m.nickname);
    out << "\n";
    // PairBlocks rewrites texts, so it works on a copy; only the levels are used.
    std::vector<MacroStepDecl> steps = m.steps;
    std::vector<uint8_t> levels;
    PairBlocks(steps, &levels);
    // Starting from 0 lets a first step numbered 1 go without step=N. Steps 1, 2, 5 print step=5
    // on the third alone.
    uint16_t previous = 0;
    for (size_t i = 0; i < m.steps.size(); ++i) {
      const MacroStepDecl& s = m.steps[i];
      // The indent follows the order of the blocks, not the stored level: two blanks outside any
      // block, four inside one.
      out << std::string(2u + 2u * levels[i], ' ');
      // Snapshot steps are tested first: their keys hold just a kind code, and what is to be
      // printed sits in these optional members.
      if (s.layoutChoice) {
        out << "layout " << int{*s.layoutChoice};
      } else if (s.findPattern) {
        out << FindStepText(*s.findPattern, def);
      } else if (s.sortOrder) {
        out << SortStepText(*s.sortOrder, def);
      } else if (IsSpecialStep(s.step)) {
        const auto f = static_cast<MacroFunction>(s.step.keys[1]);
        out << kFunctionWords[s.step.keys[1]];
        if (f == MacroFunction::Playback) out << " " << DefinitionWord(s.callName);
        if (f == MacroFunction::MessageToUser) out << " " << DefinitionWord(s.step.text);
      } else if (IsMenuChoiceStep(s.step)) {
        out << "menu " << s.step.keys[1] << " " << s.step.keys[2];
      } else {
        out << "keys " << DefinitionWord(MacroKeysText(s.step.keys));
      }
      if (s.number != previous + 1) out << " step=" << s.number;
      if (s.step.level != levels[i]) out << " level=" << int{s.step.level};
      previous = s.number;
      out << "\n";
    }
  }
}

}  // namespace cv
