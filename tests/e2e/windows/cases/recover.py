"""Recovering from the results page: a deleted-file scan of a fixture NTFS volume shown as a drive
letter, one folder ticked and recovered with its former paths to another drive (byte-identical to
the fixture's manifest) after a question that carries the message caption, the scanned drive
refused as a destination, and a large file's recovery stopped by Stop and by the dialog's close
button, leaving no partial file."""

import hashlib
import shutil
import xml.etree.ElementTree as ET

from winlib import *  # noqa: F401,F403 (the helpers every case uses)

DIALOG = "DravolinDlg"


def _manifest(image):
    """The deleted files of the image: {path with slashes: (size, sha256)}."""
    files = {}
    with open(image + ".manifest", encoding="utf-8") as f:
        for line in f.read().splitlines():
            fields = line.split("\t")
            if len(fields) >= 4 and fields[3] == "deleted":
                files[fields[0]] = (int(fields[1]), fields[2])
    return files


def _sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def _layout_size(source, name):
    root = ET.parse(os.path.join(source, "skin", f"{name}.xml")).getroot()
    return ints(root.get("size"))


def _dialogs(d, size):
    """The visible skinned dialogs of a layout's size (the recovery dialog or a message box)."""
    return [w for w in d.windows(DIALOG) if w["visible"]
            and [w["rect"][2] - w["rect"][0], w["rect"][3] - w["rect"][1]] == size]


def _wait_dialog(d, size, what, timeout=60):
    """The dialog once two looks in a row agree on its place: a box seen between its creation and
    its centring would be answered at the wrong place, a click on whatever lies there."""
    deadline = time.time() + timeout
    last = None
    while time.time() < deadline:
        found = _dialogs(d, size)
        if found and last and found[0]["rect"] == last["rect"]:
            return found[0]
        last = found[0] if found else None
        time.sleep(0.2)
    raise Failure(f"{what} did not appear within {timeout} s")


def _wait_gone(d, size, what, timeout):
    """Waits until no dialog of the size is shown, then until the X server no longer shows the ones
    seen: a click on the next window there in the meantime would be lost (see Desktop.wait_x_gone)."""
    deadline = time.time() + timeout
    seen = []
    while time.time() < deadline:
        found = _dialogs(d, size)
        if not found:
            for rect in seen:
                d.wait_x_gone(rect)
            return
        seen = [dialog["rect"] for dialog in found]
        time.sleep(0.1)
    raise Failure(f"{what} did not go within {timeout} s")


