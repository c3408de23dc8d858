#!/usr/bin/env python3
"""Packs the skin into its zip archive: the layouts of the skin folder and the drawn pictures.

Entries are sorted, deflated and stamped with one fixed time, so the same skin always gives the
same archive bytes (the program compares the archive it unpacked with the one it carries).
"""
import os
import sys
import zipfile

FIXED_TIME = (1980, 1, 1, 0, 0, 0)
PACKED = (".xml", ".png", ".gif", ".jpg", ".bmp", ".ico")


def collect(root):
    found = {}
    for folder, _, files in os.walk(root):
        for name in files:
            if name.lower().endswith(PACKED):
                path = os.path.join(folder, name)
                found[os.path.relpath(path, root).replace(os.sep, "/")] = path
    return found


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: skinpack.py OUTPUT.zip FOLDER...")
    output, folders = sys.argv[1], sys.argv[2:]
    entries = {}
    for folder in folders:
        for name, path in collect(folder).items():
            if name in entries:
                sys.exit(f"skinpack: {name} is in more than one folder")
            entries[name] = path
    temporary = output + ".part"
    with zipfile.ZipFile(temporary, "w") as archive:
        for name in sorted(entries):
            with open(entries[name], "rb") as f:
                data = f.read()
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, data, compresslevel=9)
    os.replace(temporary, output)


if __name__ == "__main__":
    main()
