/*
 * Loads, stores and converts the print options kept for one layout. Stored bytes are checked on
 * the way in, so a bad entry leaves the default in its field, and texts are cut to their limits on
 * the way out. The number texts stay texts in PrintSettings and become integers in OptionsOf, with
 * a fallback for each one that has no usable value.
 */
#include "output/print_settings.h"

#include <algorithm>

#include "database/record_index.h"
#include "output/export_settings.h"
#include "store/page_format.h"

namespace cv {

namespace {

// The digits' value; -1 when the text is empty or holds anything but digits.
int DigitsValue(std::string_view text) {
  // Nine digits at most keep the sum below inside a 32-bit int.
  if (text.empty() || text.size() > 9) return -1;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string ByteOf(uint8_t b) { return std::string(1, static_cast<char>(b)); }

}  // namespace

PrintSettings ReadPrintSettings(Store& store, int db, LayoutId layout) {
  PrintSettings out;
  const std::string path = OutputSettingsPath(layout);
  std::string v;
  auto get = [&](uint8_t key) { return store.StoreGet(db, path + KeyByte(key), v); };
  // The target changes only when the entry is there, is one byte long and is below the limit.
  auto byteBelow = [&](uint8_t key, int limit, int& out) {
    if (get(key) && v.size() == 1 && static_cast<uint8_t>(v[0]) < limit)
      out = static_cast<uint8_t>(v[0]);
  };
  auto text = [&](uint8_t key, size_t limit, std::string& out) {
    if (get(key) && v.size() <= limit) out = v;
  };
  text(printkey::Destination, kMaxPrintDestination, out.destination);
  // The integers start from the defaults, so a rejected byte casts back to the default value.
  int printer = out.printer, chars = static_cast<int>(out.charSpacing),
      lines = static_cast<int>(out.lineSpacing), pause = 0, divide = 0;
  byteBelow(printkey::Printer, 64, printer);
  byteBelow(printkey::CharSpacing, 4, chars);
  byteBelow(printkey::LineSpacing, 2, lines);
  byteBelow(printkey::Pause, 2, pause);
  byteBelow(printkey::DivideBody, 2, divide);
  out.printer = static_cast<uint8_t>(printer);
  out.charSpacing = static_cast<CharSpacing>(chars);
  out.lineSpacing = static_cast<LineSpacing>(lines);
  out.pause = pause == 1;
  out.divideBody = divide == 1;
  text(printkey::PaperLength, 3, out.paperLength);
  text(printkey::Labels, 1, out.labels);
  text(printkey::LabelWidth, 2, out.labelWidth);
  return out;
}

void WritePrintSettings(Store& store, int db, LayoutId layout, const PrintSettings& s) {
  const std::string path = OutputSettingsPath(layout);
  if (!StoreHasGroup(store, db, path)) store.StorePutEmpty(db, path + '\0');
  // Cuts by bytes and checks nothing else; ranges are tested when the settings are read back.
  auto put = [&](uint8_t key, std::string_view value, size_t limit) {
    store.StorePut(db, path + KeyByte(key), value.substr(0, limit));
  };
  put(printkey::Destination, s.destination, kMaxPrintDestination);
  put(printkey::Printer, ByteOf(s.printer), 1);
  put(printkey::PaperLength, s.paperLength, 3);
  put(printkey::CharSpacing, ByteOf(static_cast<uint8_t>(s.charSpacing)), 1);
  put(printkey::LineSpacing, ByteOf(static_cast<uint8_t>(s.lineSpacing)), 1);
  put(printkey::Pause, ByteOf(s.pause ? 1 : 0), 1);
  put(printkey::Labels, s.labels, 1);
  put(printkey::LabelWidth, s.labelWidth, 2);
  put(printkey::DivideBody, ByteOf(s.divideBody ? 1 : 0), 1);
}

// "200" becomes "127" with form 1 and "99" with form 2, but stays "200" with form 0. Leading zeros
// are lost: "066" gives "66".
std::string LimitPaperLength(std::string_view digits, uint8_t pageLengthForm) {
  int n = DigitsValue(digits);
  if (n <= 0) n = 66;
  if (pageLengthForm == 1) n = std::min(n, 127);
  if (pageLengthForm >= 2) n = std::min(n, 99);
  return std::to_string(n);
}

PrintOptions OptionsOf(const PrintSettings& s) {
  PrintOptions o;
  o.destination = s.destination;
  o.printer = s.printer;
  const int length = DigitsValue(s.paperLength);
  o.paperLength = length > 0 ? length : 66;
  o.charSpacing = s.charSpacing;
  o.lineSpacing = s.lineSpacing;
  o.pause = s.pause;
  const int labels = DigitsValue(s.labels);
  o.labelsAcross = labels >= 1 && labels <= 9 ? labels : 1;
  // An empty or non-numeric width comes back as -1, which is raised to 0 here.
  o.labelWidth = std::max(DigitsValue(s.labelWidth), 0);
  o.divideBody = s.divideBody;
  return o;
}

}  // namespace cv
