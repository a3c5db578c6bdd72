/*
 * Keeps many records packed in a few large byte blocks. A record is its count of values, then
 * field, length and bytes of each value, the numbers as varints. An entry of starts_ holds the
 * block number in the upper 32 bits and the offset in the lower. ValueReader walks a record in
 * place, so its values are views into the block.
 */
#include "definition/record_list.h"

#include <algorithm>

namespace cv {

namespace {

// Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes 0xAC 0x02.
void PutVarint(std::string& out, uint64_t n) {
  while (n >= 0x80) {
    out.push_back(static_cast<char>(0x80 | (n & 0x7F)));
    n >>= 7;
  }
  out.push_back(static_cast<char>(n));
}

uint64_t GetVarint(const char*& at) {
  uint64_t n = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t b = static_cast<uint8_t>(*at++);
    n |= uint64_t(b & 0x7F) << shift;
    if (b < 0x80) return n;
  }
}

}  // namespace

bool RecordList::ValueReader::Next(uint32_t& field, std::string_view& value) {
  if (left_ == 0) return false;
  --left_;
  field = static_cast<uint32_t>(GetVarint(at_));
  const size_t length = GetVarint(at_);
  value = std::string_view(at_, length);
  at_ += length;
  return true;
}

void RecordList::clear() {
  blocks_.clear();
  starts_.clear();
  ordinals_.clear();
}

void RecordList::push_back(const RecordDecl& record) {
  // An upper bound: a 64-bit varint takes at most 10 bytes, and each value has two. Blocks thus
  // stay within their reserved capacity.
  size_t bytes = 10;
  for (const RecordValue& v : record.values) bytes += 20 + v.value.size();
  if (blocks_.empty() || blocks_.back().size() + bytes > blocks_.back().capacity()) {
    blocks_.emplace_back();
    blocks_.back().reserve(std::max(kBlockBytes, bytes));
  }
  std::string& block = blocks_.back();
  starts_.push_back(uint64_t(blocks_.size() - 1) << 32 | block.size());
  ordinals_.push_back(record.ordinal);
  PutVarint(block, record.values.size());
  for (const RecordValue& v : record.values) {
    PutVarint(block, v.field);
    PutVarint(block, v.value.size());
    block += v.value;
  }
}

void RecordList::Append(RecordList&& other) {
  const uint64_t blocks = blocks_.size();
  for (std::string& block : other.blocks_) blocks_.push_back(std::move(block));
  // Only the block number shifts; offsets stay.
  for (uint64_t start : other.starts_) starts_.push_back(start + (blocks << 32));
  ordinals_.insert(ordinals_.end(), other.ordinals_.begin(), other.ordinals_.end());
  other.clear();
}

RecordList::ValueReader RecordList::values(size_t i) const {
  const std::string& block = blocks_[starts_[i] >> 32];
  const char* at = block.data() + (starts_[i] & 0xFFFFFFFFu);
  const size_t count = GetVarint(at);
  return ValueReader(at, count);
}

bool RecordList::FindValue(size_t i, uint32_t field, std::string_view& value) const {
  ValueReader reader = values(i);
  uint32_t f = 0;
  // Stopping early requires the values of a record to be in rising field order.
  while (reader.Next(f, value))
    if (f >= field) return f == field;
  return false;
}

RecordDecl RecordList::operator[](size_t i) const {
  RecordDecl record;
  record.ordinal = ordinals_[i];
  ValueReader reader = values(i);
  uint32_t field = 0;
  std::string_view value;
  while (reader.Next(field, value))
    record.values.push_back(RecordValue{field, std::string(value)});
  return record;
}

}  // namespace cv
