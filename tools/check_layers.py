#!/usr/bin/env python3
# Checks every #include "..." of the layered folders against the table of allowed arrows.
"""Usage: check_layers.py SOURCE_DIR TABLE [STAMP]

Every file of the folders the table names is given the layer of the longest table name its path
starts with; each of its #include "..." lines must name a header of the same layer, of a layer its
line allows, or a header its line names itself. Any other include is printed with its place and
the run fails, so the build stops before it compiles a file that reaches across the layers. The
stamp is written only after a clean run."""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_ENDINGS = ('.h', '.hpp', '.cpp', '.c', '.inc')


def read_table(path):
    """The table's layers, each with the set of names it may use, in the order written."""
    table = {}
    with open(path, encoding='utf-8') as lines:
        for number, line in enumerate(lines, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            name, sep, uses = line.partition(':')
            name = name.strip()
            if not sep or not name or name in table:
                raise SystemExit(f'{path}:{number}: a line is "layer: what it may use", each layer once')
            table[name] = set(uses.split())
    for name, uses in table.items():
        for used in uses:
            if used not in table and not used.endswith(SOURCE_ENDINGS):
                raise SystemExit(f'{path}: {name} may use "{used}", which is no layer of the table')
    return table


def layer_of(path, table):
    """The longest table name that is the path itself or a folder the path lies in, or None."""
    best = None
    for name in table:
        if (path == name or path.startswith(name + '/')) and (best is None or len(name) > len(best)):
            best = name
    return best


def check(root, table):
    """The broken arrows: (file, line number, included path, its layer, the file's layer)."""
    faults = []
    tops = sorted({name.split('/', 1)[0] for name in table})
    for top in tops:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for file_name in sorted(files):
                if not file_name.endswith(SOURCE_ENDINGS):
                    continue
                full = os.path.join(folder, file_name)
                path = os.path.relpath(full, root).replace(os.sep, '/')
                own = layer_of(path, table)
                if own is None:
                    continue
                with open(full, encoding='utf-8', errors='replace') as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        included = match.group(1)
                        beside = os.path.normpath(os.path.join(os.path.dirname(path), included))
                        if included.split('/', 1)[0] not in tops and os.path.exists(os.path.join(root, beside)):
                            included = beside.replace(os.sep, '/')
                        target = layer_of(included, table)
                        if target is None or target == own:
                            continue
                        if target in table[own] or included in table[own]:
                            continue
                        faults.append((path, number, included, target, own))
    return faults


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    root, table_path = argv[1], argv[2]
    table = read_table(table_path)
    faults = check(root, table)
    for path, number, included, target, own in faults:
        print(f'{path}:{number}: error: includes "{included}": {own} may not use {target} '
              f'(the allowed arrows are in {os.path.relpath(table_path, root)})', file=sys.stderr)
    if faults:
        return 1
    if len(argv) == 4:
        with open(argv[3], 'w', encoding='utf-8') as stamp:
            stamp.write('layers checked\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
