#!/usr/bin/env python3
"""Writes the seed scan-result files of fuzz_srf_reader into a folder: one per mode, naming the sources
the fuzz target maps, with records stored as literals and the key of a folder whose low byte is 0.

    python3 tests/fuzz/make_srf_corpus.py tests/fuzz/corpus/fuzz_srf_reader
"""
import os
import struct
import sys


def literals(data):
    out = bytearray()
    for i in range(0, len(data), 8):
        part = data[i:i + 8]
        out.append((1 << len(part)) - 1)
        out += part
    return bytes(out)


def block(record):
    stored = literals(record)
    return struct.pack("<I", len(stored)) + stored


def text(s, units=260):
    raw = s.encode("utf-16-le")
    return raw + bytes(units * 2 - len(raw))


def item(name):
    return text(name) + text("E:\\Docs\\") + text("2014-05-06  07:08") + struct.pack("<QQIIi", 100, 5, 7, 1, 50)


def hit(base, size):
    name = b"File0000001.jpg"
    return (struct.pack("<iqqq", 0, base, 512, size) + name + bytes(260 - len(name)) + struct.pack("<ii", 1, 0) +
            b"jpg" + bytes(18))


def partition(disk):
    return struct.pack("<iIiiiQQQ", disk, 512, 0, 4, 1, 63, 100, 63) + text("") + text("")


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    volume = "\\\\.\\E:\0".encode("utf-16-le") + struct.pack("<Q", 65536)
    items = struct.pack("<I", 2) + block(item("a.txt")) + block(item("b.jpg"))
    seeds = {
        "mode1": b"yoq000001" + volume + items,
        "mode4": b"yoq000004" + volume + items,
        "mode5": b"yoq000005" + "\\\\.\\PhysicalDrive1".encode("utf-16-le") + struct.pack("<Q", 131072) +
                 block(partition(1)) + items,
        "mode6-volume": b"yoq000006" + struct.pack("<I", 1) + volume + struct.pack("<I", 1) + block(hit(0, 4096)),
        "mode6-drive12": b"yoq000006" + struct.pack("<I", 2) + "\\\\.\\PhysicalDrive12\0".encode("utf-16-le") +
                         struct.pack("<QI", 131072, 2) + block(hit(4096, 512)) + block(hit(0, 1)),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name + ".srf"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
