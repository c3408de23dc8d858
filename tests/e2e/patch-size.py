#!/usr/bin/env python3
"""Sets the size of one deleted file of an image to an absurd value, as a damaged disk says it.

  patch-size.py ntfs  IMAGE NAME SIZE   the non-resident unnamed $DATA of the MFT record whose
                                        $FILE_NAME is NAME: real and initialized size
  patch-size.py fat   IMAGE NAME SIZE   the deleted 8.3 entry NAME ("F07     BIN"): its u32 size
  patch-size.py exfat IMAGE NAME SIZE   the deleted entry set named NAME: both lengths of its stream
                                        extension, and the set's checksum made again
Exits 1 when it finds nothing to patch."""
import struct
import sys


def u16(b, at):
    return struct.unpack_from("<H", b, at)[0]


def u32(b, at):
    return struct.unpack_from("<I", b, at)[0]


def patch_ntfs(img, name, size):
    wanted = name.encode("utf-16-le")
    for rec in range(0, len(img) - 1024 + 1, 512):
        if img[rec:rec + 4] != b"FILE":
            continue
        at = rec + u16(img, rec + 0x14)
        named, data = False, None
        while at + 16 <= rec + 1024:
            kind, length = u32(img, at), u32(img, at + 4)
            if kind == 0xFFFFFFFF or length < 16 or at + length > rec + 1024:
                break
            if kind == 0x30 and img[at + 8] == 0:
                body = at + u16(img, at + 0x14)
                chars = img[body + 64]
                if img[body + 66:body + 66 + 2 * chars] == wanted:
                    named = True
            if kind == 0x80 and img[at + 8] == 1 and img[at + 9] == 0:
                data = at
            at += length
        if named and data is not None:
            fields = data + 48
            # The fixups sit in the last two bytes of every sector of the record.
            if any(fields < s + 2 and s < fields + 16 for s in range(rec + 510, rec + 1024, 512)):
                return False
            struct.pack_into("<QQ", img, fields, size, size)
            return True
    return False


def patch_fat(img, name, size):
    short = name.encode("ascii")
    assert len(short) == 11
    for at in range(0, len(img) - 32 + 1, 32):
        if img[at] == 0xE5 and img[at + 11] != 0x0F and img[at + 1:at + 11] == short[1:]:
            struct.pack_into("<I", img, at + 28, size)
            return True
    return False


def patch_exfat(img, name, size):
    wanted = name.encode("utf-16-le")
    for at in range(32, len(img) - 64 + 1, 32):
        if img[at - 32] != 0x05 or img[at] != 0x40 or img[at + 32] != 0x41:
            continue
        if img[at + 34:at + 34 + len(wanted)] != wanted[:30]:
            continue
        struct.pack_into("<Q", img, at + 8, size)   # valid data length
        struct.pack_into("<Q", img, at + 24, size)  # data length
        first = at - 32
        count = 32 * (img[first + 1] + 1)
        total = 0
        for i in range(count):
            if i in (2, 3):
                continue
            # The sum of a deleted set is the one it had while its entries were in use.
            b = img[first + i] | 0x80 if i % 32 == 0 else img[first + i]
            total = (((total & 1) << 15) + (total >> 1) + b) & 0xFFFF
        struct.pack_into("<H", img, first + 2, total)
        return True
    return False


def main():
    kind, path, name, size = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4], 0)
    with open(path, "rb") as f:
        img = bytearray(f.read())
    done = {"ntfs": patch_ntfs, "fat": patch_fat, "exfat": patch_exfat}[kind](img, name, size)
    if not done:
        print(f"patch-size: no deleted {name} in {path}", file=sys.stderr)
        return 1
    with open(path, "r+b") as f:
        f.write(img)
    return 0


if __name__ == "__main__":
    sys.exit(main())
