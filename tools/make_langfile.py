#!/usr/bin/env python3
"""Writes a language file: a compound file (structured storage) with one stream per section.

The source is UTF-8 text: "[Section]" lines open a section, "key=value" lines add an entry, lines
starting with ";" or "#" are comments. In a value, "\\n", "\\t" and "\\\\" stand for a line break, a
tab and a backslash; any other backslash sequence is refused so that a typing slip is loud.

Each section becomes a stream of that name directly under the root storage. A stream holds UTF-16LE
entries "key=value" each followed by one NUL, and one more NUL after the last entry. The program reads
at most the first 131072 bytes of a stream and XORs every 32-bit little-endian word i with the mask
whenever 4i + 4 is less than the number of bytes read, so the writer scrambles exactly those words.

This writer is independent of the program's own reader; the tests read what it writes through both
that reader and the system's structured storage.
"""
import argparse
import os
import struct
import sys

SCRAMBLE_MASK = 0x5D3A96C7  # shared with the program (kLangScrambleMask)
READ_LIMIT = 131072          # the program reads no more of a stream than this

_SIGNATURE = bytes.fromhex("D0CF11E0A1B11AE1")
_MAX_REG_SECT = 0xFFFFFFFA
_DIFSECT = 0xFFFFFFFC
_FATSECT = 0xFFFFFFFD
_ENDOFCHAIN = 0xFFFFFFFE
_FREESECT = 0xFFFFFFFF
_NOSTREAM = 0xFFFFFFFF
_MINI_SECTOR = 64
_MINI_CUTOFF = 4096
_DIR_ENTRY = 128
_HEADER_DIFAT = 109


class SourceError(Exception):
    pass


def scramble(data, limit=READ_LIMIT):
    """Scrambles the words the program unscrambles after reading min(len(data), limit) bytes."""
    out = bytearray(data)
    n = min(len(out), limit)
    i = 0
    while 4 * i + 4 < n:
        (word,) = struct.unpack_from("<I", out, 4 * i)
        struct.pack_into("<I", out, 4 * i, word ^ SCRAMBLE_MASK)
        i += 1
    return bytes(out)


def encode_entries(entries):
    """Plain stream text of (key, value) pairs or of raw entry texts, ending with an empty entry."""
    parts = []
    for entry in entries:
        text = entry if isinstance(entry, str) else entry[0] + "=" + entry[1]
        if "\0" in text:
            raise SourceError("an entry may not hold a NUL character: %r" % text[:40])
        parts.append(text + "\0")
    parts.append("\0")
    return "".join(parts).encode("utf-16-le")


