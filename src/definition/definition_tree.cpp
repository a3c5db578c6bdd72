/*
 * Keeps a key tree in memory and moves it between sinks. Keys arrive as a stream of open, put and
 * close calls, and a stack of open groups decides where each one lands; Emit replays the tree as
 * the same calls, and RawDifference walks two trees side by side and writes what separates them as
 * text. DivertingSink stores no tree but routes a running stream between two sinks by depth. Opens
 * and closes must balance, because depth alone tells where a key belongs.
 */
#include "definition/definition_tree.h"

namespace cv {

// ---- KeyTree ----

bool KeyTree::OpenGroup(std::string_view key) {
  // With no group open, keys go under the root. The pointers in open_ stay good while siblings are
  // added, since a std::map does not move its nodes on insertion.
  KeyTreeNode& parent = open_.empty() ? root_ : *open_.back();
  auto [it, made] = parent.children.try_emplace(std::string(key));
  if (made) {
    it->second.group = true;
  } else if (!it->second.group) {
    return Fail("the key " + FormatComponent(key) + " is an entry, not a group");
  }
  open_.push_back(&it->second);
  return true;
}

bool KeyTree::PutEntry(std::string_view key, std::string_view value) {
  KeyTreeNode& parent = open_.empty() ? root_ : *open_.back();
  auto [it, made] = parent.children.try_emplace(std::string(key));
  // A new node starts as an entry, so only an existing group is refused; an existing entry takes
  // the new value.
  if (!made && it->second.group)
    return Fail("the key " + FormatComponent(key) + " is a group, not an entry");
  it->second.value.assign(value);
  return true;
}

bool KeyTree::CloseGroup() {
  if (open_.empty()) return Fail("a group end with no open group");
  open_.pop_back();
  return true;
}

// An empty path gives the root itself; a path that runs on below an entry gives nullptr.
const KeyTreeNode* KeyTree::Find(const std::vector<std::string>& path) const {
  const KeyTreeNode* node = &root_;
  for (const std::string& c : path) {
    if (!node->group) return nullptr;
    auto it = node->children.find(c);
    if (it == node->children.end()) return nullptr;
    node = &it->second;
  }
  return node;
}

namespace {

bool EmitNode(const KeyTreeNode& node, std::vector<std::string>& path, TreeSink& out,
              const KeyTree::GroupFiller& fill, std::string& error) {
  for (const auto& [key, child] : node.children) {
    if (!child.group) {
      if (!out.PutEntry(key, child.value)) return error = out.error(), false;
      continue;
    }
    if (!out.OpenGroup(key)) return error = out.error(), false;
    path.push_back(key);
    if (!EmitNode(child, path, out, fill, error)) return false;
    // The group is still open in `out` here, so what the filler puts lands inside it, after the
    // stored children. The root gets no such call.
    if (fill && !fill(path, out)) {
      // Emit cleared `error` at the start, so a text found here is the filler's own reason;
      // otherwise the sink's message is taken.
      if (error.empty()) error = out.error();
      return false;
    }
    path.pop_back();
    if (!out.CloseGroup()) return error = out.error(), false;
  }
  return true;
}

// Writes raw lines in document order, opening (with group lines) the parents each line
// needs, as a dump reader expects them.
class RawWriter {
 public:
  explicit RawWriter(std::string& out) : out_(out) {}

  void Group(const std::vector<std::string>& path) {
    Open(path, path.size() - 1);
    out_ += FormatPath(path) + "()\n";
    open_ = path;
  }
  void Entry(const std::vector<std::string>& path, std::string_view value) {
    Open(path, path.size() - 1);
    out_ += FormatPath(path) + " = " + FormatValue(value) + "\n";
  }

