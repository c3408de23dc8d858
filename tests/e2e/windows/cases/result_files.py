"""Scan-result files, disk images and the deep scan's set-up in the main window: a scan saved, the
page left and the file loaded again; a disk image's type page, its refusals and a scan of two of
its formats; the advanced settings' range limiting a deep scan of a volume. The file dialogs are
answered by the test build's DRAVOLIN_TEST_FILE_CHOICE."""

from winlib import *  # noqa: F401,F403 (the helpers every case uses)
from cases.main import MainWindow, map_drive, reset_hint, scan_volume, unmap_drive


def windows_path(d, path):
    return subprocess.run(["winepath", "-w", path], env=d.env, capture_output=True,
                          check=True).stdout.decode().strip()


def fixture(args, name):
    path = os.path.join(args.build, "..", "fixtures", name)
    if not os.path.exists(path):
        raise Skip(f"the fixture {name} is missing")
    return os.path.abspath(path)


def dump_lines(w, tag):
    """The dump's extra lines of a tag ("#file", "#hit", "#typerow", "#message"), split at tabs."""
    w.dump()
    with open(w.dump_path, encoding="utf-8") as f:
        return [line.split("\t")[1:] for line in f.read().splitlines() if line.split("\t")[0] == tag]


def last_message(w):
    lines = dump_lines(w, "#message")
    return lines[0][0] if lines and lines[0] else ""


def scanimage(args, *arguments):
    result = subprocess.run([os.path.join(args.source, "scripts", "scanimage"), *arguments], capture_output=True,
                            env=dict(os.environ, DRAVOLIN_BUILD_ROOT=os.path.dirname(args.build)))
    check(result.returncode == 0, f"scanimage {arguments} failed: {result.stderr[-400:]!r}")
    return [line for line in result.stdout.decode().splitlines() if line and not line.startswith("found ")]


def boxes(d):
    return [b for b in d.windows("DravolinDlg") if b["visible"]]


def wait_box(d, what, timeout=60):
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = boxes(d)
        if found:
            time.sleep(0.5)
            return found[0]
        time.sleep(0.3)
    raise Failure(f"{what}: no dialog within {timeout} s")


def wait_no_box(d, what, timeout=30):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if not boxes(d):
            return
        time.sleep(0.3)
    raise Failure(f"{what}: the dialog stays open")


def answer_box(d, box, button="btnClose"):
    """Presses a button of the message box (one button stands in the cancel button's place)."""
    d.click(*centre(box["rect"], MessageBoxLayout(d.source).floats[button]))
    wait_no_box(d, "the message box")


def expect_message(d, w, key, what):
    box = wait_box(d, what)
    d.screenshot(key)
    check(last_message(w) == key, f"{what}: the box is {last_message(w)!r}, expected {key!r}")
    answer_box(d, box)


class DialogLayout:
    """Where the named floating controls of a dialog's layout are, in client coordinates."""

    def __init__(self, source, name):
        root = ET.parse(os.path.join(source, "skin", name + ".xml")).getroot()
        frame = root.find("VerticalLayout")
        band, body = frame[0], frame[1]
        height = int(band.get("height"))
        self.floats = {}
        for control in body:
            if control.get("float") == "true" and control.get("name"):
                x1, y1, x2, y2 = ints(control.get("pos"))
                self.floats[control.get("name")] = (x1, y1 + height, x2, y2 + height)