def _unescape(value, where):
    out = []
    i = 0
    while i < len(value):
        c = value[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        nxt = value[i + 1] if i + 1 < len(value) else ""
        if nxt == "n":
            out.append("\n")
        elif nxt == "t":
            out.append("\t")
        elif nxt == "\\":
            out.append("\\")
        else:
            raise SourceError("%s: unknown escape \\%s" % (where, nxt))
        i += 2
    return "".join(out)


def parse_source(text, name="source"):
    """Sections of a language source, in order: [(section, [(key, value), ...]), ...]."""
    if text.startswith("\ufeff"):
        text = text[1:]
    sections = []
    current = None
    seen = {}
    for number, raw in enumerate(text.split("\n"), 1):
        line = raw.rstrip("\r")
        where = "%s:%d" % (name, number)
        stripped = line.strip()
        if not stripped or stripped[0] in ";#":
            continue
        if stripped.startswith("["):
            if not stripped.endswith("]") or len(stripped) < 3:
                raise SourceError("%s: bad section line" % where)
            section = stripped[1:-1]
            if section in seen:
                raise SourceError("%s: section [%s] given twice" % (where, section))
            if len(section) > 31:
                raise SourceError("%s: a section name has at most 31 characters" % where)
            current = []
            seen[section] = set()
            sections.append((section, current))
            continue
        if current is None:
            raise SourceError("%s: entry before the first section" % where)
        if "=" not in line:
            raise SourceError("%s: an entry needs key=value" % where)
        key, value = line.split("=", 1)
        if not key or key != key.strip() or any(c.isspace() for c in key):
            raise SourceError("%s: bad key %r" % (where, key))
        keys = seen[sections[-1][0]]
        if key in keys:
            raise SourceError("%s: key %s given twice in [%s]" % (where, key, sections[-1][0]))
        keys.add(key)
        current.append((key, _unescape(value, where)))
    return sections


def _sort_key(name):
    # The directory tree orders names by length first, then by their upper-case form.
    return (len(name.encode("utf-16-le")), name.upper())


def _build_tree(ids, depth, max_depth, left, right, color):
    """Balanced binary tree over ids (sorted); returns the root id. Nodes on the deepest level are red
    and all others black, which keeps every path's black count equal."""
    if not ids:
        return _NOSTREAM
    mid = len(ids) // 2
    node = ids[mid]
    color[node] = 0 if (depth == max_depth and depth > 0) else 1
    left[node] = _build_tree(ids[:mid], depth + 1, max_depth, left, right, color)
    right[node] = _build_tree(ids[mid + 1:], depth + 1, max_depth, left, right, color)
    return node


def _tree_depth(count):
    depth = -1
    while count > 0:
        count //= 2
        depth += 1
    return depth


def write_compound_file(streams, version=3):
    """Bytes of a compound file holding the streams [(name, bytes), ...] under the root storage."""
    if version not in (3, 4):
        raise ValueError("version 3 or 4")
    ss = 512 if version == 3 else 4096
    per_sector = ss // 4
    names = [name for name, _ in streams]
    if len(set(n.upper() for n in names)) != len(names):
        raise ValueError("stream names must differ regardless of case")
    for name in names:
        if not name or len(name.encode("utf-16-le")) > 62:
            raise ValueError("bad stream name %r" % name)

    # Mini streams first: each small stream takes whole 64-byte mini sectors of the mini stream.
    mini_data = bytearray()
    mini_fat = []
    start = {}
    for index, (name, data) in enumerate(streams):
        if 0 < len(data) < _MINI_CUTOFF:
            first = len(mini_fat)
            count = (len(data) + _MINI_SECTOR - 1) // _MINI_SECTOR
            for k in range(count):
                mini_fat.append(first + k + 1 if k + 1 < count else _ENDOFCHAIN)
            mini_data += data + bytes(count * _MINI_SECTOR - len(data))
            start[index] = first

    def sectors_for(n):
        return (n + ss - 1) // ss

    dir_sectors = sectors_for((len(streams) + 1) * _DIR_ENTRY)
    minifat_sectors = sectors_for(len(mini_fat) * 4)
    ministream_sectors = sectors_for(len(mini_data))
    data_sectors = sum(sectors_for(len(d)) for _, d in streams if len(d) >= _MINI_CUTOFF)
    others = dir_sectors + minifat_sectors + ministream_sectors + data_sectors

    fat_count, difat_count = 1, 0
    while True:
        difat_count = 0 if fat_count <= _HEADER_DIFAT else \
            (fat_count - _HEADER_DIFAT + per_sector - 2) // (per_sector - 1)
        if fat_count * per_sector >= others + fat_count + difat_count:
            break
        fat_count += 1
    total = others + fat_count + difat_count
    if total > _MAX_REG_SECT:
        raise ValueError("too large")

    fat = [_FREESECT] * (fat_count * per_sector)
    sectors = [bytes(ss)] * total
    next_free = 0

    def allocate(count, marker=None):
        nonlocal next_free
        first = next_free
        for k in range(count):
            if marker is not None:
                fat[first + k] = marker
            else:
                fat[first + k] = first + k + 1 if k + 1 < count else _ENDOFCHAIN
        next_free += count
        return first if count else _ENDOFCHAIN

    fat_first = allocate(fat_count, _FATSECT)
    difat_first = allocate(difat_count, _DIFSECT)
    dir_first = allocate(dir_sectors)
    minifat_first = allocate(minifat_sectors)
    ministream_first = allocate(ministream_sectors)

    def place(first, payload):
        for k in range(sectors_for(len(payload))):
            chunk = payload[k * ss:(k + 1) * ss]
            sectors[first + k] = bytes(chunk) + bytes(ss - len(chunk))

    for index, (name, data) in enumerate(streams):
        if len(data) >= _MINI_CUTOFF:
            first = allocate(sectors_for(len(data)))
            place(first, data)
            start[index] = first
    place(ministream_first, bytes(mini_data))
    mini_fat_bytes = struct.pack("<%dI" % len(mini_fat), *mini_fat) if mini_fat else b""
    mini_fat_bytes += struct.pack("<I", _FREESECT) * ((minifat_sectors * ss - len(mini_fat_bytes)) // 4)
    place(minifat_first, mini_fat_bytes)

    # Directory: the root, then the streams; the streams form one red-black tree under the root.
    count = len(streams)
    order = sorted(range(1, count + 1), key=lambda i: _sort_key(names[i - 1]))
    left = [_NOSTREAM] * (count + 1)
    right = [_NOSTREAM] * (count + 1)
    color = [1] * (count + 1)
    tree_root = _build_tree(order, 0, _tree_depth(count), left, right, color)

    def entry(name, kind, colour, lft, rgt, child, first, size):
        encoded = name.encode("utf-16-le") + b"\0\0" if name else b""
        record = bytearray(_DIR_ENTRY)
        record[0:len(encoded)] = encoded
        struct.pack_into("<HBB", record, 0x40, len(encoded), kind, colour)
        struct.pack_into("<III", record, 0x44, lft, rgt, child)
        struct.pack_into("<IQ", record, 0x74, first, size)
        return bytes(record)

    directory = bytearray()
    directory += entry("Root Entry", 5, 1, _NOSTREAM, _NOSTREAM, tree_root,
                       ministream_first if mini_data else _ENDOFCHAIN, len(mini_data))
    for index, (name, data) in enumerate(streams):
        directory += entry(name, 2, color[index + 1], left[index + 1], right[index + 1], _NOSTREAM,
                           start.get(index, _ENDOFCHAIN), len(data))
    while len(directory) < dir_sectors * ss:
        directory += entry("", 0, 0, _NOSTREAM, _NOSTREAM, _NOSTREAM, 0, 0)
    place(dir_first, bytes(directory))

    fat_sectors = list(range(fat_first, fat_first + fat_count))
    for k in range(fat_count):
        sectors[fat_first + k] = struct.pack("<%dI" % per_sector, *fat[k * per_sector:(k + 1) * per_sector])
    rest = fat_sectors[_HEADER_DIFAT:]
    for k in range(difat_count):
        chunk = rest[k * (per_sector - 1):(k + 1) * (per_sector - 1)]
        chunk += [_FREESECT] * (per_sector - 1 - len(chunk))
        chunk.append(difat_first + k + 1 if k + 1 < difat_count else _ENDOFCHAIN)
        sectors[difat_first + k] = struct.pack("<%dI" % per_sector, *chunk)

    header = bytearray(512)
    header[0:8] = _SIGNATURE
    struct.pack_into("<HHHHH", header, 0x18, 0x3E, version, 0xFFFE, 9 if version == 3 else 12, 6)
    struct.pack_into("<IIIIIIIII", header, 0x28, dir_sectors if version == 4 else 0, fat_count, dir_first, 0,
                     _MINI_CUTOFF, minifat_first if minifat_sectors else _ENDOFCHAIN, minifat_sectors,
                     difat_first if difat_count else _ENDOFCHAIN, difat_count)
    head = fat_sectors[:_HEADER_DIFAT] + [_FREESECT] * (_HEADER_DIFAT - min(fat_count, _HEADER_DIFAT))
    struct.pack_into("<%dI" % _HEADER_DIFAT, header, 0x4C, *head)
    return bytes(header) + bytes(ss - 512) + b"".join(sectors)


def join_sources(sources):
    """One source's sections from several fragments [(name, text), ...], each parsed on its own: a
    section given in several fragments holds their entries in fragment order, and a key given in two
    fragments is refused, naming both."""
    sections = []
    by_name = {}
    owner = {}
    for name, text in sources:
        for section, entries in parse_source(text, name):
            if section not in by_name:
                by_name[section] = []
                sections.append((section, by_name[section]))
            for key, value in entries:
                if (section, key) in owner:
                    raise SourceError("%s: key %s of [%s] is given in %s too" % (name, key, section, owner[(section, key)]))
                owner[(section, key)] = name
                by_name[section].append((key, value))
    return sections


def read_sources(path):
    """The fragments of a source: the file itself, or every .txt file of a folder in name order."""
    if os.path.isdir(path):
        names = sorted(n for n in os.listdir(path) if n.endswith(".txt"))
        files = [os.path.join(path, n) for n in names]
    else:
        files = [path]
    sources = []
    for file in files:
        with open(file, encoding="utf-8") as f:
            sources.append((file, f.read()))
    return sources


def build_language_file(source_text, name="source", version=3):
    """Bytes of the language file for a source text, or for a list of fragments [(name, text), ...]."""
    if isinstance(source_text, str):
        sections = parse_source(source_text, name)
    else:
        sections = join_sources(source_text)
    return write_compound_file([(s, scramble(encode_entries(e))) for s, e in sections], version)


def write_atomically(path, data):
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    temp = path + ".tmp"
    with open(temp, "wb") as f:
        f.write(data)
    os.replace(temp, path)


def main(argv):
    parser = argparse.ArgumentParser(description="Writes a language file from its UTF-8 source.")
    parser.add_argument("source", help="a source file, or a folder of fragments joined in name order")
    parser.add_argument("output")
    parser.add_argument("--version", type=int, choices=(3, 4), default=3)
    args = parser.parse_args(argv)
    try:
        data = build_language_file(read_sources(args.source), args.source, args.version)
    except SourceError as e:
        print("make_langfile: %s" % e, file=sys.stderr)
        return 1
    write_atomically(args.output, data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
