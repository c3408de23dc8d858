"""FAT32, exFAT and NTFS images shown as drive letters, as a user scans them: the volume page names
each by its own boot sector with its own size (Wine names every mapped drive NTFS, with the host's
sizes), the deleted-file scan (mode 1) of the volume and the formatted scan (mode 2) of a formatted
one list what the headless driver lists, and every file comes back byte-identical to the driver's
recovery, under its former folder."""

import hashlib
import re
import shutil

from winlib import *  # noqa: F401,F403 (the helpers every case uses)

FILE_SYSTEMS = {
    "fat32": ("fat32.img", "fat32-formatted.img", "FAT32"),
    "exfat": ("exfat.img", "exfat-formatted.img", "exFAT"),
    "ntfs": ("ntfs.img", "ntfs-formatted.img", "NTFS"),
}


def _tree(folder):
    """{relative path with slashes: sha256} of every file under a folder."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder).replace(os.sep, "/")] = hashlib.sha256(f.read()).hexdigest()
    return files


def _driver(args, mode, image, out):
    """The headless driver's count and recovery (with former folders) of a mode."""
    env = dict(os.environ, DRAVOLIN_BUILD_ROOT=os.path.dirname(args.build))
    shutil.rmtree(out, ignore_errors=True)
    result = subprocess.run([os.path.join(args.source, "scripts", "scanimage"), "recover", "--mode", str(mode),
                             image, out, "--keep-paths"], capture_output=True, env=env)
    text = result.stdout.decode(errors="replace")
    found = re.findall(r"^recovered \d+ of (\d+)", text, re.M)
    check(result.returncode == 0 and found, f"scanimage failed: {text[-400:]!r} {result.stderr[-400:]!r}")
    return int(found[-1]), _tree(out)


def _size_mib(text):
    """The first size of a row's info text in MiB ("39M", "1.50G")."""
    m = re.search(r"(\d+(?:\.\d+)?)([MG])", text)
    check(m, f"no size in {text!r}")
    return float(m.group(1)) * (1024 if m.group(2) == "G" else 1)


