// A small key tree held in memory: the settings, catalogue and layouts of a database as
// the store wrote them, before the records and indexes are added. It is captured from a
// store image (as a TreeSink), changed by the [raw] lines of a definition, compared with
// another tree (what corvanta-dump --definition must write as raw lines), and handed on
// in document order to another TreeSink, with whole groups' contents added by a callback
// on the way (the records and the value indexes, which are far too many to hold here).
//
// Children are kept in key order (unsigned bytes, the shorter first), the order of the
// store; the empty key is the empty-key entry that follows the opening of a group made by
// a put of a key ending in the empty component.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "store/store_dump.h"

namespace cv {

struct KeyTreeNode {
  bool group = false;
  std::string value;                            // entries
  std::map<std::string, KeyTreeNode> children;  // groups
  bool operator==(const KeyTreeNode&) const = default;
};

class KeyTree : public TreeSink {
 public:
  KeyTree() { root_.group = true; }

  // TreeSink: builds the tree; an entry or group given twice replaces or joins.
  bool OpenGroup(std::string_view key) override;
  bool PutEntry(std::string_view key, std::string_view value) override;
  bool CloseGroup() override;

  KeyTreeNode& root() { return root_; }
  const KeyTreeNode& root() const { return root_; }
  // The node at a path of components; nullptr when absent.
  const KeyTreeNode* Find(const std::vector<std::string>& path) const;

  // Called for every group on the way out, after its own children were written and
  // before its end, with the group's path; it may add children through the sink (they
  // must sort after the group's own). False stops the walk.
  using GroupFiller = std::function<bool(const std::vector<std::string>& path, TreeSink& out)>;
  // Writes the tree (without the implicit top-level group) to `out`. False with a
  // message when the sink or the filler stops.
  bool Emit(TreeSink& out, const GroupFiller& fill, std::string& error) const;

 private:
  KeyTreeNode root_;
  std::vector<KeyTreeNode*> open_;
};

// A TreeSink that passes everything on, but keeps the contents of some groups away from
// the next sink and hands them to another one instead. `divert` is asked for every group
// opened outside a diverted group, with its path, and names the sink for its contents
// (nullptr: pass on as usual). The diverted group's own opening and end still reach
// `next`.
class DivertingSink : public TreeSink {
 public:
  using Divert = std::function<TreeSink*(const std::vector<std::string>& path)>;
  DivertingSink(TreeSink& next, Divert divert) : next_(next), divert_(std::move(divert)) {}
  bool OpenGroup(std::string_view key) override;
  bool PutEntry(std::string_view key, std::string_view value) override;
  bool CloseGroup() override;

 private:
  bool Forward(bool ok, TreeSink& to);
  TreeSink& next_;
  Divert divert_;
  std::vector<std::string> path_;
  TreeSink* diverted_ = nullptr;
  size_t divertDepth_ = 0;  // path_ size at the diverted group
};

// The differences of `want` from `have` as raw lines (docs/dump-format.md) that, applied
// to `have`, give `want`: group lines for groups to make and for the parents of entries
// to set, entry lines for entries missing or different. Keys in `have` but not in `want`
// cannot be written as raw lines; their paths are added to `extra`.
std::string RawDifference(const KeyTreeNode& have, const KeyTreeNode& want,
                          std::vector<std::string>& extra);

}  // namespace cv
