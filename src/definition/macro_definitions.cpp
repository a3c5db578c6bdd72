#include "definition/macro_definitions.h"

#include <charconv>
#include <cstdio>
#include <map>

#include "database/catalogue.h"
#include "database/identifiers.h"
#include "database/layout_model.h"
#include "definition/definition.h"
#include "definition/definition_lexer.h"
#include "definition/definition_tree.h"
#include "platform/keyscript.h"

namespace cv {

namespace {

// The statement word of each MacroFunction code.
constexpr std::string_view kFunctionWords[] = {
    "call",  "message", "user", "beep", "date",   "time",           "copy",
    "paste", "repeat",  "next", "end",  "escape", "start-of-field", "end-of-field"};

std::optional<MacroFunction> FunctionOfWord(std::string_view word) {
  for (size_t i = 0; i < std::size(kFunctionWords); ++i)
    if (kFunctionWords[i] == word) return static_cast<MacroFunction>(i);
  return std::nullopt;
}

// The kind a snapshot step stores for a layout choice.
constexpr KeyCode kLayoutChoiceKind = 2;

bool Number(std::string_view text, uint64_t most, uint64_t& n) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && end == text.data() + text.size() && n <= most;
}

std::string MacroKeyOf(size_t index) {
  std::string k = IdentifierOfOrdinal(index + 1);
  MakeComponent(k);
  return k;
}

// The levels and the repeat/next texts the steps of a macro get from their order.
void PairBlocks(std::vector<MacroStepDecl>& steps, std::vector<uint8_t>* levels) {
  std::vector<size_t> open;
  for (size_t i = 0; i < steps.size(); ++i) {
    MacroStep& s = steps[i].step;
    const bool special = IsSpecialStep(s);
    const auto f = special ? static_cast<MacroFunction>(s.keys[1]) : MacroFunction::Beep;
    if (special && f == MacroFunction::NextPage && !open.empty()) {
      MacroStepDecl& repeat = steps[open.back()];
      open.pop_back();
      repeat.step.text = StepKey(steps[i].number);
      s.text = StepKey(repeat.number);
    }
    if (levels) levels->push_back(static_cast<uint8_t>(std::min<size_t>(open.size(), 255)));
    if (special && f == MacroFunction::RepeatForEachPage) open.push_back(i);
  }
}

}  // namespace

// ---- keys ----

bool ParseMacroKeys(std::string_view text, std::vector<KeyCode>& keys, std::string& error) {
  keys.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '<') {
      keys.push_back(static_cast<uint8_t>(text[i]));
      continue;
    }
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
    if (name.size() == 6 && name.substr(0, 2) == "0x") {
      const auto [end, ec] = std::from_chars(name.data() + 2, name.data() + 6, code, 16);
      if (ec != std::errc() || end != name.data() + 6) code = 0x10000;
    } else if (auto k = KeyNameCode(name)) {
      code = *k;
    } else {
      code = 0x10000;
    }
    if (code > 0xFFFF) {
      error = "unknown key <" + Shown(name) + ">";
      return false;
    }
    keys.push_back(static_cast<KeyCode>(code));
    i = close;
  }
  if (keys.size() > kMaxStepKeys) {
    error = "at most " + std::to_string(kMaxStepKeys) + " keys a step";
    return false;
  }
  return true;
}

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
  if (!w[0].isOption() && w[0].text == "macro") return MacroHeader(w, line);
  if (macros_.empty()) return "a step before the first macro line";
  return Step(w, line);
}

std::string MacroReader::Close(int line) {
  if (!openRepeats_.empty()) late_.emplace_back(line, "a repeat without its next");
  openRepeats_.clear();
  return {};
}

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
  macros_.push_back(std::move(m));
  return {};
}