def _scan(d, w, letter, mode_button, page, listing, next_button, fs_name, image, step):
    """Picks the drive on a mode's volume page (checking its file system and size there), starts the
    scan and waits for its end and the list's fill."""
    w.click(mode_button)
    w.wait(lambda s: s["page"] == page, f"page {page}")
    rows, controls = w.rows(listing)
    ours = [r for r in rows if f"{letter.upper()}:" in r["text"]]
    check(ours, f"page {page} does not list {letter.upper()}: {[r['text'] for r in rows]}")
    infos = [r for r in controls.get("diskInfo", []) if r["visible"] and abs(r["rect"][1] - ours[0]["rect"][1]) < 40]
    check(infos and fs_name in infos[0]["text"], f"the row does not show {fs_name}: {infos}")
    # The volume's own size, not the host's: at most the image's.
    image_mib = os.path.getsize(image) / (1 << 20)
    for size in re.findall(r"\d+(?:\.\d+)?[MG]", infos[0]["text"]):
        check(_size_mib(size) <= image_mib, f"the row shows {size}, more than the {image_mib:.0f} MiB volume")
    time.sleep(0.3)
    d.screenshot(f"{step}-volumes")
    r = ours[0]["rect"]
    d.click(r[0] + 10, (r[1] + r[3]) // 2)
    time.sleep(0.3)
    w.click(next_button)
    w.wait(lambda s: s["page"] == 9, "the results page")
    state = w.wait(lambda s: s["scanning"] == 0 and s["filling"] == 0 and s["listed"] == s["found"],
                   "the end of the scan and of the fill", timeout=240)
    d.screenshot(f"{step}-results")
    return state


def tick_all(d, w):
    """Ticks every file through the folder tree's top node (the list view shows no select-all box)."""
    from cases.results import _nodes
    if w.state()["checked"] == w.state()["found"]:
        return
    w.click("optPathFilter")
    time.sleep(0.5)
    w.dump()
    nodes = _nodes(w)
    check(nodes, "the folder tree shows no node")
    top = min(nodes, key=len)
    d.click(*nodes[top]["box"])
    w.wait(lambda s: s["checked"] == s["found"], "every file ticked through the tree's top node", timeout=60)


def _recover_all(d, w, out, choice, step):
    from cases.recover import _answer, _layout_size, _wait_dialog, _wait_gone
    message_size = _layout_size(d.source, "dlg_message")
    dialog_size = _layout_size(d.source, "dlg_recovering")
    tick_all(d, w)
    d.screenshot(f"{step}-ticked")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    path = subprocess.run(["winepath", "-w", out], env=d.env, capture_output=True, check=True).stdout.decode().strip()
    with open(choice, "w", encoding="utf-8") as f:
        f.write(path + "\n")
    w.click("btnRestoreFiles")
    _answer(d, _wait_dialog(d, message_size, "the recovery question"), "btnYes")  # with former folders
    _wait_gone(d, dialog_size, "the recovery dialog", 180)
    gone = time.time()
    done = _wait_dialog(d, message_size, "the closing question")
    print(f"{step}: the closing question came {time.time() - gone:.2f} s after the recovery dialog went")
    d.screenshot(f"{step}-done")
    _answer(d, done, "btnClose")
    _wait_gone(d, message_size, "the closing question", 20)
    return _tree(out)


def _case(d, args, kind):
    from cases.main import MainWindow, map_drive, reset_hint, unmap_drive
    deleted_name, formatted_name, fs_name = FILE_SYSTEMS[kind]
    fixtures = os.path.abspath(os.path.join(args.build, "..", "fixtures"))
    deleted, formatted = os.path.join(fixtures, deleted_name), os.path.join(fixtures, formatted_name)
    for image in (deleted, formatted):
        if not os.path.exists(image):
            raise Skip(f"the fixture {os.path.basename(image)} is missing")
    choice = os.path.join(d.artifacts, f"{d.case}-destination.txt")
    choice_windows = subprocess.run(["winepath", "-w", choice], env=d.env, capture_output=True,
                                    check=True).stdout.decode().strip()
    reset_hint(d)
    map_drive(d, "o", deleted, "DELETED")
    map_drive(d, "p", formatted, "FORMATTED")
    try:
        w = MainWindow(d, extra_env={"DRAVOLIN_TEST_RECOVER_DESTINATION": choice_windows})
        for mode, letter, image, buttons in (
                (1, "o", deleted, ("RecoverFileButton", 1, "listDisk", "btnNext_DiskListCtrl")),
                (2, "p", formatted, ("tabFormattedRy", 2, "listAllDisk", "btnNext_AllDiskListCtrl"))):
            step = f"mode{mode}"
            expected_count, expected = _driver(args, mode, image, os.path.join(d.artifacts, f"{d.case}-{step}-driver"))
            check(expected_count > 0, f"the driver finds nothing in {image}")
            state = _scan(d, w, letter, *buttons, fs_name, image, step)
            check(state["found"] == expected_count,
                  f"mode {mode}: the window lists {state['found']} files, the driver {expected_count}")
            written = _recover_all(d, w, os.path.join(d.artifacts, f"{d.case}-{step}-out"), choice, step)
            missing = sorted(set(expected) - set(written))
            differ = sorted(p for p in expected if p in written and written[p] != expected[p])
            check(not missing and not differ and len(written) == len(expected),
                  f"mode {mode}: missing {missing[:5]}, different {differ[:5]}, "
                  f"{len(written)} written for {len(expected)}")
            print(f"mode {mode}: {state['found']} files listed and {len(written)} recovered byte-exact")
            w.click("btnPrev_ScanResult")
            w.wait(lambda s: s["page"] == mode and s["found"] == 0, "the volume page after the results")
        w.close()
    finally:
        unmap_drive(d, "o")
        unmap_drive(d, "p")


def case_volumes_fat32(d, args):
    _case(d, args, "fat32")


def case_volumes_exfat(d, args):
    _case(d, args, "exfat")


def case_volumes_ntfs(d, args):
    _case(d, args, "ntfs")
