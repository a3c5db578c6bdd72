// Reading a lookup file named by a definition's [links]: its fields (name, key, type) and the
// values of its records, from the bytes of the file. Nothing is written; a file that is not a
// database is refused with a message.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "definition/definition.h"

namespace cv {

// Fills `link.fields` and `link.records`. False with a message when the bytes are not a
// readable database file.
bool ReadLookupFile(std::string_view bytes, LinkDecl& link, std::string& error);

// The field of `link`'s lookup file named `name` (letters A-Z compared without case);
// nullptr when there is none.
const LookupFieldDecl* FindLookupField(const LinkDecl& link, std::string_view name);

// The field of `link`'s lookup file with this key (a one-component key); nullptr when there
// is none.
const LookupFieldDecl* FindLookupFieldByKey(const LinkDecl& link, std::string_view key);
// The name LINK.FIELD of a field of `link`'s lookup file.
std::string LookupName(const LinkDecl& link, const LookupFieldDecl& field);

// A name LINK.FIELD ('Customer.Discount', 'Customer #2.Region'): the link (an index into
// `links`, its name compared in capitalised form), the field, and the link path to it.
struct LookupReference {
  size_t link = 0;
  const LookupFieldDecl* field = nullptr;
  std::string linkPath;
};
std::optional<LookupReference> ResolveLookupName(const std::vector<LinkDecl>& links,
                                                 std::string_view name);
// The other way: the field of key `key` and type `type` through the link whose path is
// `linkPath`, when its name LINK.FIELD resolves back to it; nullopt otherwise.
std::optional<LookupReference> LookupFieldOfPath(const std::vector<LinkDecl>& links,
                                                 std::string_view linkPath,
                                                 std::string_view key, FieldType type);

}  // namespace cv
