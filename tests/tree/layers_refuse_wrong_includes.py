#!/usr/bin/env python3
"""The layer check refuses an include across the layers and lets the allowed ones pass.

`layers_refuse_wrong_includes.py SOURCE`: runs tools/check_layers.py with the tree's own table over
small trees made in a temporary folder, one case per tree, and checks its verdict and what it names.
"""
import os
import subprocess
import sys
import tempfile

# (what, {file: text}, the files and lines the check must name; none means the tree passes)
CASES = [
    ("fs including ui", {"fs/fat/Volume.cpp": '#include "ui/Pages.h"\n', "ui/Pages.h": ""},
     ["fs/fat/Volume.cpp:1"]),
    ("the engine including a window", {"engine/scan/Scan.cpp": '#include "platform/File.h"\n#include "ui/win32/Frame.h"\n',
                                       "ui/win32/Frame.h": "", "platform/File.h": ""},
     ["engine/scan/Scan.cpp:2"]),
    ("a portable folder including its own win32 part",
     {"ui/Model.cpp": '#include "ui/win32/View.h"\n', "ui/win32/View.h": ""}, ["ui/Model.cpp:1"]),
    ("an arrow to one header allows that header only",
     {"plugins/FormatBmp.cpp": '#include "engine/deepscan/TypePluginAbi.h"\n#include "engine/deepscan/HitCarver.h"\n',
      "engine/deepscan/TypePluginAbi.h": "", "engine/deepscan/HitCarver.h": ""}, ["plugins/FormatBmp.cpp:2"]),
    ("allowed arrows, a posix part and an include beside the file",
     {"fs/ntfs/Volume.cpp": '#include "platform/File.h"\n#include "app/Trace.h"\n#include "Beside.h"\n',
      "fs/ntfs/Beside.h": "", "platform/File.h": "", "app/Trace.h": "",
      "platform/posix/File.cpp": '#include "platform/File.h"\n',
      "ui/win32/Frame.cpp": '#include "preview/win32/Window.h"\n#include "ui/Model.h"\n',
      "preview/win32/Window.h": "", "ui/Model.h": ""}, []),
    ("the entry creates the main window; nothing below it may",
     {"app/win32/WinMain.cpp": '#include "ui/win32/MainFrame.h"\n',
      "app/win32/MessageBox.cpp": '#include "ui/win32/MainFrame.h"\n', "ui/win32/MainFrame.h": ""},
     ["app/win32/MessageBox.cpp:1"]),
]


def main():
    source = sys.argv[1]
    checker = os.path.join(source, "tools", "check_layers.py")
    table = os.path.join(source, "cmake", "layers.txt")
    failed = 0
    for what, files, named in CASES:
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            stamp = os.path.join(root, "stamp")
            run = subprocess.run([sys.executable, checker, root, table, stamp], capture_output=True, text=True)
            reported = sorted(line.split(": error:")[0] for line in run.stderr.splitlines() if ": error:" in line)
            passed = run.returncode == 0
            good = reported == sorted(named) and passed == (not named) and os.path.exists(stamp) == passed
            if not good:
                failed += 1
                print(f"{what}: exit {run.returncode}, named {reported}, wanted {sorted(named)}\n{run.stderr}")
    if failed:
        return 1
    print(f"{len(CASES)} cases as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