def case_result_files_save_load(d, args):
    image = fixture(args, "ntfs-scan.img")
    reset_hint(d)
    saved = os.path.join(d.artifacts, "result_files_save_load.srf")
    if os.path.exists(saved):
        os.remove(saved)
    map_drive(d, "m", image, "FIXTURE")
    try:
        w = MainWindow(d, {"DRAVOLIN_TEST_FILE_CHOICE": windows_path(d, saved)})
        state = scan_volume(d, w, "m")
        check(state["found"] > 0, "the scan found nothing to save")
        # scanimage shows the image as another drive letter and names the folder of orphans by its
        # key: the paths are compared without the letter, the window's folder name by its key.
        lost = lang_text(args.source, "UI", "LostDir")

        def listed():
            return sorted((f[0][2:].replace(lost, "LostDir"), f[1]) for f in dump_lines(w, "#file"))

        scanned = listed()
        expected = sorted((l[0][2:], l[1]) for l in (line.split("\t") for line in
                                                      scanimage(args, "list", "--mode", "1", image)))
        check(scanned == expected, "the results page is not what scanimage lists: only the window "
              f"{sorted(set(scanned) - set(expected))}, only scanimage {sorted(set(expected) - set(scanned))}")
        w.click("SaveScanResultButton")
        expect_message(d, w, "SaveResultOk", "the save")
        check(os.path.getsize(saved) > 9, "the saved file is empty")
        # Back to page 1: the page is empty again; the load fills it with the same files.
        w.click("btnPrev_ScanResult")
        state = w.wait(lambda s: s["page"] == 1, "page 1 after the results")
        check(state["found"] == 0, "leaving the results page kept the files")
        w.click("btn_LoadData")
        state = w.wait(lambda s: s["page"] == 9 and s["filling"] == 0 and s["listed"] == s["found"]
                       and s["found"] > 0, "the loaded results")
        time.sleep(0.5)
        d.screenshot("loaded")
        loaded = listed()
        check(loaded == scanned, f"the loaded list differs: {len(loaded)} files against {len(scanned)}")
        check(state["mode"] == 1, f"the load left mode {state['mode']}")
        w.close()
    finally:
        unmap_drive(d, "m")


def _type_text(source, name):
    """A type row's language text; the language file may key a format in its own case (SQLite)."""
    try:
        return lang_text(source, "UI", name)
    except KeyError:
        for key in ("FILE_TYPE_SQLite",):
            if key.lower() == name.lower():
                return lang_text(source, "UI", key)
        raise


