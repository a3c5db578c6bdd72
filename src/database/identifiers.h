// Identifiers of records, fields, layouts, find requests, links and macros: one key
// component of 1 to 8 bytes whose byte order is the order of creation, handed out by the
// counter (0) of the group it numbers. The sequence: (1) .. (7F), (80 80) .. (BF FF),
// (C0 40 00) .. and so on, each length starting where the shorter one stopped.
// Identifiers here are one-component StoreKeys (the length byte, then the bytes), and the
// counter (0) holds the last identifier handed out in that same form.
#pragma once
#include <string>

namespace cv {

class Store;

// The identifier after `id`; an empty string gives (1). An identifier of 8 bytes whose
// bytes are all FF stays as it is.
void IncrementId(std::string& id);
// Reads the counter (0) of the slot's group, stores the next identifier there and returns it.
std::string NextId(Store& store, int slot);
// Prefixes the string with its own length: text becomes a one-component key.
// REQUIRES: 1 <= s.size() <= 63.
void MakeComponent(std::string& s);

}  // namespace cv