std::string MacroReader::Step(const std::vector<DefWord>& w, int line) {
  MacroDecl& m = macros_.back();
  MacroStepDecl s;
  s.line = line;
  s.number = m.steps.empty() ? 1 : static_cast<uint16_t>(m.steps.back().number + 1);
  std::optional<uint8_t> level;
  std::vector<DefWord> words;
  for (const DefWord& word : w) {
    uint64_t n = 0;
    if (word.name == "step") {
      if (!Number(word.text, 0xFFFF, n) || n == 0 ||
          (!m.steps.empty() && n <= m.steps.back().number))
        return "step=N numbers steps upwards, 1 to 65535";
      s.number = static_cast<uint16_t>(n);
    } else if (word.name == "level") {
      if (!Number(word.text, 255, n)) return "level=N is 0 to 255";
      level = static_cast<uint8_t>(n);
    } else if (word.isOption()) {
      return "unknown option " + Quoted(word.name) + " of a step";
    } else {
      words.push_back(word);
    }
  }
  if (words.empty()) return "a step without its kind";
  const std::string& kind = words[0].text;
  if (kind == "keys") {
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
    uint64_t id = 0;
    if (words.size() != 2 || !Number(words[1].text, 255, id) || id == 0)
      return "a layout step is: layout ID (1 to 255)";
    s.step.keys = {kLayoutChoiceKind};
    s.layoutChoice = static_cast<uint8_t>(id);
  } else if (const auto f = FunctionOfWord(kind)) {
    const bool takesText = *f == MacroFunction::Playback || *f == MacroFunction::MessageToUser;
    if (words.size() != (takesText ? 2u : 1u))
      return takesText ? "a " + kind + " step takes one text"
                       : "a " + kind + " step takes no text";
    if (takesText && words[1].text.size() > kMaxStepText)
      return "a text of at most 80 characters";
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

std::vector<std::pair<int, std::string>> MacroReader::Finish() {
  if (!macros_.empty()) Close(macros_.back().line);
  for (MacroDecl& m : macros_) {
    PairBlocks(m.steps, nullptr);
    for (MacroStepDecl& s : m.steps) {
      if (!IsSpecialStep(s.step) ||
          s.step.keys[1] != static_cast<KeyCode>(MacroFunction::Playback))
        continue;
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

std::string PutMacros(Store& store, int db, const std::vector<MacroDecl>& macros) {
  for (const MacroDecl& m : macros) {
    MacroDefinition def{m.name, m.nickname, {}};
    for (const MacroStepDecl& s : m.steps)
      if (!s.layoutChoice) def.steps.emplace_back(s.number, s.step);
    MacroKey key;
    if (!AddMacro(store, db, def, key))
      return "the macro " + Quoted(m.name) + " could not be stored";
    // A snapshot step is a group: its kind step and the recorded group.
    for (const MacroStepDecl& s : m.steps) {
      if (!s.layoutChoice) continue;
      const std::string step = MacroPartPath(macro::Steps) + key + StepKey(s.number);
      const std::string group = step + KeyByte(macro::SnapshotGroup);
      store.StorePutEmpty(db, step + '\0');
      store.StorePut(db, step + KeyByte(macro::SnapshotKindStep), EncodeMacroStep(s.step));
      store.StorePutEmpty(db, group + '\0');
      store.StorePut(db, group + KeyByte(cat::Members), LayoutIdValue(*s.layoutChoice));
    }
  }
  return {};
}

// ---- printing ----

namespace {

const KeyTreeNode* Part(const KeyTreeNode* catalogue, uint8_t part) {
  const auto it = catalogue->children.find(std::string(1, static_cast<char>(part)));
  return it == catalogue->children.end() || !it->second.group ? nullptr : &it->second;
}

// The keys below a group node, its own empty key left out.
size_t KeyCount(const KeyTreeNode& node) {
  size_t count = 0;
  for (const auto& [k, child] : node.children) count += !k.empty();
  return count;
}

// A layout choice step: its kind step and a group holding only the layout; else false.
bool ReadLayoutChoice(const KeyTreeNode& node, MacroStepDecl& out) {
  const auto kindIt =
      node.children.find(std::string(1, static_cast<char>(macro::SnapshotKindStep)));
  const auto groupIt =
      node.children.find(std::string(1, static_cast<char>(macro::SnapshotGroup)));
  if (KeyCount(node) != 2 || kindIt == node.children.end() || groupIt == node.children.end())
    return false;
  const KeyTreeNode& kind = kindIt->second;
  const KeyTreeNode& group = groupIt->second;
  if (kind.group || !group.group || !DecodeMacroStep(kind.value, out.step) ||
      EncodeMacroStep(out.step) != kind.value || out.step.hasText ||
      out.step.keys != std::vector<KeyCode>{kLayoutChoiceKind})
    return false;
  const auto layout = group.children.find(std::string(1, static_cast<char>(cat::Members)));
  if (KeyCount(group) != 1 || layout == group.children.end() || layout->second.group ||
      layout->second.value.size() != 2 || layout->second.value[1] == 0 ||
      LayoutIdValue(static_cast<uint8_t>(layout->second.value[1])) != layout->second.value)
    return false;
  out.layoutChoice = static_cast<uint8_t>(layout->second.value[1]);
  return true;
}

// A step that [macros] writes as it is stored, else false.
bool ReadStepDecl(const std::string& key, const KeyTreeNode& node, MacroStepDecl& out) {
  if (key.size() != 2) return false;
  out.number =
      static_cast<uint16_t>((static_cast<uint8_t>(key[0]) << 8) | static_cast<uint8_t>(key[1]));
  if (node.group) return out.number != 0 && ReadLayoutChoice(node, out);
  if (out.number == 0 || !DecodeMacroStep(node.value, out.step) ||
      EncodeMacroStep(out.step) != node.value)
    return false;
  const MacroStep& s = out.step;
  if (IsSpecialStep(s)) {
    if (!s.hasText || s.keys[1] >= std::size(kFunctionWords)) return false;
    const auto f = static_cast<MacroFunction>(s.keys[1]);
    return f == MacroFunction::Playback || f == MacroFunction::MessageToUser ||
           f == MacroFunction::RepeatForEachPage || f == MacroFunction::NextPage ||
           s.text.empty();
  }
  return !s.hasText;
}

bool ReadMacroDecl(const KeyTreeNode* steps, const MacroHeader& header, MacroDecl& m) {
  m.name = header.name;
  m.nickname = header.nickname;
  const auto it = steps->children.find(header.key.substr(1));
  if (it == steps->children.end() || !it->second.group) return false;
  for (const auto& [key, node] : it->second.children) {
    if (key.empty()) continue;
    MacroStepDecl s;
    if (!ReadStepDecl(key, node, s)) return false;
    m.steps.push_back(std::move(s));
  }
  // The blocks and levels the steps' order gives must be the stored ones, texts included.
  std::vector<MacroStepDecl> paired = m.steps;
  std::vector<uint8_t> levels;
  PairBlocks(paired, &levels);
  for (size_t i = 0; i < paired.size(); ++i)
    if (paired[i].step.text != m.steps[i].step.text) return false;
  return true;
}

}  // namespace

std::vector<MacroDecl> ExtractMacros(const KeyTreeNode* catalogue) {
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
    if (node.group ||
        MacroKeyOf(macros.size()) != std::string(1, static_cast<char>(key.size())) + key ||
        !DecodeMacroHeader(node.value, h) || EncodeMacroHeader(h) != node.value ||
        h.key != MacroKeyOf(macros.size()) || h.name.empty())
      return {};
    if (h.nickname != 0) {
      const auto nick = nicknames->children.find(NicknameComponent(h.nickname).substr(1));
      if (!IsNicknameKey(h.nickname) || nick == nicknames->children.end() ||
          nick->second.group || nick->second.value != h.key)
        return {};
      ++withNickname;
    }
    MacroDecl m;
    if (!ReadMacroDecl(steps, h, m)) return {};
    byKey[h.key] = macros.size();
    macros.push_back(std::move(m));
  }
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

void WriteMacros(const std::vector<MacroDecl>& macros, std::ostream& out) {
  if (macros.empty()) return;
  out << "\n[macros]\n";
  for (const MacroDecl& m : macros) {
    out << "macro " << DefinitionWord(m.name);
    if (m.nickname != 0) out << " nickname=" << *KeyCodeName(m.nickname);
    out << "\n";
    std::vector<MacroStepDecl> steps = m.steps;
    std::vector<uint8_t> levels;
    PairBlocks(steps, &levels);
    uint16_t previous = 0;
    for (size_t i = 0; i < m.steps.size(); ++i) {
      const MacroStepDecl& s = m.steps[i];
      out << std::string(2u + 2u * levels[i], ' ');
      if (s.layoutChoice) {
        out << "layout " << int{*s.layoutChoice};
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