def tick_rows(d, w, formats):
    rows = {r[0]: r for r in dump_lines(w, "#typerow")}
    for name in formats:
        check(name in rows, f"the type page has no row {name}: {sorted(rows)}")
        r = ints(rows[name][2])
        d.click(r[0] + 16, (r[1] + r[3]) // 2)
        time.sleep(0.3)
    rows = {r[0]: r for r in dump_lines(w, "#typerow")}
    ticked = sorted(name for name, r in rows.items() if r[1] == "4")
    check(ticked == sorted(formats), f"ticked rows: {ticked}")


def case_result_files_image(d, args):
    image = fixture(args, "carve.img")
    reset_hint(d)
    w = MainWindow(d, {"DRAVOLIN_TEST_FILE_CHOICE": windows_path(d, image)})
    w.click("OrkuReocverButton")
    w.wait(lambda s: s["page"] == 6, "page 6")
    w.click("btn_LoadVirtualDisk")
    w.wait(lambda s: s["page"] == 7, "the type page")
    time.sleep(0.5)
    d.screenshot("types")
    rows = dump_lines(w, "#typerow")
    names = [r[0] for r in rows]
    for name in ("FILE_TYPE_JPG", "FILE_TYPE_PNG", "FILE_TYPE_ZIP"):
        check(name in names, f"the type page does not list {name}: {names}")
    check(all(r[1] == "0" for r in rows), "a type row starts ticked")
    texts = [_type_text(args.source, name) for name in names]
    check(texts == sorted(texts, reverse=True), f"the rows are not sorted by their texts: {texts}")
    # An image has no advanced settings, and nothing ticked starts nothing.
    w.click("btn_AdvSetting")
    expect_message(d, w, "NoSupportVirtualDisk", "the advanced settings of an image")
    w.click("btnNext_TypeList")
    expect_message(d, w, "SelectRecoverType", "next with no type ticked")
    check(w.state()["page"] == 7, "next with nothing ticked left the type page")
    formats = ["FILE_TYPE_JPG", "FILE_TYPE_PNG"]
    tick_rows(d, w, formats)
    d.screenshot("ticked")
    w.click("btnNext_TypeList")
    w.wait(lambda s: s["page"] == 9, "the results page")
    state = w.wait(lambda s: s["scanning"] == 0 and s["filling"] == 0 and s["listed"] == s["hits"],
                   "the end of the deep scan", timeout=180)
    d.screenshot("found")
    hits = sorted((h[0], int(h[1]), int(h[2])) for h in dump_lines(w, "#hit"))
    expected = sorted((l[0], int(l[1]), int(l[2])) for l in
                      (line.split("\t") for line in scanimage(args, "list", "--mode", "6", image, "--types",
                                                               ",".join(formats))))
    check(hits and hits == expected, f"the window found {hits}, scanimage {expected}")
    # The fixture's JPG and PNG files are all there, each at its place.
    with open(image + ".manifest", encoding="utf-8") as f:
        placed = [line.split("\t") for line in f.read().splitlines() if line]
    wanted = {int(p[6]) for p in placed if p[4] in formats}
    check(wanted <= {h[1] for h in hits}, f"hits miss the fixture's files at {sorted(wanted - {h[1] for h in hits})}")
    # A result of an image is not saved.
    w.click("SaveScanResultButton")
    expect_message(d, w, "NoSupportSaveVhdResult", "saving an image's results")
    check(state["mode"] == 6, "the deep scan ran in another mode")
    w.close()


def type_into(d, window_rect, place, text):
    d.click(*centre(window_rect, place))
    time.sleep(0.3)
    subprocess.run(["xdotool", "key", "ctrl+a", "BackSpace"], env=d.env, check=True)
    subprocess.run(["xdotool", "type", "--delay", "60", text], env=d.env, check=True)
    time.sleep(0.3)


def case_result_files_range(d, args):
    image = fixture(args, "carve.img")
    reset_hint(d)
    map_drive(d, "n", image, "CARVE")
    try:
        w = MainWindow(d)
        w.click("OrkuReocverButton")
        w.wait(lambda s: s["page"] == 6, "page 6")
        rows, _ = w.rows("listHDAndPart")
        ours = [r for r in rows if "N:" in r["text"]]
        check(ours, f"page 6 does not list N: {[r['text'] for r in rows]}")
        r = ours[0]["rect"]
        d.click(r[0] + 10, (r[1] + r[3]) // 2)
        time.sleep(0.3)
        w.click("btnNext_HDPartListCtrl")
        w.wait(lambda s: s["page"] == 7, "the type page")
        tick_rows(d, w, ["FILE_TYPE_JPG", "FILE_TYPE_ZIP"])
        w.click("btn_AdvSetting")
        dialog = wait_box(d, "the advanced settings")
        layout = DialogLayout(args.source, "dlg_adv_setting")
        check(dialog["rect"][2] - dialog["rect"][0] == 480, "the settings dialog is not the layout's width")
        # A range of 0 MB is refused and the dialog stays.
        type_into(d, dialog["rect"], layout.floats["beginScanPos"], "0")
        type_into(d, dialog["rect"], layout.floats["ScanSize"], "0")
        d.click(*centre(dialog["rect"], layout.floats["btnAdd"]))
        time.sleep(1)
        d.screenshot("zero-length")
        shown = boxes(d)
        check(len(shown) == 2, f"a range of 0 MB was taken ({len(shown)} dialogs)")
        box = [b for b in shown if b["rect"] != dialog["rect"]][0]
        answer_box_only(d, box)
        # The first MB: its JPG files lie inside it, the ZIP files past it.
        type_into(d, dialog["rect"], layout.floats["ScanSize"], "1")
        d.click(*centre(dialog["rect"], layout.floats["btnAdd"]))
        time.sleep(0.8)
        d.screenshot("range")
        d.click(*centre(dialog["rect"], layout.floats["btnScan"]))
        w.wait(lambda s: s["page"] == 9, "the results page after the settings")
        w.wait(lambda s: s["scanning"] == 0 and s["filling"] == 0 and s["listed"] == s["hits"],
               "the end of the deep scan", timeout=180)
        d.screenshot("found")
        hits = [(h[0], int(h[1]), int(h[2])) for h in dump_lines(w, "#hit")]
        check(hits, "the range scan found nothing")
        check(all(h[1] < 1048576 for h in hits), f"hits outside the range: {[h for h in hits if h[1] >= 1048576]}")
        with open(image + ".manifest", encoding="utf-8") as f:
            placed = [line.split("\t") for line in f.read().splitlines() if line]
        inside = {int(p[6]) for p in placed if p[4] == "FILE_TYPE_JPG"}
        check(inside <= {h[1] for h in hits}, f"the range scan missed {sorted(inside - {h[1] for h in hits})}")
        w.close()
    finally:
        unmap_drive(d, "n")


def answer_box_only(d, box):
    """Closes one message box while the dialog under it stays."""
    d.click(*centre(box["rect"], MessageBoxLayout(d.source).floats["btnClose"]))
    deadline = time.time() + 20
    while time.time() < deadline and any(b["rect"] == box["rect"] for b in boxes(d)):
        time.sleep(0.3)
