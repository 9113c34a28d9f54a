"""Reads a cifsum record output back with Python's own readers and prints
it in a form the C++ test compares with the records it wrote:

    columns NAME,NAME,...        the columns as the reader found them
    row VALUE<TAB>VALUE...       one per record, in order
    files N / messages N         (sqlite) the rows of those tables
    pandas N                     the rows pandas reads, when it is installed

A value is "~" when missing (an empty CSV field too), a float as the hex of
its four little-endian bytes (the float32 the text reads back as), a text
as the hex of its UTF-8 bytes, a boolean 0 or 1, an integer in decimal.

Usage: read_back.py csv|jsonl|sqlite FILE TYPES, TYPES one letter per
column: P path, T text, R real, I integer, B boolean.
"""
import csv
import json
import struct
import sys


def canonical(value, kind, fmt):
    if value is None or (fmt == "csv" and value == ""):
        return "~"
    if kind in "PT":
        if value == "":
            return "~"
        return value.encode("utf-8").hex()
    if kind == "R":
        return struct.pack("<f", float(value)).hex()
    if kind == "I":
        return str(int(value))
    if kind == "B":
        if fmt == "csv":
            return {"true": "1", "false": "0"}[value]
        return "1" if value else "0"
    raise ValueError(kind)


def rows(fmt, path):
    """The column names and the rows, each a list in column order."""
    if fmt == "csv":
        with open(path, encoding="utf-8", newline="") as f:
            reader = csv.reader(f)
            names = next(reader)
            return names, list(reader)
    if fmt == "jsonl":
        names, found = None, []
        with open(path, encoding="utf-8") as f:
            for line in f:
                record = json.loads(line)
                if names is None:
                    names = list(record)
                elif list(record) != names:
                    raise SystemExit("keys differ: %s" % list(record))
                found.append([record[n] for n in names])
        return names or [], found
    import sqlite3
    with sqlite3.connect(path) as db:
        cursor = db.execute("SELECT * FROM records ORDER BY rowid")
        names = [d[0] for d in cursor.description]
        return names, [list(r) for r in cursor]


def main():
    fmt, path, types = sys.argv[1:4]
    names, found = rows(fmt, path)
    print("columns " + ",".join(names))
    for row in found:
        if len(row) != len(types):
            raise SystemExit("row of %d values" % len(row))
        print("row " + "\t".join(canonical(v, k, fmt) for v, k in zip(row, types)))
    if fmt == "sqlite":
        import sqlite3
        with sqlite3.connect(path) as db:
            for table in ("files", "messages"):
                print("%s %d" % (table, db.execute("SELECT count(*) FROM " + table).fetchone()[0]))
    try:
        import pandas
    except ImportError:
        return
    if fmt == "csv":
        print("pandas %d" % len(pandas.read_csv(path, keep_default_na=False)))
    elif fmt == "jsonl":
        print("pandas %d" % len(pandas.read_json(path, lines=True)))


main()
