// Decodes the bytes a terminal sends for keystrokes into PC key codes (keycode.h).
// A pure function: the result depends only on the bytes and the options; nothing is
// remembered between calls. Every call either yields a key, skips bytes that mean no key
// (unknown or malformed sequences, characters code page 437 lacks), or asks for more bytes
// when the buffer ends inside a sequence. With `atEnd` set (no more bytes came within the
// escape timeout) it never asks for more: a lone ESC is then the Esc key.
// Progress is guaranteed: every Key or Skip result consumes at least one byte.
// docs/terminal.md lists the sequences understood.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/keycode.h"

namespace cv {

struct KeyDecoderOptions {
  // True when the terminal's Backspace key sends DEL (0x7F), as most do: 0x08 then comes
  // from Ctrl-Backspace or Ctrl-H and gives Ctrl-BkSpc 0x0208. False: 0x08 is BkSpc.
  bool eraseIsDel = false;
};

struct DecodedKey {
  enum class Kind : uint8_t {
    Key,       // `key` holds the key; `used` bytes make it
    Skip,      // `used` bytes mean no key: drop them
    NeedMore,  // the bytes end inside a sequence; `used` is 0
  };
  Kind kind = Kind::NeedMore;
  KeyCode key = 0;
  size_t used = 0;
};

// Decodes the first key of `bytes`. An empty buffer needs more.
DecodedKey DecodeKey(std::string_view bytes, bool atEnd, const KeyDecoderOptions& options = {});

}  // namespace cv
