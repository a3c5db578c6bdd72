/*
 * Reads dBASE II and III tables in one forward pass over the input. Each header function checks
 * its format, lists the fields and leaves the input exactly on the first record's mark byte;
 * DBaseReader then handles the records of both formats alike. Records have no separators, so every
 * path must consume exactly the listed lengths or all later records shift.
 */
#include "output/dbase_readers.h"

#include <vector>

#include "output/dbase_writers.h"

namespace cv {

namespace {

constexpr size_t kDBase2Prefix = 8;
constexpr size_t kDBase2Descriptor = 16;
constexpr size_t kDBase3Prefix = 32;
constexpr size_t kDBase3Descriptor = 32;
constexpr char kDescriptorsEnd = 13;
// An int like kFileEnd, because both are compared with Get(), whose negative result means the end
// of the input.
constexpr int kRecordMark = ' ';
constexpr int kFileEnd = 26;

struct SourceField {
  char type = 'C';
  size_t length = 0;
};

// Zero bytes pass as padding. The range 48 to 122 runs from '0' to 'z' and takes in ':' and '_',
// which the writers put in place of other characters; a blank fails.
bool ValidName(std::string_view name) {
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u != 0 && (u < 48 || u > 122)) return false;
  }
  return true;
}

// The field of a descriptor, or false when it is not a valid one.
bool ReadDescriptor(std::string_view d, size_t nameLength, size_t lengthAt,
                    std::string_view types, SourceField& out) {
  out.type = d[11];
  // Through unsigned char, so that a length of 200 does not turn negative and then huge.
  out.length = static_cast<unsigned char>(d[lengthAt]);
  return types.find(out.type) != std::string_view::npos && ValidName(d.substr(0, nameLength));
}

bool ReadDBase2Header(ImportBytes& bytes, std::vector<SourceField>& fields) {
  std::string b;
  if (!bytes.Read(kDBase2Prefix, b) || b[0] != 2) return false;
  bool listed = true;
  // All descriptor slots are read even after the end mark, to keep the position right, but those
  // after it are not checked. 8 + 32 * 16 = 520 bytes, and the Skip(1) below reaches the first
  // record at 521.
  for (size_t i = 0; i < kDBase2Descriptors; ++i) {
    if (!bytes.Read(kDBase2Descriptor, b)) return false;
    if (b[0] == kDescriptorsEnd) listed = false;
    if (!listed) continue;
    SourceField f;
    if (!ReadDescriptor(b, 10, 12, "CLN", f)) return false;
    fields.push_back(f);
  }
  return bytes.Skip(1);
}

bool ReadDBase3Header(ImportBytes& bytes, std::vector<SourceField>& fields) {
  std::string b;
  if (!bytes.Read(kDBase3Prefix, b)) return false;
  const auto version = static_cast<unsigned char>(b[0]);
  if (version != 3 && version != 131 && version != 132) return false;
  // Low byte first: the bytes 44 and 1 give 44 + 256 = 300.
  const size_t headerLength = static_cast<unsigned char>(b[8]) |
                              static_cast<size_t>(static_cast<unsigned char>(b[9])) << 8;
  // Counts the bytes consumed. Two fields make 32 + 64 and 1 for the end mark, 97; a header length
  // of 98 then leaves one byte to skip.
  size_t read = kDBase3Prefix;
  while (fields.size() < kMaxDBaseFields) {
    // One byte is taken alone, as it may be the end mark instead of the start of a name; it is put
    // back in front of the rest for ReadDescriptor.
    const int first = bytes.Get();
    if (first < 0) return false;
    ++read;
    if (first == kDescriptorsEnd) break;
    std::string rest;
    if (!bytes.Read(kDBase3Descriptor - 1, rest)) return false;
    read += rest.size();
    SourceField f;
    if (!ReadDescriptor(static_cast<char>(first) + rest, 11, 16, "CDLMNR", f)) return false;
    fields.push_back(f);
  }
  // Whatever the header holds after the descriptors (the "0" this program writes, the
  // longer tails of later dBASE versions) lies before the first record.
  return read >= headerLength || bytes.Skip(headerLength - read);
}

class DBaseReader final : public ImportReader {
 public:
  DBaseReader(ImportBytes& bytes, size_t fieldLimit, std::vector<SourceField> fields)
      : bytes_(bytes), limit_(fieldLimit), fields_(std::move(fields)) {}

  // Loops until a live record is read. The byte 26 is passed over alone, with no record behind it,
  // and only running out of input ends the loop.
  bool Next(ImportRecord& record) override {
    for (;;) {
      const int mark = bytes_.Get();
      if (mark < 0) return false;
      if (mark == kFileEnd) continue;
      if (mark == kRecordMark) {
        if (!ReadRecord(record)) return false;
        return true;
      }
      if (!SkipRecord()) return false;
    }
  }

 private:
  bool ReadRecord(ImportRecord& record) {
    RecordCollector out(record, limit_);
    std::string value;
    for (const SourceField& f : fields_) {
      if (!bytes_.Read(f.length, value)) return false;
      // Tested after the read, so fields past the limit are still consumed and the next record
      // starts in the right place.
      if (!out.BeginField()) continue;
      if (f.type == 'D') value = DBaseDateText(value);
      // Taken after the date is rewritten, since assigning to `value` would leave an earlier view
      // dangling.
      std::string_view text = value;
      if (f.type == 'N') text = TrimLeadingBlanks(text);
      for (char c : text) out.Append(c);
      out.EndField();
    }
    return true;
  }
  bool SkipRecord() {
    for (const SourceField& f : fields_)
      if (!bytes_.Skip(f.length)) return false;
    return true;
  }

  ImportBytes& bytes_;
  size_t limit_;
  std::vector<SourceField> fields_;
};

}  // namespace

// "19991231" becomes "12/31/1999".
std::string DBaseDateText(std::string_view value) {
  if (!value.empty() && value[0] == ' ') return {};
  if (value.size() != 8) return std::string(value);
  std::string out;
  out.append(value.substr(4, 2)).append("/").append(value.substr(6, 2)).append("/");
  out.append(value.substr(0, 4));
  return out;
}

// Null when the header is refused; by then input has been consumed, so trying another format means
// starting again from its beginning.
std::unique_ptr<ImportReader> MakeDBase2Reader(ImportBytes& bytes, size_t fieldLimit) {
  std::vector<SourceField> fields;
  if (!ReadDBase2Header(bytes, fields)) return nullptr;
  return std::make_unique<DBaseReader>(bytes, fieldLimit, std::move(fields));
}

std::unique_ptr<ImportReader> MakeDBase3Reader(ImportBytes& bytes, size_t fieldLimit) {
  std::vector<SourceField> fields;
  if (!ReadDBase3Header(bytes, fields)) return nullptr;
  return std::make_unique<DBaseReader>(bytes, fieldLimit, std::move(fields));
}

}  // namespace cv
