#!/usr/bin/env python3
"""Every source file of the folders that are gathered by glob is compiled by this build.

`every_source_compiled.py SOURCE BUILD windows|native`: reads BUILD/compile_commands.json and checks
that each .cpp under the gathered folders is in it, except the files of win32/ folders natively and
of posix/ folders on Windows. A folder added anywhere below them must join the build by itself; this
test fails if one ever drops out.
"""
import json
import os
import sys

FOLDERS = ["platform", "app", "disk", "fs", "engine", "phone", "dui", "ui", "preview", "online"]


def main():
    source, build, kind = sys.argv[1:4]
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        compiled = {os.path.realpath(entry["file"]) for entry in json.load(f)}
    skipped_part = "posix" if kind == "windows" else "win32"
    missing = []
    checked = 0
    for folder in FOLDERS:
        top = os.path.join(source, folder)
        for here, dirs, files in os.walk(top):
            dirs.sort()
            parts = os.path.relpath(here, top).split(os.sep)
            if skipped_part in parts:
                continue
            for name in sorted(files):
                if not name.endswith(".cpp"):
                    continue
                checked += 1
                path = os.path.realpath(os.path.join(here, name))
                if path not in compiled:
                    missing.append(os.path.relpath(path, source))
    if missing:
        print("not compiled by this build:\n  " + "\n  ".join(missing))
        return 1
    print(f"{checked} sources, all compiled")
    return 0


if __name__ == "__main__":
    sys.exit(main())
