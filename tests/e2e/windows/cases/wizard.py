"""The lost-partition search wizard of page 5 ("btnDeepScanPart") on a fixture disk whose partition
table was cleared, mapped as the test build's drive 0: the drive list, the deep search with its rows,
"btnScan" listing the chosen partition's files, and every way of closing during a search."""

from winlib import *  # noqa: F401,F403 (the helpers every case uses)
from cases.main import MainWindow, reset_hint

WIZARD = "DravolinDlg"
WIZARD_HEIGHT = 380  # the layout's height; the message boxes of the same class are lower


def wizard_windows(d):
    return [w for w in d.windows(WIZARD) if w["visible"] and w["rect"][3] - w["rect"][1] == WIZARD_HEIGHT]


def message_boxes(d):
    return [w for w in d.windows(WIZARD) if w["visible"] and w["rect"][3] - w["rect"][1] != WIZARD_HEIGHT]


def wait_for(what, condition, timeout=60):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.3)
    raise Failure(f"{what}: not within {timeout} s")


class Wizard:
    """The wizard's control dump, written to the main window's dump file (the same variable)."""

    def __init__(self, w):
        self.w = w
        self.d = w.d
        self.window = wait_for("the wizard", lambda: wizard_windows(self.d))[0]

    def dump(self):
        if os.path.exists(self.w.dump_path):
            os.remove(self.w.dump_path)
        result = self.d.run(self.d.program("DravolinWindowProbe.exe"), "dumpany", WIZARD, timeout=60)
        check(result.returncode == 0, "the wizard did not write its control dump")
        state, rows, controls = {}, {}, {}
        with open(self.w.dump_path, encoding="utf-8") as f:
            for line in f.read().splitlines():
                if line.startswith("#state "):
                    state = {k: int(v) for k, v in (item.split("=") for item in line.split()[1:])}
                elif line.startswith("#row\t"):
                    _, listing, _, rect, *texts = line.split("\t")
                    rows.setdefault(listing, []).append(dict(rect=ints(rect), texts=texts))
                else:
                    name, cls, rect, visible, enabled, text = (line.split("\t") + [""] * 6)[:6]
                    controls.setdefault(name, []).append(dict(cls=cls, rect=ints(rect), visible=visible == "1",
                                                              text=text))
        return state, rows, controls

    def visible(self, name, controls):
        return [c for c in controls.get(name, []) if c["visible"]]

    def click(self, name, text=None):
        _, _, controls = self.dump()
        found = [c for c in self.visible(name, controls) if text is None or c["text"] == text]
        check(found, f"the wizard shows no {name} {text or ''}")
        r = found[0]["rect"]
        self.d.click((r[0] + r[2]) // 2, (r[1] + r[3]) // 2)

    def click_row(self, row):
        r = row["rect"]
        self.d.click(r[0] + 20, (r[1] + r[3]) // 2)
        time.sleep(0.3)


def answer_box(d, button, what):
    """Clicks a button of the message box that comes up, read from the box's layout; its text first."""
    box = wait_for(what, lambda: message_boxes(d), timeout=120)[0]
    time.sleep(0.5)
    layout = MessageBoxLayout(d.source)
    d.click(*centre(box["rect"], layout.floats[button]))
    # Gone, and the wizard under it (when it is still open) takes input again.
    wait_for(f"the end of {what}",
             lambda: not message_boxes(d) and all(w["enabled"] for w in wizard_windows(d)))
    d.wait_x_gone(box["rect"])
    return box


def start_on_disk(d, args, image):
    reset_hint(d)
    windows_disk = subprocess.run(["winepath", "-w", image], env=d.env, capture_output=True,
                                  check=True).stdout.decode().strip()
    w = MainWindow(d, {"DRAVOLIN_TEST_DISK0": windows_disk})
    w.click("PartitionLostButton")
    w.wait(lambda s: s["page"] == 5, "page 5")
    w.click("btnDeepScanPart")
    return w, Wizard(w)


def choose_disk_and_search(wizard):
    state, rows, controls = wizard.dump()
    disks = [r for r in rows.get("listDisk", []) if r["texts"][0].startswith("HD0: ")]
    check(disks, f"step 1 does not list the mapped drive 0: {rows.get('listDisk')}")
    check(state["step"] == 0 and wizard.visible("btnNext", controls) and not wizard.visible("btnPrev", controls),
          f"the wizard does not open on step 1: {state}")
    wizard.click_row(disks[0])
    wizard.click("btnNext")
    return disks[0]


def case_wizard_deep_search(d, args):
    image = os.path.join(args.build, "..", "fixtures", "lost-ntfs-pair.img")
    if not os.path.exists(image):
        raise Skip("the fixture lost-ntfs-pair.img is missing")
    image = os.path.abspath(image)
    layout = [l.split("\t") for l in open(image + ".layout").read().splitlines() if l and not l.startswith("#")]
    w, wizard = start_on_disk(d, args, image)
    # Next without a drive: "SelectDisk", and the wizard stays on step 1.
    wizard.click("btnNext")
    answer_box(d, "btnClose", "the SelectDisk box")
    check(wizard.dump()[0]["step"] == 0, "next without a drive left step 1")
    time.sleep(0.3)
    d.screenshot("disks")
    disk = choose_disk_and_search(wizard)
    # A drive under a gigabyte shows its megabytes.
    size_mb = f"{os.path.getsize(image) // (1 << 20)} MB"
    check(disk["texts"][1] == size_mb, f"the drive's size column reads {disk['texts'][1]!r}, not {size_mb!r}")
    # The search ends with "FoundLostDrive"; both partitions are listed once each.
    box = wait_for("the FoundLostDrive box", lambda: message_boxes(d), timeout=120)[0]
    time.sleep(0.5)
    d.screenshot("found-box")
    d.click(*centre(box["rect"], MessageBoxLayout(d.source).floats["btnClose"]))
    wait_for("the end of the FoundLostDrive box",
             lambda: not message_boxes(d) and all(w["enabled"] for w in wizard_windows(d)))
    d.wait_x_gone(box["rect"])
    state, rows, controls = wizard.dump()
    found = rows.get("listLostDisk", [])
    check(state["step"] == 1 and state["running"] == 0, f"the search has not ended on step 2: {state}")
    check(state["count"] == len(layout) == len(found),
          f"the wizard counts {state['count']} and lists {[r['texts'] for r in found]}, the disk had {layout}")
    # The rows come in the order the search found the partitions, the order scanimage counts them in.
    check(sorted(r["texts"][0] for r in found) == sorted(f"{label} (*:\\)" for _, _, _, label, _ in layout),
          f"the rows {[r['texts'] for r in found]} do not name the partitions {layout}")
    check(all(r["texts"][1] == "NTFS" and r["texts"][2].endswith(" MB") for r in found),
          f"the rows {[r['texts'] for r in found]} do not show NTFS and a size")
    check(wizard.visible("btnScan", controls) and not wizard.visible("btnStop", controls)
          and not wizard.visible("ScanHDProgressCtl", controls), "step 2 does not offer btnScan after the search")
    time.sleep(0.3)
    d.screenshot("found")
    # "btnScan" without a row: "SelectLostPartition", the wizard stays.
    wizard.click("btnScan")
    answer_box(d, "btnClose", "the SelectLostPartition box")
    check(wizard_windows(d), "btnScan without a row closed the wizard")
    # The second partition, chosen: the wizard closes and the results page lists its files.
    wizard.click_row(found[1])
    d.screenshot("chosen")
    wizard.click("btnScan")
    wait_for("the wizard's end", lambda: not wizard_windows(d), timeout=30)
    w.wait(lambda s: s["page"] == 9, "the results page")
    state = w.wait(lambda s: s["scanning"] == 0 and s["filling"] == 0 and s["listed"] == s["found"],
                   "the end of the listing", timeout=120)
    expected = subprocess.run([os.path.join(args.source, "scripts", "scanimage"), "list", "--mode", "5",
                               "--partition", "1", image], capture_output=True,
                              env=dict(os.environ, DRAVOLIN_BUILD_ROOT=os.path.dirname(args.build)))
    counts = [l for l in expected.stdout.decode().splitlines() if l.startswith("found ")]
    check(counts, f"scanimage printed no count: {expected.stdout[-300:]!r}")
    check(state["found"] == int(counts[-1].split()[1]) and state["found"] > 0,
          f"the window lists {state['found']} files, scanimage finds {counts[-1]} on the second partition")
    time.sleep(0.4)
    d.screenshot("listed")
    # Back from the results: page 5 lists every partition the search found, each once.
    w.click("btnPrev_ScanResult")
    w.wait(lambda s: s["page"] == 5 and s["found"] == 0, "page 5 after the results")
    listed, _ = w.rows("listLostDisk")
    names = [r["text"] for r in listed]
    for _, _, _, label, _ in layout:
        check(sum(1 for n in names if n.startswith(f"{label} ")) == 1, f"page 5 does not list {label} once: {names}")
    time.sleep(0.3)
    d.screenshot("page5")
    w.close()


def case_wizard_close_during_search(d, args):
    source = os.path.join(args.build, "..", "fixtures", "lost-ntfs-pair.img")
    if not os.path.exists(source):
        raise Skip("the fixture lost-ntfs-pair.img is missing")
    # The same partitions at the front of a drive of 8 TiB (sparse): its search reads millions of places,
    # minutes of work, so it still runs through every step below.
    image = os.path.join(d.artifacts, "wizard-large-disk.img")
    subprocess.run(["cp", "--sparse=always", os.path.abspath(source), image], check=True)
    subprocess.run(["truncate", "-s", "8T", image], check=True)
    try:
        w, wizard = start_on_disk(d, args, image)
        choose_disk_and_search(wizard)
        def searching():
            state = wizard.dump()[0]
            return state["rows"] >= 1 and state["running"] == 1
        wait_for("the search's first rows", searching)
        time.sleep(0.3)
        d.screenshot("searching")
        # Esc asks; "no" keeps the wizard and its search.
        d.key("Escape")
        answer_box(d, "btnClose", "the ScanningHD question after Esc")
        state = wizard.dump()[0]
        check(wizard_windows(d) and state["running"] == 1, f"no to the question did not keep the search: {state}")
        # Alt+F4 asks the same; "yes" stops the search and closes the wizard within seconds.
        d.key("alt+F4")
        answer_box(d, "btnYes", "the ScanningHD question after Alt+F4")
        started = time.time()
        wait_for("the wizard's end after yes", lambda: not wizard_windows(d), timeout=15)
        check(time.time() - started < 10, "the wizard took more than 10 s to close")
        check(not message_boxes(d), "a box came up after the wizard closed")
        # The program answers: its page is still 5, and the wizard opens again and closes by Esc at
        # once while no search runs.
        check(w.state()["page"] == 5, "the main window left page 5")
        w.click("btnDeepScanPart")
        wizard = Wizard(w)
        check(wizard.dump()[0]["step"] == 0, "the wizard did not open again on step 1")
        d.key("Escape")
        wait_for("the wizard's end after Esc", lambda: not wizard_windows(d), timeout=15)
        check(not message_boxes(d), "Esc without a search asked a question")
        # The window takes input again: a mode tab opens its page.
        w.click("tabDeletedFileRy")
        w.wait(lambda s: s["page"] == 1, "page 1 after the wizard", timeout=30)
        time.sleep(0.5)
        d.screenshot("closed")
        w.close()
    finally:
        if os.path.exists(image):
            os.remove(image)


def case_wizard_nothing_found(d, args):
    # A blank drive: the search ends with "NoPartitionCanRecovered" and offers nothing to scan; back to
    # step 1, the found list is empty.
    image = os.path.join(d.artifacts, "wizard-blank-disk.img")
    subprocess.run(["truncate", "-s", "0", image], check=True)
    subprocess.run(["truncate", "-s", "200M", image], check=True)
    try:
        w, wizard = start_on_disk(d, args, image)
        choose_disk_and_search(wizard)
        box = wait_for("the NoPartitionCanRecovered box", lambda: message_boxes(d), timeout=120)[0]
        time.sleep(0.5)
        d.screenshot("nothing-box")
        d.click(*centre(box["rect"], MessageBoxLayout(d.source).floats["btnClose"]))
        wait_for("the end of the box", lambda: not message_boxes(d) and all(x["enabled"] for x in wizard_windows(d)))
        d.wait_x_gone(box["rect"])
        state, rows, controls = wizard.dump()
        check(state["step"] == 1 and state["count"] == 0 and not rows.get("listLostDisk"),
              f"a blank drive listed partitions: {state} {rows.get('listLostDisk')}")
        check(not wizard.visible("btnScan", controls) and not wizard.visible("btnStop", controls)
              and wizard.visible("btnPrev", controls), "step 2 of a blank drive offers the wrong buttons")
        time.sleep(0.3)
        d.screenshot("nothing")
        # Back without a running search: no question, step 1 with its next button.
        wizard.click("btnPrev")
        wait_for("step 1 again", lambda: wizard.dump()[0]["step"] == 0)
        check(not message_boxes(d), "back from a finished search asked a question")
        _, _, controls = wizard.dump()
        check(wizard.visible("btnNext", controls) and not wizard.visible("btnPrev", controls),
              "step 1 does not show its next button again")
        wizard.click("btnClose", lang_text(args.source, "UI", "WizardClose"))
        wait_for("the wizard's end", lambda: not wizard_windows(d), timeout=15)
        w.close()
    finally:
        if os.path.exists(image):
            os.remove(image)
