"""The result list as a user sees it: a scan of a volume with deleted pictures, the tile view with
the pictures' real thumbnails, a tile's check box, and the rows sorted by a header both ways."""

from winlib import *  # noqa: F401,F403 (the helpers every case uses)


def _elements(w):
    """The shown result elements in list order: dicts of index, state, checked, size, rect, name."""
    w.dump()
    elements, view = [], {}
    with open(w.dump_path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("#view "):
                view = {k: int(v) for k, v in (item.split("=") for item in line.split()[1:])}
            elif line.startswith("#elem\t"):
                _, index, state, checked, size, rect, name = (line.split("\t") + [""] * 7)[:7]
                elements.append(dict(index=int(index), state=int(state), checked=checked == "1", size=int(size),
                                     rect=ints(rect), name=name))
    return elements, view


def _wait_elements(w, condition, what, timeout=60):
    deadline = time.time() + timeout
    last = ([], {})
    while time.time() < deadline:
        last = _elements(w)
        if condition(*last):
            return last
        time.sleep(0.3)
    raise Failure(f"{what}: not reached within {timeout} s ({last[1]}, {[(e['name'], e['state']) for e in last[0]]})")


def _saturated(shot, rect):
    """The share of a screen rectangle's pixels that are strongly coloured (HSL saturation above half):
    a picture's colours, where a pending text, a blank or a grey icon has next to none."""
    x0, y0, x1, y1 = rect
    out = subprocess.run(["convert", shot, "-crop", f"{x1 - x0}x{y1 - y0}+{x0}+{y0}", "+repage", "-colorspace", "HSL",
                          "-channel", "G", "-separate", "-threshold", "50%", "-format", "%[fx:mean]", "info:"],
                         capture_output=True, check=True)
    return float(out.stdout.decode().strip() or 0)


def _by_name(elements):
    return {e["name"]: e for e in elements}


def case_results_list(d, args):
    from cases.main import MainWindow, map_drive, reset_hint, scan_volume, unmap_drive
    image = os.path.join(args.fixtures, "media.img")
    if not os.path.exists(image):
        raise Skip("fixture media.img is missing (tests/fixtures/make-media needs root and FUSE)")
    map_drive(d, "m", image, "MEDIA")
    reset_hint(d)
    try:
        w = MainWindow(d)
        state = scan_volume(d, w, "m")
        check(state["found"] >= 8, f"the scan found {state['found']} files")
        # The rows first (a run before may have stored the tiles): every file shows, none has a picture.
        w.click("optListView")
        elements, view = _wait_elements(w, lambda e, v: v.get("tiles") == 0 and v.get("stored") == 1, "the row view")
        check(len(elements) == state["found"], f"{len(elements)} rows for {state['found']} files")
        check(all(e["rect"][3] - e["rect"][1] == 22 for e in elements), "the rows are 22 pixels high")
        check(all(e["state"] in (0, 3) for e in elements), "no thumbnail is made in the row view")

        # Tiles: the pictures get thumbnails from their plug-ins, drawn in their picture areas.
        w.click("optThumbView")
        pictures = ("holiday.jpg", "chart.png", "small.jpg")
        def made(e, v):
            states = {x["name"]: x["state"] for x in e}
            return (v.get("tiles") == 1 and all(states.get(p) == 2 for p in pictures)
                    and all(s != 0 for s in states.values()))
        elements, view = _wait_elements(w, made, "every tile's thumbnail")
        check(view["stored"] == 0, f"the tile view is stored: {view}")
        time.sleep(0.5)
        shot = d.screenshot("tiles")
        tiles = _by_name(elements)
        for name in pictures:
            r = tiles[name]["rect"]
            check(r[2] - r[0] == 150 and r[3] - r[1] == 142, f"{name}'s tile is {r}")
            # The picture area shows the picture's colours, not a blank, a text or a grey icon.
            share = _saturated(shot, (r[0] + 6, r[1] + 6, r[2] - 6, r[1] + 104))
            check(share > 0.25, f"{name}'s picture area is {share:.2f} coloured")
        # A document gets its first lines, a file without a plug-in its shell icon: never blank.
        others = [e for e in elements if e["name"] not in pictures and e["name"] != "tone.wav"]
        check(all(e["state"] in (1, 2) for e in others), f"the other tiles: {[(e['name'], e['state']) for e in others]}")
        check(tiles["tone.wav"]["state"] == 3, "the sound's tile shows the play symbol")

        # A tile's check box ticks its file, and the page counts it.
        r = tiles["small.jpg"]["rect"]
        d.click(r[0] + 17, r[1] + 123)
        state = w.wait(lambda s: s["checked"] == 1, "one file checked")
        check(_by_name(_elements(w)[0])["small.jpg"]["checked"], "the tile shows its check mark")
        d.screenshot("tile-checked")

        # Rows again; "FileSize" sorts largest first, then smallest first.
        w.click("optListView")
        _wait_elements(w, lambda e, v: v.get("tiles") == 0, "the row view")
        w.click("FileSize")
        elements, _ = _wait_elements(w, lambda e, v: [x["size"] for x in e] == sorted((x["size"] for x in e), reverse=True),
                                     "largest first")
        check(elements[0]["name"] == "tone.wav", f"the largest file first: {elements[0]}")
        d.screenshot("size-descending")
        w.click("FileSize")
        elements, _ = _wait_elements(w, lambda e, v: [x["size"] for x in e] == sorted(x["size"] for x in e),
                                     "smallest first")
        check(elements[0]["name"] == "readme.txt", f"the smallest file first: {elements[0]}")
        d.screenshot("size-ascending")
        # Sorting keeps each row's record: the check mark stays with small.jpg.
        check(_by_name(elements)["small.jpg"]["checked"], "small.jpg keeps its check mark after the sorts")
        w.close()
    finally:
        unmap_drive(d, "m")


def case_results_sort_large(d, args):
    """The header sort over the 3,000 rows of ntfs-results.img: "FileSize" largest first, then smallest first, and "FileName"
    keeps its own direction (its first click sorts Z before A)."""
    from cases.main import MainWindow, map_drive, reset_hint, scan_volume, unmap_drive
    image = os.path.join(args.fixtures, "ntfs-results.img")
    if not os.path.exists(image):
        raise Skip("the fixture ntfs-results.img is missing")
    map_drive(d, "n", image, "RESULTS")
    reset_hint(d)
    try:
        w = MainWindow(d)
        state = scan_volume(d, w, "n")
        check(state["found"] > 2900, f"the scan found {state['found']} files")
        w.click("optListView")
        _wait_elements(w, lambda e, v: v.get("tiles") == 0, "the row view")

        # The list draws only the rows in sight; the dump gives digests of every shown row's order.
        from cases.results_large import fnv, wait_rows
        from cases.result_files import dump_lines
        files = [(f[0].rsplit("\\", 1)[-1], int(f[1])) for f in dump_lines(w, "#file")]
        check(len(files) == state["found"], f"{len(files)} files in the dump")
        sizes = [s for _, s in files]
        w.click("FileSize")
        _, _, seen = wait_rows(w, lambda r, i, e: r["shown"] == state["found"] and r["sizes"] == fnv(sorted(sizes, reverse=True)),
                               "largest first over every row")
        check([x["size"] for x in seen] == sorted(sizes, reverse=True)[:len(seen)], "the rows in sight are the largest")
        d.screenshot("size-descending")
        w.click("FileSize")
        wait_rows(w, lambda r, i, e: r["shown"] == state["found"] and r["sizes"] == fnv(sorted(sizes)), "smallest first")
        w.click("FileName")
        names = sorted((n for n, _ in files), reverse=True)
        wait_rows(w, lambda r, i, e: r["names"] == fnv(names), "names from Z to A")
        d.screenshot("name-descending")
        w.close()
    finally:
        unmap_drive(d, "n")


def case_results_pause(d, args):
    """Pause, resume and stop of a running scan: the tests' build hands each found file of
    ntfs-results.img over 10 ms late, so the scan runs for half a minute. Paused, the found count
    stands still over the fill's ticks; resumed, it grows again; stopped, the scan ends and every item
    the worker handed over is still listed."""
    from cases.main import MainWindow, map_drive, reset_hint, unmap_drive
    image = os.path.join(args.fixtures, "ntfs-results.img")
    if not os.path.exists(image):
        raise Skip("the fixture ntfs-results.img is missing")
    map_drive(d, "n", image, "RESULTS")
    reset_hint(d)
    try:
        w = MainWindow(d, extra_env={"DRAVOLIN_TEST_FOUND_PACE_MS": "10"})
        w.click("RecoverFileButton")
        w.wait(lambda s: s["page"] == 1, "page 1")
        rows, _ = w.rows("listDisk")
        ours = [r for r in rows if "N:" in r["text"]]
        check(ours, f"page 1 does not list N: {[r['text'] for r in rows]}")
        r = ours[0]["rect"]
        d.click(r[0] + 10, (r[1] + r[3]) // 2)
        w.click("btnNext_DiskListCtrl")
        w.wait(lambda s: s["page"] == 9 and s["scanning"] == 1 and s["found"] > 0, "a running scan with its first files")

        w.click("btnPause")
        _wait_elements(w, lambda e, v: v.get("paused") == 1, "the paused scan")
        check(w.visible("btnResume") and not w.visible("btnPause"), "paused: the resume button in place of pause")
        # What was handed over before the pause arrives within two ticks of the fill; then the count
        # stands still while three more ticks pass.
        ticks = _elements(w)[1]["ticks"]
        _wait_elements(w, lambda e, v: v["ticks"] >= ticks + 2, "two ticks of the fill")
        paused = w.state()
        _wait_elements(w, lambda e, v: v["ticks"] >= ticks + 5, "three more ticks of the fill")
        state = w.state()
        check(state["found"] == paused["found"] and state["scanning"] == 1,
              f"paused at {paused['found']} files, then {state['found']}")
        d.screenshot("paused")

        w.click("btnResume")
        state = w.wait(lambda s: s["found"] > paused["found"], "more files after the resume")
        check(w.visible("btnPause"), "resumed: the pause button is back")
        d.screenshot("resumed")

        w.click("btnStop")
        # The fill's last drain after the end lists what the worker handed over after the stop too.
        state = w.wait(lambda s: s["scanning"] == 0 and s["filling"] == 0 and s["listed"] == s["found"],
                       "the end of the stopped scan with every item listed")
        check(state["found"] > paused["found"], f"after the stop: {state}")
        check(not w.visible("btnStop") and not w.visible("btnPause"), "the scan buttons go at the end")
        d.screenshot("stopped")
        w.close()
    finally:
        unmap_drive(d, "n")


def case_results_long_path(d, args):
    """A path longer than its column ends with an ellipsis, and the pointer resting on it shows the
    whole path as a tool tip."""
    from cases.main import MainWindow, map_drive, reset_hint, scan_volume, unmap_drive
    image = os.path.join(args.fixtures, "documents.img")
    if not os.path.exists(image):
        raise Skip("fixture documents.img is missing (tests/fixtures/make-documents needs root and FUSE)")
    map_drive(d, "n", image, "DOCUMENTS")
    reset_hint(d)
    try:
        w = MainWindow(d)
        scan_volume(d, w, "n")
        w.click("optListView")
        elements, _ = _wait_elements(w, lambda e, v: "deep.txt" in _by_name(e), "the row of deep.txt")
        row = _by_name(elements)["deep.txt"]["rect"]
        column = w.control("FilePath")["rect"]
        y = (row[1] + row[3]) // 2
        # Nothing shows over the path before the pointer rests on it.
        subprocess.run(["xdotool", "mousemove", str(column[0] - 60), str(y)], env=d.env, check=True)
        time.sleep(1.5)
        before = [t for t in d.windows("tooltips_class32") if t["visible"]]
        subprocess.run(["xdotool", "mousemove", str((column[0] + column[2]) // 2), str(y)], env=d.env, check=True)
        deadline = time.time() + 10
        tips = []
        while time.time() < deadline and not tips:
            time.sleep(0.5)
            tips = [t for t in d.windows("tooltips_class32") if t["visible"]]
        shot = d.screenshot("tooltip")
        check(tips, "no tool tip shows over the cut path")
        tip = tips[0]["rect"]
        check(tip[2] - tip[0] > column[2] - column[0], f"the tool tip {tip} is not wider than the column {column}")
        check(not before or before[0]["rect"] != tip, "the tool tip was there before the pointer reached the path")
        w.close()
    finally:
        unmap_drive(d, "n")
