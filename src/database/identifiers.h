// Identifiers of records, fields, layouts, find requests, links and macros: one key
// component of 1 to 8 bytes whose byte order is the order of creation, handed out by the
// counter (0) of the group it numbers. The sequence: (1) .. (7F), (80 80) .. (BF FF),
// (C0 40 00) .. and so on, each length starting where the shorter one stopped.
// Identifiers here are one-component StoreKeys (the length byte, then the bytes), and the
// counter (0) holds the last identifier handed out in that same form.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace cv {

class Store;

// The identifier after `id`; an empty string gives (1). An identifier of 8 bytes whose
// bytes are all FF stays as it is.
void IncrementId(std::string& id);
// The identifier at a place of the sequence (1 gives (1), 128 gives (80 80)), as component
// bytes, computed (not walked to); empty for 0 and for places past the last identifier.
std::string IdentifierOfOrdinal(uint64_t ordinal);
// The place of an identifier (component bytes) in the sequence; 0 when the bytes are no
// identifier of it.
uint64_t OrdinalOfIdentifier(std::string_view component);
// Reads the counter (0) of the slot's group, stores the next identifier there and returns it.
std::string NextId(Store& store, int slot);
// Makes the identifier counter (0) of the slot's group hold `id`, unless it holds a later
// identifier already; for builders that give identifiers themselves. `id` is a
// one-component StoreKey.
void RaiseIdCounter(Store& store, int slot, std::string_view id);

// Prefixes the string with its own length: text becomes a one-component key.
// REQUIRES: 1 <= s.size() <= 63.
void MakeComponent(std::string& s);

}  // namespace cv
