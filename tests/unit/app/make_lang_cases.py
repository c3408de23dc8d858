#!/usr/bin/env python3
"""Writes the language files that the language-file tests read, each made by the language-file tool's
writer (never by the program's own reader), into the folder given on the command line."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
import make_langfile as tool  # noqa: E402


def utf16(text):
    return text.encode("utf-16-le")


def edge_case():
    # The lookup rules: first equals sign, case, an entry without one, duplicates, the end of the run.
    long_value = "".join(chr(ord("A") + k % 26) for k in range(300))
    ui = tool.encode_entries(["Pair=left=right", "Title=Upper", "NoEquals", "Long=" + long_value, "Dup=first",
                              "Dup=second", "Empty=", "中文=值"]) + utf16("AfterEnd=hidden\0")
    message = tool.encode_entries([("Title", "Caption"), ("Ask", "Remove %s?"), ("Count", "%d files")])
    return tool.write_compound_file([("UI", tool.scramble(ui)), ("Message", tool.scramble(message))], 3)


def limit_case():
    # A version 4 file whose "UI" stream runs past the 131072 bytes the program reads: the entry "Q"
    # fills the last four bytes read, "Far" starts after them.
    head = utf16("First=one\0")
    fill = utf16("Fill=" + "x" * (65534 - 10 - 6) + "\0")
    ui = head + fill + utf16("Q=") + utf16("\0Far=found\0\0")
    assert len(head + fill) == 131068
    message = tool.encode_entries([("Title", "Big")])
    return tool.write_compound_file([("UI", tool.scramble(ui)), ("Message", tool.scramble(message))], 4)


def short_case():
    # Streams of 10 and 12 bytes: only the words that end before the last byte are scrambled.
    ui = utf16("A=bc\0")
    message = utf16("T=xyz\0")
    assert len(ui) == 10 and len(message) == 12
    return tool.write_compound_file([("UI", tool.scramble(ui)), ("Message", tool.scramble(message))], 3)


def big_pattern(size):
    return bytes(((k * 7) + (k >> 11)) & 0xFF for k in range(size))


def indirect_case():
    # More than 109 FAT sectors, so the allocation table needs the indirect (DIFAT) chain; no
    # "Message" stream.
    ui = tool.encode_entries([("Only", "ui")])
    return tool.write_compound_file([("Big", big_pattern(8 << 20)), ("UI", tool.scramble(ui))], 3)


CASES = {
    "edge.dat": edge_case,
    "limit.dat": limit_case,
    "short.dat": short_case,
    "indirect.dat": indirect_case,
}


def main(argv):
    folder = argv[0]
    for name, make in CASES.items():
        tool.write_atomically(os.path.join(folder, name), make())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
