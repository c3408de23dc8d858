#!/usr/bin/env python3
"""Checks the golden scan-result file of SrfRoundTripTest.cpp with a reading of its own.

The file's layout, the key and both directions of the LZSS coder are written out here again from
their definitions, apart from the C++ code: the script decodes every block and compares the records
with the results the test saves, and encodes those records again to compare the stored bytes.

    python3 tests/unit/engine/srf_golden_check.py tests/unit/engine/SrfRoundTripTest.cpp
"""
import re
import struct
import sys

N, F, THRESHOLD = 4096, 18, 2
NIL = N


def lzss_decode(data):
    ring = bytearray(b" " * (N - F) + bytes(F + F - 1))
    r, flags, pos, out = N - F, 0, 0, bytearray()
    while True:
        flags >>= 1
        if not flags & 0x100:
            if pos >= len(data):
                break
            flags = data[pos] | 0xFF00
            pos += 1
        if flags & 1:
            if pos >= len(data):
                break
            c = data[pos]
            pos += 1
            out.append(c)
            ring[r] = c
            r = (r + 1) % N
        else:
            if pos + 1 >= len(data):
                break
            b0, b1 = data[pos], data[pos + 1]
            pos += 2
            where = b0 | ((b1 & 0xF0) << 4)
            for k in range((b1 & 0x0F) + THRESHOLD + 1):
                c = ring[(where + k) % N]
                out.append(c)
                ring[r] = c
                r = (r + 1) % N
    return bytes(out)


class Encoder:
    def __init__(self):
        self.ring = bytearray(b" " * (N - F) + bytes(F + F - 1))
        self.lson = [NIL] * (N + 1)
        self.rson = [NIL] * (N + 257)
        self.dad = [NIL] * (N + 1)
        self.match_pos = 0
        self.match_len = 0

    def insert(self, r):
        cmp, key = 1, r
        p = N + 1 + self.ring[key]
        self.rson[r] = self.lson[r] = NIL
        self.match_len = 0
        while True:
            if cmp >= 0:
                if self.rson[p] != NIL:
                    p = self.rson[p]
                else:
                    self.rson[p] = r
                    self.dad[r] = p
                    return
            else:
                if self.lson[p] != NIL:
                    p = self.lson[p]
                else:
                    self.lson[p] = r
                    self.dad[r] = p
                    return
            i = 1
            while i < F:
                cmp = self.ring[key + i] - self.ring[p + i]
                if cmp != 0:
                    break
                i += 1
            if i > self.match_len:
                self.match_pos, self.match_len = p, i
                if i >= F:
                    break
        self.dad[r], self.lson[r], self.rson[r] = self.dad[p], self.lson[p], self.rson[p]
        self.dad[self.lson[p]] = r
        self.dad[self.rson[p]] = r
        if self.rson[self.dad[p]] == p:
            self.rson[self.dad[p]] = r
        else:
            self.lson[self.dad[p]] = r
        self.dad[p] = NIL

    def delete(self, p):
        if self.dad[p] == NIL:
            return
        if self.rson[p] == NIL:
            q = self.lson[p]
        elif self.lson[p] == NIL:
            q = self.rson[p]
        else:
            q = self.lson[p]
            if self.rson[q] != NIL:
                while self.rson[q] != NIL:
                    q = self.rson[q]
                self.rson[self.dad[q]] = self.lson[q]
                self.dad[self.lson[q]] = self.dad[q]
                self.lson[q] = self.lson[p]
                self.dad[self.lson[p]] = q
            self.rson[q] = self.rson[p]
            self.dad[self.rson[p]] = q
        self.dad[q] = self.dad[p]
        if self.rson[self.dad[p]] == p:
            self.rson[self.dad[p]] = q
        else:
            self.lson[self.dad[p]] = q
        self.dad[p] = NIL

    def encode(self, data):
        out, src = bytearray(), iter(data)
        code, mask, group = bytearray(17), 1, 1
        s, r = 0, N - F
        length = 0
        for c in data[:F]:
            self.ring[r + length] = c
            length += 1
        if length == 0:
            return bytes(out)
        for _ in range(length):
            next(src)
        for i in range(1, F + 1):
            self.insert(r - i)
        self.insert(r)
        while length > 0:
            if self.match_len > length:
                self.match_len = length
            if self.match_len <= THRESHOLD:
                self.match_len = 1
                code[0] |= mask
                code[group] = self.ring[r]
                group += 1
            else:
                code[group] = self.match_pos & 0xFF
                code[group + 1] = ((self.match_pos >> 4) & 0xF0) | (self.match_len - (THRESHOLD + 1))
                group += 2
            mask = (mask << 1) & 0xFF
            if mask == 0:
                out += code[:group]
                code[0], group, mask = 0, 1, 1
            last = self.match_len
            i = 0
            while i < last:
                c = next(src, None)
                if c is None:
                    break
                self.delete(s)
                self.ring[s] = c
                if s < F - 1:
                    self.ring[s + N] = c
                s, r = (s + 1) % N, (r + 1) % N
                self.insert(r)
                i += 1
            while i < last:
                i += 1
                self.delete(s)
                s, r = (s + 1) % N, (r + 1) % N
                length -= 1
                if length:
                    self.insert(r)
        if group > 1:
            out += code[:group]
        return bytes(out)


def text_field(text):
    raw = text.encode("utf-16-le")
    return raw + bytes(520 - len(raw))


def item_record(name, path, time, size, ref, first, contiguous, percent):
    return (text_field(name) + text_field(path) + text_field(time) +
            struct.pack("<QQIIi", size, ref, first, contiguous, percent))


def main():
    source = open(sys.argv[1], encoding="utf-8").read()
    test = source[source.index("GivesTheSameBytesOnEveryBuild"):]
    literal = test[test.index("expected ="):]
    golden = bytes.fromhex("".join(re.findall(r'"([0-9a-f]*)"', literal[:literal.index(";")])))
    folder = "C:\\Dravolin"
    expected_records = [
        item_record("a.txt", "E:\\Docs\\", "2014-05-06  07:08", 1234, 0, 0, 1, 0),
        item_record("\u7167.jpg", "E:\\", "", 99, 5, 0x0A0B0C0D, 0, -1),
    ]
    head = b"yoq000001" + "\\\\.\\E:\0".encode("utf-16-le") + struct.pack("<QI", 1 << 20, 2)
    assert golden[:len(head)] == head, "header and source block"
    pos, want = len(head), bytearray(head)
    for i, record in enumerate(expected_records):
        (length,) = struct.unpack_from("<I", golden, pos)
        key = ord(folder[i % len(folder)]) & 0xFF
        stored = bytes(b ^ key for b in golden[pos + 4:pos + 4 + length])
        assert lzss_decode(stored) == record, "block %d decodes to the record" % i
        encoded = Encoder().encode(record)
        want += struct.pack("<I", len(encoded)) + bytes(b ^ key for b in encoded)
        pos += 4 + length
    assert pos == len(golden), "nothing after the blocks"
    assert bytes(want) == golden, "the classic coder gives the same bytes"
    print("golden file checked: %d bytes, %d records" % (len(golden), len(expected_records)))


if __name__ == "__main__":
    main()
