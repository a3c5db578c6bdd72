// Link records, link paths, value forms and lookup files of any bytes:
//   - a link record that decodes encodes back to bytes that decode to the same link;
//   - a link path splits into components that join back to the path;
//   - a saved browse context that decodes encodes back to one that decodes the same;
//   - the form of a value is one key component (at most 63 bytes) for every field type;
//   - a lookup file read for a definition's [links] never crashes, and the fields it gives
//     have one-component keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "database/browse_contexts.h"
#include "database/link_definitions.h"
#include "database/value_form.h"
#include "definition/lookup_file_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  cv::LinkRecord link;
  if (cv::DecodeLinkRecord(bytes, link)) {
    cv::LinkRecord again;
    if (!cv::DecodeLinkRecord(cv::EncodeLinkRecord(link), again) || !(again == link))
      std::abort();
  }
  cv::BrowseContext context;
  if (cv::DecodeBrowseContext(bytes, context)) {
    cv::BrowseContext again;
    if (!cv::DecodeBrowseContext(cv::EncodeBrowseContext(context), again) ||
        !(again == context))
      std::abort();
  }
  std::vector<cv::LinkKey> path;
  if (cv::SplitLinkPath(bytes, path)) {
    std::string joined;
    for (const cv::LinkKey& key : path) joined += key;
    if (joined != bytes) std::abort();
  }
  for (const cv::FieldType type :
       {cv::FieldType::Text, cv::FieldType::Number, cv::FieldType::Date, cv::FieldType::Time})
    if (!cv::IsBlankValue(bytes) && cv::ValueForm(type, bytes).size() > cv::kMaxValueForm)
      std::abort();
  cv::LinkDecl decl;
  std::string error;
  if (cv::ReadLookupFile(bytes, decl, error))
    for (const cv::LookupFieldDecl& f : decl.fields)
      if (f.key.empty() || static_cast<uint8_t>(f.key[0]) + 1u != f.key.size()) std::abort();
  return 0;
}
