#!/usr/bin/env python3
"""A second, separate LZSS coder (4096-byte ring, matches of 3 to 18, binary trees), written for the
tests: it makes the golden vectors that tests/unit/engine/LzssVectors.inc holds, against which the
program's coder is checked. Run: python3 tests/vectors/lzss_reference.py > tests/unit/engine/LzssVectors.inc
"""
import hashlib
import struct
import sys

RING = 4096
LONGEST = 18
SHORTEST_PAIR = 3          # matches below this go as literals
NONE = RING                # "no node"


class Coder:
    def __init__(self):
        self.buf = bytearray(RING + LONGEST - 1)
        # Children and parents; entries RING + 1 + c of `right` are the 256 roots.
        self.left = [NONE] * (RING + 1)
        self.right = [NONE] * (RING + 257)
        self.up = [NONE] * (RING + 1)
        self.match_pos = 0
        self.match_len = 0

    def fresh_ring(self):
        for i in range(len(self.buf)):
            self.buf[i] = 0x20 if i < RING - LONGEST else 0

    def insert(self, r):
        buf = self.buf
        self.left[r] = self.right[r] = NONE
        self.match_len = 0
        node = RING + 1 + buf[r]
        go_right = True
        while True:
            child = self.right[node] if go_right else self.left[node]
            if child == NONE:
                if go_right:
                    self.right[node] = r
                else:
                    self.left[node] = r
                self.up[r] = node
                return
            node = child
            n = 1
            diff = 0
            while n < LONGEST:
                diff = buf[r + n] - buf[node + n]
                if diff:
                    break
                n += 1
            go_right = diff >= 0
            if n > self.match_len:
                self.match_pos, self.match_len = node, n
                if n >= LONGEST:
                    break
        # Equal over every byte: r replaces the old node.
        old = node
        self.up[r], self.left[r], self.right[r] = self.up[old], self.left[old], self.right[old]
        self.up[self.left[old]] = r
        self.up[self.right[old]] = r
        parent = self.up[old]
        if self.right[parent] == old:
            self.right[parent] = r
        else:
            self.left[parent] = r
        self.up[old] = NONE

    def remove(self, p):
        if self.up[p] == NONE:
            return
        if self.right[p] == NONE:
            q = self.left[p]
        elif self.left[p] == NONE:
            q = self.right[p]
        else:
            q = self.left[p]
            if self.right[q] != NONE:
                while self.right[q] != NONE:
                    q = self.right[q]
                self.right[self.up[q]] = self.left[q]
                self.up[self.left[q]] = self.up[q]
                self.left[q] = self.left[p]
                self.up[self.left[p]] = q
            self.right[q] = self.right[p]
            self.up[self.right[p]] = q
        self.up[q] = self.up[p]
        parent = self.up[p]
        if self.right[parent] == p:
            self.right[parent] = q
        else:
            self.left[parent] = q
        self.up[p] = NONE

    def encode(self, data):
        self.fresh_ring()
        self.left = [NONE] * (RING + 1)
        self.right = [NONE] * (RING + 257)
        self.up = [NONE] * (RING + 1)
        out = bytearray()
        src = iter(data)
        flag_bits = 0
        items = bytearray()
        count = 0
        s, r = 0, RING - LONGEST
        ahead = 0
        for b in src:
            self.buf[r + ahead] = b
            ahead += 1
            if ahead == LONGEST:
                break
        if ahead == 0:
            return bytes(out)
        for back in range(1, LONGEST + 1):
            self.insert(r - back)
        self.insert(r)
        while ahead > 0:
            self.match_len = min(self.match_len, ahead)
            if self.match_len < SHORTEST_PAIR:
                self.match_len = 1
                flag_bits |= 1 << count
                items.append(self.buf[r])
            else:
                items.append(self.match_pos & 0xFF)
                items.append(((self.match_pos >> 4) & 0xF0) | (self.match_len - SHORTEST_PAIR))
            count += 1
            if count == 8:
                out.append(flag_bits)
                out += items
                flag_bits, items, count = 0, bytearray(), 0
            step = self.match_len
            taken = 0
            while taken < step:
                b = next(src, None)
                if b is None:
                    break
                self.remove(s)
                self.buf[s] = b
                if s < LONGEST - 1:
                    self.buf[s + RING] = b
                s = (s + 1) % RING
                r = (r + 1) % RING
                self.insert(r)
                taken += 1
            while taken < step:
                taken += 1
                self.remove(s)
                s = (s + 1) % RING
                r = (r + 1) % RING
                ahead -= 1
                if ahead:
                    self.insert(r)
        if count:
            out.append(flag_bits)
            out += items
        return bytes(out)


