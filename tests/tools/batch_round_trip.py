#!/usr/bin/env python3
"""The batch tools' round trip over a whole file, as its users would run it.

usage: batch_round_trip.py BUILD_DIR SOURCE_DIR demo
       batch_round_trip.py BUILD_DIR SOURCE_DIR generated N

demo: the demo application (examples/customers.def); generated: gen.py's N records (gen.py
from CORVANTA_GEN, else shared/bench/gen.py beside the checkout, as the benches find it).

corvanta-export writes the file as csv, jsonl and sqlite (values as stored: --raw). The csv
and the jsonl, each read by corvanta-import into an empty copy of the file (the definition
it was made from, without its records), give the same key tree (corvanta-dump); the sqlite3 program reads
the sqlite export and gives the same record count, the same sum of the number field as the
records' values, and for three words of the text field the same records as Corvanta's
Find. Exits 1 with what differs; prints one line a step otherwise.
"""
import concurrent.futures
import csv
import decimal
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77  # the status ctest counts as a skipped test


class Failed(Exception):
    pass


def run(args, cwd, stdin=None):
    r = subprocess.run(args, cwd=cwd, stdin=stdin, capture_output=True)
    if r.returncode != 0:
        raise Failed("%s: status %d: %s" % (" ".join(args), r.returncode,
                                             r.stderr.decode("utf-8", "replace").strip()))
    return r.stdout.decode("utf-8")


def normalised_dump(text):
    """The dump with every parts group (field)() written as one entry of its joined parts:
    corvanta-make stores a long text as one value, an import as one part a paragraph, and
    both are the same value (read by joining the parts in key order)."""
    opening = re.compile(r"^(\(5\)\([^)]*\)\([^)]*\))\(\)$")
    part = re.compile(r'^(\(5\)\([^)]*\)\([^)]*\))\([0-9a-f ]*\) = "(.*)"$')
    out, group, parts = [], None, []
    for line in text.splitlines():
        opened, m = opening.match(line), part.match(line)
        if m and m.group(1) == group:
            parts.append(m.group(2))
            continue
        if group is not None:
            out.append('%s = "%s"' % (group, "".join(parts)))
            group, parts = None, []
        if opened:
            group = opened.group(1)
        else:
            out.append(line)
    if group is not None:
        out.append('%s = "%s"' % (group, "".join(parts)))
    return out


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return "line %d: %r against %r" % (i + 1, x, y)
    return "%d lines against %d" % (len(a), len(b))


