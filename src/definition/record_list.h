// The records of a definition, packed: every record's identifier ordinal and its values
// (field, bytes) in field order, kept in large blocks of bytes instead of one string a
// value, so that the 100,000 records of a CSV take about the size of the CSV itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

struct RecordValue {
  uint32_t field = 0;  // index into Definition::fields
  std::string value;   // code page 437, 1..255 characters
};

struct RecordDecl {
  uint64_t ordinal = 0;             // the record's identifier, as an ordinal
  std::vector<RecordValue> values;  // in field order, each field at most once
};

class RecordList {
 public:
  // A record's values as views into the list, read one at a time.
  class ValueReader {
   public:
    bool Next(uint32_t& field, std::string_view& value);

   private:
    friend class RecordList;
    ValueReader(const char* at, size_t count) : at_(at), left_(count) {}
    const char* at_;
    size_t left_;
  };

  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = RecordDecl;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = RecordDecl;
    Iterator(const RecordList& list, size_t i) : list_(&list), i_(i) {}
    RecordDecl operator*() const { return (*list_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const Iterator& o) const { return i_ == o.i_; }

   private:
    const RecordList* list_;
    size_t i_;
  };

  size_t size() const { return ordinals_.size(); }
  bool empty() const { return ordinals_.empty(); }
  void clear();
  void push_back(const RecordDecl& record);
  // Moves the records of `other` to the end of this list.
  void Append(RecordList&& other);
  void SetOrdinal(size_t i, uint64_t ordinal) { ordinals_[i] = ordinal; }

  uint64_t ordinal(size_t i) const { return ordinals_[i]; }
  ValueReader values(size_t i) const;
  // The value of `field` in record i; false when it has none.
  bool FindValue(size_t i, uint32_t field, std::string_view& value) const;
  // The record as a copy.
  RecordDecl operator[](size_t i) const;
  RecordDecl back() const { return (*this)[size() - 1]; }
  Iterator begin() const { return Iterator(*this, 0); }
  Iterator end() const { return Iterator(*this, size()); }

 private:
  static constexpr size_t kBlockBytes = size_t(1) << 20;
  // Each record: its value count, then per value the field and the length (varints) and
  // the bytes; a record never spans two blocks.
  std::vector<std::string> blocks_;
  std::vector<uint64_t> starts_;  // block << 32 | offset in the block
  std::vector<uint64_t> ordinals_;
};

}  // namespace cv
