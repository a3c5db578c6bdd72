#!/usr/bin/env python3
"""Turns gen.py --format kv (db_load -T text: "RRRRRRRR/FF" key line, value line) into a
corvanta dump of the record shape (5)(record)(field) = value.

Record numbers become record identifiers in the order the program hands them out (1, 2,
... 7F, 80 80, ..., BF FF, C0 40 00, ...), fields the one-byte components 1..10, so the
dump is in key order like the kv input.
"""
import sys

LIMIT = {1: 0x80, 2: 0xC0, 3: 0xE0, 4: 0xF0, 5: 0xF8, 6: 0xFC, 7: 0xFE}
LOWER = {1: 0x00, 2: 0x80, 3: 0xC0, 4: 0xE0, 5: 0xF0, 6: 0xF8, 7: 0xFC}


def next_id(ident):
    if not ident:
        return [1]
    n = len(ident)
    b = list((int.from_bytes(bytes(ident), "big") + 1).to_bytes(n, "big"))
    if n in LIMIT and b[0] >= LIMIT[n]:
        b.insert(1, b[0] - LOWER[n])
    return b


def component(ident):
    if len(ident) == 1:
        return "(%d)" % ident[0]
    return "(" + " ".join("%02X" % x for x in ident) + ")"


def quoted(text):
    out = []
    for ch in text.encode("cp437", "replace"):
        if ch in (0x22, 0x5C):
            out.append("\\" + chr(ch))
        elif 0x20 <= ch <= 0x7E:
            out.append(chr(ch))
        else:
            out.append("\\x%02X" % ch)
    return '"' + "".join(out) + '"'


def main():
    lines = sys.stdin.read().split("\n")
    out = sys.stdout
    out.write('() = "HBAM1205DEC84"\n(5)()\n')
    ident, last_rec, rec_comp = [], None, ""
    for i in range(0, len(lines) - 1, 2):
        rec, field = lines[i].split("/")
        value = lines[i + 1].replace("\\\\", "\\")
        if rec != last_rec:
            ident = next_id(ident)
            rec_comp = "(5)" + component(ident)
            out.write(rec_comp + "()\n")
            last_rec = rec
        out.write("%s(%d) = %s\n" % (rec_comp, int(field) + 1, quoted(value)))


if __name__ == "__main__":
    main()
