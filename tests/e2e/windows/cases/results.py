"""The results page's filter trees: the real tree views driven by their messages, then by real clicks
and keys through the X server."""

from winlib import *  # noqa: F401,F403 (the helpers every case uses)


def _read_report(path, until, timeout=30):
    """The report's lines once one of them starts with until."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                lines = f.read().splitlines()
            if any(line.startswith(until) for line in lines):
                return lines
        time.sleep(0.2)
    raise Failure(f"the tree probe reported no {until!r} within {timeout} s")


def case_results_trees(d, args):
    probe = d.program("DravolinTreeProbe.exe")
    result = d.run(probe, "selftest")
    output = result.stdout.decode("utf-8", "replace")
    check(result.returncode == 0, "the trees' own checks failed:\n" + output)

    report = os.path.join(d.artifacts, "results_trees-report.txt")
    if os.path.exists(report):
        os.remove(report)
    d.start(probe, "show", "Z:" + report.replace("/", "\\"))
    lines = _read_report(report, "ready")
    nodes = {}
    for line in lines:
        if line.startswith("node "):
            _, name, _, box, _, label = line.split()
            nodes[name] = (tuple(ints(box)), tuple(ints(label)))
    check(set(nodes) == {"C:\\Photos", "C:\\Photos\\2015", "C:\\Docs"}, f"nodes reported: {sorted(nodes)}")
    time.sleep(0.5)
    d.screenshot("filled")

    def messages():
        with open(report, encoding="utf-8") as f:
            return [line for line in f.read().splitlines() if line.startswith("message ")]

    def wait_messages(count):
        deadline = time.time() + 20
        while time.time() < deadline:
            found = messages()
            if len(found) >= count:
                return found
            time.sleep(0.2)
        raise Failure(f"the tree posted {len(messages())} messages, expected {count}: {messages()}")

    # Unticking 2015's box unticks Photos and the drive; the other ticked leaves stay.
    d.click(*nodes["C:\\Photos\\2015"][0])
    posted = wait_messages(2)
    check(posted[0].startswith("message 31 "), f"first post {posted[0]}")
    check(posted[1].startswith("message 29 ") and " checked C:\\根目录|C:\\Docs\\|C:\\Photos\\2014\\ " in posted[1],
          f"after the box click: {posted[1]}")
    d.screenshot("unticked")

    # A click on Docs' label selects it: the check-all state first, then the selection.
    d.click(*nodes["C:\\Docs"][1])
    posted = wait_messages(4)
    check(posted[2].startswith("message 30 wparam 1 "), f"after the label click: {posted[2]}")
    check(posted[3].startswith("message 28 ") and posted[3].endswith("selected C:\\Docs\\"), f"selection: {posted[3]}")
    d.screenshot("selected")

    # The space key on the selected node is a box click, with the same messages.
    d.key("space")
    posted = wait_messages(6)
    check(posted[5].startswith("message 29 ") and " checked C:\\根目录|C:\\Photos\\2014\\ " in posted[5],
          f"after the space key: {posted[5]}")
    d.screenshot("space")


def _manifest(image):
    """The deleted files of a fixture image: (folder with backslashes, name, size, day)."""
    files = []
    with open(image + ".manifest", encoding="utf-8") as f:
        for line in f.read().splitlines():
            fields = line.split("\t")
            if len(fields) < 5 or fields[3] != "deleted":
                continue
            folder, _, name = fields[0].rpartition("/")
            day = [x for x in fields[4:] if x.startswith("time=")][0][5:]
            files.append((folder.replace("/", "\\"), name, int(fields[1]), day))
    return files


def _nodes(w):
    """The shown tree's nodes from the control dump: {key or label: (kind, checked, box, label rect, label)}."""
    nodes = {}
    with open(w.dump_path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("#node\t"):
                _, kind, rect, checked, box, label, key = (line.split("\t") + [""] * 7)[:7]
                nodes[key or label] = dict(kind=int(kind), checked=checked == "1", box=tuple(ints(box)),
                                          rect=ints(rect), label=label)
    return nodes


def _count_of(label):
    return int(label.rsplit("(", 1)[1].rstrip(")"))


def case_results_page(d, args):
    from cases.main import MainWindow, map_drive, reset_hint, scan_volume, unmap_drive
    image = os.path.abspath(os.path.join(args.build, "..", "fixtures", "ntfs-results.img"))
    if not os.path.exists(image):
        raise Skip("the fixture ntfs-results.img is missing")
    files = _manifest(image)
    # The drive first: the Wine session reads the drive letters when it starts, at the first wine
    # command of the case.
    map_drive(d, "n", image, "RESULTS")
    reset_hint(d)
    try:
        w = MainWindow(d)
        state = scan_volume(d, w, "n")
        time.sleep(0.5)
        d.screenshot("filled")
        expected = subprocess.run([os.path.join(args.source, "scripts", "scanimage"), "list", "--mode", "1", image],
                                  capture_output=True, env=dict(os.environ, DRAVOLIN_BUILD_ROOT=os.path.dirname(args.build)))
        found = [l for l in expected.stdout.decode().splitlines() if l.startswith("found ")]
        check(found and state["found"] == int(found[-1].split()[1]),
              f"the window lists {state['found']} files, scanimage finds {found[-1:]}")
        check(state["found"] == len(files), f"the window lists {state['found']} of {len(files)} deleted files")
        check(state["visible"] == state["found"], f"{state['visible']} of {state['found']} rows shown")

        # The folder tree is shown first; the type and date trees' counts add up to the found count.
        w.click("optTypeFilter")
        time.sleep(0.5)
        w.dump()
        nodes = _nodes(w)
        tops = [n for n in nodes.values() if n["kind"] == 0 and n["label"].startswith(lang_text(args.source, "UI", "AllType"))]
        check(tops and _count_of(tops[0]["label"]) == state["found"], f"the type tree's top node: {tops}")
        categories = [n for k, n in nodes.items() if n["kind"] == 0 and n not in tops and k in
                      {lang_text(args.source, "UI", c) for c in ("Picture", "Audio", "Document", "Vedio", "Email", "Other")}]
        check(sum(_count_of(n["label"]) for n in categories) == state["found"],
              f"the categories count {[n['label'] for n in categories]}")
        d.screenshot("types")

        w.click("optTimeFilter")
        time.sleep(0.5)
        w.dump()
        nodes = _nodes(w)
        years = {k: n for k, n in nodes.items() if n["kind"] == 2 and len(k) == 4 and k.isdigit()}
        check(sum(_count_of(n["label"]) for n in years.values()) == state["found"], f"the years count {years}")
        # Selecting a year shows only that year's files.
        year = "2015"
        rect = years[year]["rect"]
        d.click(rect[0] + 4, (rect[1] + rect[3]) // 2)
        want = sum(1 for f in files if f[3].startswith(year))
        state = w.wait(lambda s: s["visible"] == want, f"only the files of {year} ({want}) shown", timeout=30)
        d.screenshot("year")

        # A name filter shows only the matching rows; clearing it shows every row.
        w.click("NameFilter")
        d.key("ctrl+a")
        subprocess.run(["xdotool", "type", "--delay", "60", "file12"], env=d.env, check=True)
        want = sum(1 for f in files if "file12" in f[1])
        state = w.wait(lambda s: s["visible"] == want, f"the {want} rows named file12*", timeout=30)
        d.screenshot("name-filter")
        for _ in range(6):
            d.key("BackSpace")
        state = w.wait(lambda s: s["visible"] == s["found"], "every row again", timeout=30)

        # Ticking a folder checks exactly the files under it, and the status line counts them.
        w.click("optPathFilter")
        time.sleep(0.5)
        w.dump()
        nodes = _nodes(w)
        key = "N:\\Docs\\"
        check(key in nodes, f"the folder tree shows no {key}: {sorted(nodes)[:12]}")
        d.click(*nodes[key]["box"])
        under = [f for f in files if (f[0] + "\\").startswith("Docs\\")]
        state = w.wait(lambda s: s["checked"] == len(under), f"the {len(under)} files under Docs checked", timeout=30)
        status = w.control("BottomStatus")["text"]
        check(f" {len(under)} " in status, f"the status line says {status!r}")
        d.screenshot("folder-ticked")
        w.close()
    finally:
        unmap_drive(d, "n")
