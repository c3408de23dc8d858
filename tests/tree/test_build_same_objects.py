#!/usr/bin/env python3
"""The tests' build of the program is the product's objects plus the test hooks, nothing compiled again.

`test_build_same_objects.py SOURCE BUILD`: reads BUILD/compile_commands.json and checks that
- the only sources compiled for DravolinTest (its own objects and the hook library's) are the hooks
  under tests/hooks/, so no product class is ever built a second time with another layout;
- no compile of the build defines DRAVOLIN_TEST_HOOKS, and no product source tests it, so a member or
  a block can never exist in one build and not in the other.
"""
import json
import os
import re
import sys

FOLDERS = ["platform", "app", "disk", "fs", "engine", "phone", "dui", "ui", "preview", "online"]
TEST_TARGETS = ("/DravolinTest.dir/", "/dravolin_test_hooks.dir/")


def main():
    source, build = sys.argv[1:3]
    hooks = os.path.realpath(os.path.join(source, "tests", "hooks")) + os.sep
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    faults = []
    hook_sources = 0
    for entry in entries:
        command = entry.get("command") or " ".join(entry.get("arguments", []))
        path = os.path.realpath(os.path.join(entry.get("directory", ""), entry["file"]))
        output = entry.get("output") or ""
        if re.search(r"(^|\s)-DDRAVOLIN_TEST_HOOKS(=|\s|$)", command):
            faults.append(f"compiled with DRAVOLIN_TEST_HOOKS: {os.path.relpath(path, source)}")
        in_test_target = any(t in "/" + output.replace("\\", "/") or t in command for t in TEST_TARGETS)
        if in_test_target and not path.endswith(".rc"):
            if path.startswith(hooks):
                hook_sources += 1
            else:
                faults.append(f"compiled again for the tests' build: {os.path.relpath(path, source)}")
    for folder in FOLDERS:
        for here, dirs, files in os.walk(os.path.join(source, folder)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(here, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    if "DRAVOLIN_TEST_HOOKS" in f.read():
                        faults.append(f"product source tests DRAVOLIN_TEST_HOOKS: {os.path.relpath(path, source)}")
    if hook_sources == 0:
        faults.append("no hook source compiled for the tests' build (is DRAVOLIN_TEST_HOOKS on?)")
    if faults:
        print("\n".join(faults))
        return 1
    print(f"the tests' build adds {hook_sources} hook sources and compiles nothing of the program again")
    return 0


if __name__ == "__main__":
    sys.exit(main())
