// Links to lookup files as they are stored in the base file, their names, link paths, and the
// writing side a definition builder needs.
//
//   (10)(0)                   the LinkKey counter (identifiers as for records)
//   (10)(5)(link)             the LinkRecord (below)
//   (10)(3)(name)(link)       empty entry: finds links by their capitalised name
//   (10)(1)(field)(link)      empty entry: the field is a trigger field of the link
//   (10)(11)(level)           a browse context saved by Zoom (database/browse_contexts.h)
//   (10)(12)                  the lookup registry (database/lookup_files.h)
//
// A stored LinkRecord (the store's length byte not counted):
//   0-20     the link name: a length byte and up to 20 characters, zero-filled
//   21       the number of field pairs, 1..12
//   22+14(i-1)  pair i: a 0 byte; 6 bytes, the trigger field's key (a length byte and the
//            field's one-component key of up to 5 bytes, zero-filled); 7 bytes, the match
//            field's key in the lookup file (the same form, up to 6 bytes)
// so a record with p pairs is 22 + 14p bytes long.
//
// The lookup file of a link is named by the link: the name without a " #N" suffix and with
// ".db" appended ('Customer #2' -> customer.db). A name is the file name without extension,
// its first letter upper case and the others lower case; a second link to a file of the same
// name is 'Customer #2', a third 'Customer #3'.
//
// A LinkPath is the chain of links from a file to a lookup file: the one-component LinkKeys
// one after the other, each found in the file the previous one reached.
//
// Readers take any bytes: a record that does not decode reads as no link.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/field_definitions.h"
#include "database/links.h"
#include "store/store.h"

namespace cv {

using LinkKey = std::string;  // a one-component StoreKey

constexpr size_t kMaxLinkName = 20;
constexpr size_t kMaxLinkPairs = 12;
constexpr size_t kMaxTriggerKey = 5;
constexpr size_t kMaxMatchKey = 6;

// Keys under (10).
namespace linkcat {
constexpr uint8_t Counter = 0;
constexpr uint8_t Triggers = 1;
constexpr uint8_t Names = 3;
constexpr uint8_t Records = 5;
constexpr uint8_t Contexts = 11;
constexpr uint8_t Registry = 12;
}  // namespace linkcat

struct FieldPair {
  FieldKey trigger;  // a field of the file the link starts from
  FieldKey match;    // a field of the lookup file
  bool operator==(const FieldPair&) const = default;
};

struct LinkRecord {
  std::string name;
  std::vector<FieldPair> pairs;
  bool operator==(const LinkRecord&) const = default;
};

// REQUIRES: a name of at most 20 characters, 1..12 pairs whose keys fit.
std::string EncodeLinkRecord(const LinkRecord& link);
bool DecodeLinkRecord(std::string_view bytes, LinkRecord& out);

// The capitalised form names are compared in ('cUSTOMER' -> 'Customer').
std::string CapitalisedName(std::string_view name);
// The link name of a lookup file ('orders/CUSTOMER.DB' -> 'Customer'), cut to 20 characters.
std::string LinkNameOfFile(std::string_view fileName);
// The file a link name leads to: 'Customer #2' -> 'customer.db'.
std::string LookupFileOfLink(std::string_view linkName);

// The elements of a link path; false when the bytes are not a chain of components.
bool SplitLinkPath(std::string_view path, std::vector<LinkKey>& out);

// The link `link` of the file open in `db`; false when there is none or it does not decode.
bool ReadLinkRecord(Store& store, int db, std::string_view link, LinkRecord& out);
// Every link of the file in key order (the order they were made in).
std::vector<LinkKey> ListLinks(Store& store, int db);
// The links whose capitalised name is `name`, in key order.
std::vector<LinkKey> LinksNamed(Store& store, int db, std::string_view name);

// What a shown path holds in place of a link whose record is missing, or of a field in a file
// the path cannot reach; and in place of a field the lookup file it reaches no longer has.
inline constexpr std::string_view kUnknownPathElement = "???";
inline constexpr std::string_view kMissingPathField = "<a missing field>";

// A field of a linked file as the user sees it: the link names of the path joined by "»" and
// then the field's name ('Customer»Region'); a link whose record is missing shows "???", as
// does the field when its file cannot be reached; a field that file does not have shows
// "<a missing field>". `links` finds the files the path passes through.
std::string LinkedFieldName(Store& store, Links& links, int db, std::string_view linkPath,
                            std::string_view field);

// ---- writing (definition builders) ----

// The name a new link to `fileName` gets: its link name, with " #2", " #3" ... when links of
// that name exist already.
std::string NewLinkName(Store& store, int db, std::string_view fileName);
// Stores a new link under the next LinkKey with its name and trigger entries. Returns its key.
// REQUIRES: as EncodeLinkRecord.
LinkKey AddLink(Store& store, int db, const LinkRecord& link);

}  // namespace cv