class RoundTrip:
    def __init__(self, build, work, name, layout, number, text):
        self.build, self.work = build, work
        self.name, self.layout, self.number, self.text = name, layout, number, text
        self.db = name + ".db"

    def tool(self, program, *args):
        return run([os.path.join(self.build, program)] + list(args), self.work)

    def export(self, fmt, out, *extra):
        self.tool("corvanta-export", self.db, "--format", fmt, "--raw", "--layout",
                  str(self.layout), "-o", out, *extra)

    def rows(self, path):
        with open(os.path.join(self.work, path), newline="", encoding="utf-8") as f:
            return list(csv.DictReader(f))

    def check(self):
        for fmt in ("csv", "jsonl", "sqlite"):
            self.export(fmt, "out." + fmt)
        self.check_import()
        self.check_sqlite()

    def check_import(self):
        # The empty copy: the definition the file was made from, without its records.
        with open(os.path.join(self.work, self.name + ".def"), encoding="utf-8") as f:
            definition = f.read()
        with open(os.path.join(self.work, "empty.def"), "w", encoding="utf-8") as f:
            f.write(definition[:definition.index("\n[records")] + "\n")
        original = normalised_dump(self.tool("corvanta-dump", self.db))
        # The two imports are independent: they run at once.
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            for fmt, said, tree in pool.map(self.import_copy, ("csv", "jsonl")):
                if tree != original:
                    raise Failed("%s: the key tree differs: %s" %
                                 (fmt, first_difference(original, tree)))
                print("import of the %s export into an empty copy: the same key tree (%s)" %
                      (fmt, said.strip()))

    def import_copy(self, fmt):
        """The export in `fmt` imported into a new empty copy, which passes the check: what
        the import said and the copy's key tree."""
        copy = "copy-%s.db" % fmt
        self.tool("corvanta-make", "empty.def", copy)
        said = self.tool("corvanta-import", copy, "--format", fmt, "--layout",
                         str(self.layout), "out." + fmt)
        self.tool("corvanta-dump", "--check", copy)
        return fmt, said, normalised_dump(self.tool("corvanta-dump", copy))

    def sql(self, query):
        return run(["sqlite3", "-csv", "-header", "out.sqlite", query], self.work)

    def check_sqlite(self):
        records = self.rows("out.csv")
        table = self.name
        got = list(csv.DictReader(self.sql(
            "SELECT count(*) AS n, SUM(%s) AS total FROM %s" % (self.number, table)).splitlines()))[0]
        if int(got["n"]) != len(records):
            raise Failed("sqlite count(*) %s, Corvanta %d records" % (got["n"], len(records)))
        # The values as Corvanta stores them, summed exactly; SQLite sums them as doubles.
        total = sum(decimal.Decimal(r[self.number]) for r in records if r[self.number])
        if decimal.Decimal(got["total"]).quantize(total) != total:
            raise Failed("sqlite SUM(%s) %s, Corvanta's values %s" % (self.number, got["total"], total))
        print("sqlite3: %d records, SUM(%s) %s" % (len(records), self.number, total))
        for word in self.words(records):
            self.check_word(table, word)

    def words(self, records):
        """Three words of the text field: the first of at least four letters in the first,
        the middle and the last record that has one."""
        found = []
        for start in (0, len(records) // 2, len(records) - 1):
            for r in records[start:] + records[:start]:
                w = [x for x in re.findall(r"[A-Za-z]+", r[self.text]) if len(x) >= 4]
                if w and w[0].lower() not in found:
                    found.append(w[0].lower())
                    break
        if len(found) != 3:
            raise Failed("no three words in %s" % self.text)
        return found

    def check_word(self, table, word):
        self.export("csv", "found.csv", "--find", "%s=%s" % (self.text, word))
        found = self.rows("found.csv")
        matched = list(csv.DictReader(self.sql(
            "SELECT * FROM %s WHERE rowid IN (SELECT rowid FROM %s_fts WHERE %s_fts MATCH "
            "'%s: %s*') ORDER BY rowid" % (table, table, table, self.text, word)).splitlines()))
        if not found or [same(r) for r in found] != [same(r) for r in matched]:
            raise Failed("%s=%s: Find gives %d records, FTS5 MATCH %d (or others)" %
                         (self.text, word, len(found), len(matched)))
        print("%s=%s: Find and FTS5 MATCH '%s: %s*' give the same %d records" %
              (self.text, word, self.text, word, len(found)))


def same(row):
    """A row in a form both sides give alike: numbers (SQLite's NUMERIC columns print 12.5
    for 12.50) as decimals."""
    out = []
    for k in sorted(row):
        v = row[k]
        try:
            out.append((k, decimal.Decimal(v).normalize()))
        except decimal.InvalidOperation:
            out.append((k, v))
    return out


def one_line_layout(fields):
    """Layout 1 of a definition: a field item for each field of a [fields] section."""
    names = [line.split()[0] for line in fields.split("\n[fields]\n", 1)[1].splitlines()
             if line.strip() and not line.startswith("#")]
    return "\n[layout 1]\n" + "".join("field %d,1 %s width=20\n" % (row + 1, name)
                                      for row, name in enumerate(names))


def find_gen(source):
    """gen.py: CORVANTA_GEN, else shared/bench/gen.py beside the checkout (or beside the
    folder of worktrees it is in). Ends the test as skipped when there is none."""
    for gen in (os.environ.get("CORVANTA_GEN"),
                os.path.join(source, "..", "shared", "bench", "gen.py"),
                os.path.join(source, "..", "..", "shared", "bench", "gen.py")):
        if gen and os.path.isfile(gen):
            return gen
    print("batch_round_trip: gen.py not found (set CORVANTA_GEN): skipped")
    sys.exit(SKIPPED)


def main():
    if len(sys.argv) < 4 or sys.argv[3] not in ("demo", "generated"):
        sys.exit(__doc__)
    build, source, case = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    if shutil.which("sqlite3") is None:
        print("batch_round_trip: needs the sqlite3 program: skipped")
        sys.exit(SKIPPED)
    work = tempfile.mkdtemp(prefix="corvanta-round-trip-")
    try:
        if case == "demo":
            for f in ("customers.def", "customers.csv"):
                shutil.copy(os.path.join(source, "examples", f), work)
            run([os.path.join(build, "corvanta-make"), "customers.def", "customers.db"], work)
            trip = RoundTrip(build, work, "customers", 1, "Balance", "Notes")
        else:
            gen = find_gen(source)
            n = sys.argv[4] if len(sys.argv) > 4 else "100000"
            with open(os.path.join(work, "records.csv"), "wb") as f:
                subprocess.run([sys.executable, gen, "-n", n, "--format", "csv"], stdout=f,
                               check=True)
            with open(os.path.join(source, "bench", "gen_fields.def")) as f:
                fields = f.read()
            with open(os.path.join(work, "records.def"), "w") as f:
                f.write(fields + one_line_layout(fields) + '\n[records file="records.csv"]\n')
            run([os.path.join(build, "corvanta-make"), "records.def", "records.db"], work)
            trip = RoundTrip(build, work, "records", 1, "amount", "note")
        trip.check()
    except Failed as e:
        print("batch_round_trip: %s (files kept in %s)" % (e, work), file=sys.stderr)
        sys.exit(1)
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