 private:
  // Makes the first `n` components of `path` the open groups.
  void Open(const std::vector<std::string>& path, size_t n) {
    // Keeps the shared prefix and writes group lines for the rest: with A, B open and the key A,
    // C, x to write (n = 2), B is dropped and one line for A, C is added.
    size_t same = 0;
    while (same < open_.size() && same < n && open_[same] == path[same]) ++same;
    open_.resize(same);
    while (open_.size() < n) {
      open_.push_back(path[open_.size()]);
      out_ += FormatPath(open_) + "()\n";
    }
  }
  std::string& out_;
  std::vector<std::string> open_;
};

void AllOf(const KeyTreeNode& node, std::vector<std::string>& path, RawWriter& w) {
  for (const auto& [key, child] : node.children) {
    path.push_back(key);
    if (child.group) {
      w.Group(path);
      AllOf(child, path, w);
    } else {
      w.Entry(path, child.value);
    }
    path.pop_back();
  }
}

// Merges two sorted child lists in one pass. With A, C in `have` and B, C in `want`, A is passed
// over into `extra`, B is written, and C is compared. A group that only `have` holds is reported
// by its own path, without its contents.
void Difference(const KeyTreeNode& have, const KeyTreeNode& want,
                std::vector<std::string>& path, RawWriter& w, std::vector<std::string>& extra) {
  auto h = have.children.begin();
  for (const auto& [key, child] : want.children) {
    while (h != have.children.end() && h->first < key) {
      path.push_back(h->first);
      extra.push_back(FormatPath(path));
      path.pop_back();
      ++h;
    }
    path.push_back(key);
    const bool present = h != have.children.end() && h->first == key;
    if (!present) {
      if (child.group) {
        w.Group(path);
        AllOf(child, path, w);
      } else {
        w.Entry(path, child.value);
      }
    } else if (child.group != h->second.group) {
      // No raw line can turn an entry into a group or back, as OpenGroup and PutEntry refuse it,
      // so the key is only reported.
      extra.push_back(FormatPath(path));
    } else if (child.group) {
      Difference(h->second, child, path, w, extra);
    } else if (child.value != h->second.value) {
      w.Entry(path, child.value);
    }
    path.pop_back();
    // Without a match, h already stands on a greater key, which a later key of `want` may still
    // meet.
    if (present) ++h;
  }
  for (; h != have.children.end(); ++h) {
    path.push_back(h->first);
    extra.push_back(FormatPath(path));
    path.pop_back();
  }
}

}  // namespace

bool KeyTree::Emit(TreeSink& out, const GroupFiller& fill, std::string& error) const {
  std::vector<std::string> path;
  error.clear();
  return EmitNode(root_, path, out, fill, error);
}

std::string RawDifference(const KeyTreeNode& have, const KeyTreeNode& want,
                          std::vector<std::string>& extra) {
  std::string out;
  RawWriter w(out);
  std::vector<std::string> path;
  Difference(have, want, path, w, extra);
  return out;
}

// ---- DivertingSink ----

bool DivertingSink::Forward(bool ok, TreeSink& to) { return ok ? true : Fail(to.error()); }

bool DivertingSink::OpenGroup(std::string_view key) {
  path_.emplace_back(key);
  if (diverted_) return Forward(diverted_->OpenGroup(key), *diverted_);
  if (!next_.OpenGroup(key)) return Fail(next_.error());
  if (TreeSink* d = divert_(path_)) {
    diverted_ = d;
    divertDepth_ = path_.size();
  }
  return true;
}

bool DivertingSink::PutEntry(std::string_view key, std::string_view value) {
  TreeSink& to = diverted_ ? *diverted_ : next_;
  return Forward(to.PutEntry(key, value), to);
}

bool DivertingSink::CloseGroup() {
  if (path_.empty()) return Fail("a group end with no open group");
  // With a group diverted at depth 2, a close at depth 3 ends an inner group and belongs to the
  // other sink; the close at depth 2 ends the diverted group itself and goes to next_, which saw
  // it open.
  if (diverted_ && path_.size() > divertDepth_) {
    path_.pop_back();
    return Forward(diverted_->CloseGroup(), *diverted_);
  }
  diverted_ = nullptr;
  path_.pop_back();
  return Forward(next_.CloseGroup(), next_);
}

}  // namespace cv