def _dialog_dump(d, w):
    """The recovery dialog's control dump: (state, {name: [records]})."""
    if os.path.exists(w.dump_path):
        os.remove(w.dump_path)
    result = d.run(d.program("DravolinWindowProbe.exe"), "dump", DIALOG, timeout=60)
    check(result.returncode == 0, "the recovery dialog did not write its control dump")
    state, controls = {}, {}
    with open(w.dump_path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("#state "):
                state = {k: int(v) for k, v in (item.split("=") for item in line.split()[1:])}
                continue
            name, cls, rect, visible, enabled, text = (line.split("\t") + [""] * 6)[:6]
            controls.setdefault(name, []).append(dict(rect=ints(rect), visible=visible == "1", text=text))
    return state, controls


def _wait_drawn(d, box, step):
    """A screenshot of the box once its text is on the screen: the box has laid out its controls and
    takes clicks (a box shown under load may not have painted yet)."""
    x, y = box["rect"][:2]
    tl, tt, tr, tb = MessageBoxLayout(d.source).floats["context"]
    text = (x + tl, y + tt, x + tr, y + tb)
    deadline = time.time() + 20
    while True:
        shot = d.screenshot(step)
        if dark_share(shot, text) > 0.002:
            return shot
        check(time.time() < deadline, f"{step}: the box's text is not drawn")
        time.sleep(0.2)  # the next look at the screen, not a wait for the window


def _check_caption(d, box, step):
    """The box's caption band must carry a caption, white on blue."""
    layout = MessageBoxLayout(d.source)
    x, y = box["rect"][:2]
    shot = _wait_drawn(d, box, step)
    band = (x + 8, y + 4, x + layout.caption_close[0], y + layout.band_height - 4)
    light = 1 - dark_share(shot, band)
    check(light > 0.04, f"{step}: the caption band is empty ({light:.3f} of it light)")


def _answer(d, box, button):
    _wait_drawn(d, box, f"box-{button}")
    # The box must still be where it was drawn: the click goes to that place.
    now = [w for w in _dialogs(d, [box["rect"][2] - box["rect"][0], box["rect"][3] - box["rect"][1]])
           if w["rect"] == box["rect"]]
    check(bool(now), f"the box moved or went before its {button} was clicked: {box['rect']}")
    d.click(*centre(box["rect"], MessageBoxLayout(d.source).floats[button]))


def _tick_folder(d, w, key):
    from cases.results import _nodes
    w.click("optPathFilter")
    time.sleep(0.5)
    w.dump()
    nodes = _nodes(w)
    check(key in nodes, f"the folder tree shows no {key}: {sorted(nodes)[:12]}")
    d.click(*nodes[key]["box"])


def _untick_all(w):
    """Unticks every file through the tree's top node (the folder tree's root)."""
    from cases.results import _nodes
    w.dump()
    ticked = sorted((key for key, node in _nodes(w).items() if node["checked"]), key=len)
    if ticked:
        w.d.click(*_nodes(w)[ticked[0]]["box"])  # the highest ticked folder holds the others
    w.wait(lambda s: s["checked"] == 0, "nothing ticked", timeout=30)


def case_recover_folder(d, args):
    from cases.main import MainWindow, map_drive, reset_hint, scan_volume, unmap_drive
    image = os.path.abspath(os.path.join(args.build, "..", "fixtures", "ntfs-recover.img"))
    if not os.path.exists(image):
        raise Skip("the fixture ntfs-recover.img is missing")
    files = _manifest(image)
    message_size = _layout_size(d.source, "dlg_message")
    dialog_size = _layout_size(d.source, "dlg_recovering")
    out = os.path.join(d.artifacts, f"{d.case}-out")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    choice = os.path.join(d.artifacts, f"{d.case}-destination.txt")

    def choose(unix_or_windows, windows=False):
        path = unix_or_windows if windows else subprocess.run(
            ["winepath", "-w", unix_or_windows], env=d.env, capture_output=True, check=True).stdout.decode().strip()
        with open(choice, "w", encoding="utf-8") as f:
            f.write(path + "\n")

    root = map_drive(d, "n", image, "RECOVER")
    reset_hint(d)
    try:
        choice_windows = subprocess.run(["winepath", "-w", choice], env=d.env, capture_output=True,
                                        check=True).stdout.decode().strip()
        # Each copied chunk of the test build waits this long, so a stop lands inside the large file.
        saved = os.path.join(d.artifacts, f"{d.case}.srf")
        if os.path.exists(saved):
            os.remove(saved)
        saved_windows = subprocess.run(["winepath", "-w", saved], env=d.env, capture_output=True,
                                       check=True).stdout.decode().strip()
        w = MainWindow(d, extra_env={"DRAVOLIN_TEST_RECOVER_DESTINATION": choice_windows,
                                     "DRAVOLIN_TEST_RECOVER_CHUNK_MS": "20",
                                     "DRAVOLIN_TEST_FILE_CHOICE": saved_windows})
        state = scan_volume(d, w, "n")
        check(state["found"] == len(files), f"the scan lists {state['found']} of {len(files)} deleted files")

        # The scanned drive is refused as a destination, and nothing is written there.
        _tick_folder(d, w, "N:\\Docs\\")
        under = [p for p in files if p.startswith("Docs/")]
        w.wait(lambda s: s["checked"] == len(under), f"the {len(under)} files under Docs ticked", timeout=30)
        choose("N:\\out", windows=True)
        w.click("btnRestoreFiles")
        question = _wait_dialog(d, message_size, "the recovery question")
        _check_caption(d, question, "question")
        _answer(d, question, "btnYes")
        refusal = _wait_dialog(d, message_size, "the refusal of the scanned drive")
        d.screenshot("refused")
        check(not _dialogs(d, dialog_size), "the recovery dialog opened for the scanned drive")
        _answer(d, refusal, "btnClose")  # a box of one button has it in the cancel button's place
        _wait_gone(d, message_size, "the refusal", 20)
        check(not os.path.exists(os.path.join(root, "out")),
              "something was written to the scanned drive")

        # The folder to another drive, with its former paths.
        choose(out)
        w.click("btnRestoreFiles")
        _answer(d, _wait_dialog(d, message_size, "the recovery question"), "btnYes")
        _wait_dialog(d, dialog_size, "the recovery dialog")
        d.screenshot("recovering")
        _wait_gone(d, dialog_size, "the recovery dialog", 120)
        done = _wait_dialog(d, message_size, "the closing question")
        d.screenshot("done")
        _answer(d, done, "btnClose")  # no Explorer
        _wait_gone(d, message_size, "the closing question", 20)
        for path in under:
            target = os.path.join(out, *path.split("/"))
            check(os.path.exists(target), f"{path} was not recovered under its former folder")
            check(_sha256(target) == files[path][1], f"{path} differs from the original")
        written = sorted(os.path.relpath(os.path.join(r, f), out) for r, _, fs in os.walk(out) for f in fs)
        check(len(written) == len(under), f"more than the ticked files were written: {written}")

        # Saved, left and loaded again: the loaded list recovers the same bytes.
        from cases.result_files import expect_message
        w.click("SaveScanResultButton")
        expect_message(d, w, "SaveResultOk", "the save")
        w.click("btnPrev_ScanResult")
        w.wait(lambda s: s["page"] == 1 and s["found"] == 0, "page 1 after the results")
        w.click("btn_LoadData")
        w.wait(lambda s: s["page"] == 9 and s["filling"] == 0 and s["found"] == len(files),
               "the loaded results")
        _untick_all(w)
        _tick_folder(d, w, "N:\\Docs\\")
        w.wait(lambda s: s["checked"] == len(under), f"the {len(under)} loaded files under Docs ticked", timeout=30)
        again = os.path.join(d.artifacts, f"{d.case}-loaded")
        shutil.rmtree(again, ignore_errors=True)
        os.makedirs(again)
        choose(again)
        w.click("btnRestoreFiles")
        _answer(d, _wait_dialog(d, message_size, "the recovery question"), "btnYes")
        _wait_gone(d, dialog_size, "the recovery dialog", 120)
        _answer(d, _wait_dialog(d, message_size, "the closing question"), "btnClose")
        _wait_gone(d, message_size, "the closing question", 20)
        for path in under:
            target = os.path.join(again, *path.split("/"))
            check(os.path.exists(target) and _sha256(target) == files[path][1],
                  f"{path} recovered from the loaded list differs from the original")

        # A large file: Stop ends it within a second and leaves no partial file; then the same
        # through the dialog's close button.
        _untick_all(w)
        _tick_folder(d, w, "N:\\Big\\")
        w.wait(lambda s: s["checked"] == 1, "the large file ticked", timeout=30)
        for button in ("btnStop", "btnClose"):
            big = os.path.join(out, f"stopped-{button}")
            os.makedirs(big)
            choose(big)
            w.click("btnRestoreFiles")
            _wait_dialog(d, dialog_size, "the recovery dialog")
            state, controls = _dialog_dump(d, w)
            check(state.get("recovering") == 1, f"the recovery is not running: {state}")
            time.sleep(1)  # let the copy get well into the file
            check(os.listdir(big), "the large file is not being written")
            rect = [r for r in controls[button] if r["visible"]][-1]["rect"]
            d.screenshot(f"before-{button}")
            started = time.time()
            d.click((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2)
            _wait_gone(d, dialog_size, f"the recovery dialog after {button}", 10)
            took = time.time() - started
            d.screenshot(f"after-{button}")
            # Copied through to its end the file would take 15 s here; a stop ends it at the next chunk.
            print(f"{button}: the recovery ended {took:.1f} s after the click (pointer movement included)")
            check(took < 5, f"{button} took {took:.1f} s to end the recovery")
            check(not os.listdir(big), f"{button} left {os.listdir(big)}")
            check(not _dialogs(d, message_size), "a closing question came after a stopped recovery")
            check(w.state()["page"] == 9, "the results page was left")
        w.close()
    finally:
        unmap_drive(d, "n")