def decode(data):
    ring = bytearray([0x20] * (RING - LONGEST) + [0] * LONGEST)
    r = RING - LONGEST
    out = bytearray()
    pos = 0
    while pos < len(data):
        flags = data[pos]
        pos += 1
        for bit in range(8):
            if flags >> bit & 1:
                if pos >= len(data):
                    return bytes(out)
                c = data[pos]
                pos += 1
                out.append(c)
                ring[r] = c
                r = (r + 1) % RING
            else:
                if pos + 1 >= len(data):
                    return bytes(out)
                start = data[pos] | (data[pos + 1] & 0xF0) << 4
                n = (data[pos + 1] & 0x0F) + SHORTEST_PAIR
                pos += 2
                for k in range(n):
                    c = ring[(start + k) % RING]
                    out.append(c)
                    ring[r] = c
                    r = (r + 1) % RING
    return bytes(out)


# The inputs; the C++ test builds the same bytes by the same recipes and checks their sha256 first.
def lcg(count, seed):
    x = seed
    out = bytearray()
    for _ in range(count):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        out.append((x >> 16) & 0xFF)
    return bytes(out)


def runs(count):
    out = bytearray()
    i = 0
    while len(out) < count:
        out += bytes([(i * 29) & 0xFF]) * (1 + (i * 13) % 40)
        i += 1
    return bytes(out[:count])


def mixed(count):
    out = bytearray()
    seed = 7
    while len(out) < count:
        k = len(out) // 256
        if k % 3 == 2 and len(out) >= 1024:
            out += out[len(out) - 1024:len(out) - 1024 + 256]
        else:
            seed = (seed * 69069 + 1) & 0xFFFFFFFF
            out += lcg(256, seed)
    return bytes(out[:count])


def file_item_record():
    def field(text):
        b = text.encode("utf-16-le")[:259 * 2]
        return b + bytes(520 - len(b))
    return (field("holiday photo 0001.jpg") + field("D:\\Users\\Anna\\Pictures\\2014\\") +
            field("2014-05-06  07:08") + struct.pack("<QQIIi", 2345678, 41, 0, 1, 100))


TEXT = b"the quick brown fox jumps over the lazy dog; " * 13

INPUTS = [
    ("empty", b""),
    ("one", b"A"),
    ("spaces100", b" " * 100),
    ("text", TEXT),
    ("zeros4096", bytes(4096)),
    ("lcg4097", lcg(4097, 1)),
    ("runs5000", runs(5000)),
    ("record1588", file_item_record()),
    ("far9000", lcg(4500, 3) * 2),
    ("mixed20000", mixed(20000)),
]


def main():
    coder = Coder()
    w = sys.stdout.write
    w("// Golden LZSS vectors made by tests/vectors/lzss_reference.py, a separate coder written for the tests.\n")
    w("// Each row: name, input size, sha256 of the input, encoded size, sha256 of the encoding, and the\n")
    w("// encoding itself in hex when it is short.\n")
    for name, data in INPUTS:
        enc = coder.encode(data)
        assert decode(enc) == data, name
        assert coder.encode(data) == enc, name
        short = enc.hex() if len(enc) <= 64 else ""
        w('{"%s", %d, "%s", %d, "%s", "%s"},\n' % (name, len(data), hashlib.sha256(data).hexdigest(), len(enc),
                                                  hashlib.sha256(enc).hexdigest(), short))


if __name__ == "__main__":
    main()
