"""The phone pages of the main window (the tests' build opens them on request, since no page of the
program does) against the fake adb and nc of the phone tests: connecting, copying the phone's message
database through its card and listing its rows, the deleted one among them, keeping only the deleted
rows, and exporting the list through the recording "ExportExcel.dll"."""

import sqlite3

from winlib import *  # noqa: F401,F403 (the helpers every case uses)
from cases.main import MAIN, MainWindow, reset_hint

# The fakes and the databases the program carves lie in the program's own folder, which every case
# shares: one phone case at a time.
EXCLUSIVE = "phone_program_folder"

SMS_DB = "/data/data/com.android.providers.telephony/databases/mmssms.db"


def windows_path(d, path):
    return subprocess.run(["winepath", "-w", path], env=d.env, capture_output=True,
                          check=True).stdout.decode().strip()


def make_sms_database(path):
    """A message database as the phone keeps it, one row deleted with secure deletion off, so that its
    cell stays in the page's free space."""
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.executescript(
        "PRAGMA secure_delete=OFF;"
        "CREATE TABLE sms (_id INTEGER PRIMARY KEY, thread_id INTEGER, address TEXT, date INTEGER, "
        "type INTEGER, body TEXT);"
        "INSERT INTO sms VALUES (1, 1, '10086', 1700000000000, 1, 'kept on the phone');"
        "INSERT INTO sms VALUES (2, 1, '10010', 1700000100000, 2, 'deleted on the phone');"
        "INSERT INTO sms VALUES (3, 1, '95588', 1700000200000, 1, 'the last one');"
        "DELETE FROM sms WHERE _id=2;")
    db.commit()
    db.close()


class FakePhone:
    """The fakes in the program's "ADBshell" folder and the recording export library beside the
    program, a scenario folder of the case's own; removed again by clean()."""

    def __init__(self, d):
        self.d = d
        self.tools = os.path.join(d.build, "ADBshell")
        self.library = os.path.join(d.build, "ExportExcel.dll")
        os.makedirs(self.tools, exist_ok=True)
        for name in ("adb.exe", "nc.exe"):
            shutil.copy(os.path.join(d.build, "fakes", name), os.path.join(self.tools, name))
        shutil.copy(os.path.join(d.build, "fakes", "ExportExcel.dll"), self.library)
        self.scenario = os.path.join(d.artifacts, f"{d.case}-phone")
        shutil.rmtree(self.scenario, ignore_errors=True)
        os.makedirs(os.path.join(self.scenario, "card"))
        self.record = os.path.join(self.scenario, "export.txt")
        self.set("scenario.txt", "device=found\nrooted=1\nbusybox=1\nsdcard=1\n")
        self.set("partitions.txt", "major minor  #blocks  name\n\n 179        0    7634944 mmcblk0\n")
        self.set("mount.txt", "rootfs / rootfs ro 0 0\n/dev/block/mmcblk0p25 /data ext4 rw 0 0\n")
        self.set("df.txt", "Filesystem  Size  Used  Free  Blksize\n/data  3.0M  1.0M  2.0M  4096\n")

    def set(self, name, text):
        with open(os.path.join(self.scenario, name), "w", newline="\n") as f:
            f.write(text)

    def env(self):
        return {"DRAVOLIN_FAKE_PHONE": windows_path(self.d, self.scenario),
                "DRAVOLIN_EXPORT_RECORD": windows_path(self.d, self.record)}

    def journal(self):
        path = os.path.join(self.scenario, "journal.txt")
        return open(path, encoding="utf-8", errors="replace").read().splitlines() if os.path.exists(path) else []

    def clean(self):
        shutil.rmtree(self.tools, ignore_errors=True)
        if os.path.exists(self.library):
            os.remove(self.library)


def phone_rows(w, list_name):
    """The rows of a phone result list from the control dump: dicts of index, shown, deleted, cells."""
    rows = []
    state, _ = w.dump()
    with open(w.dump_path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("#phonerow\t"):
                fields = line.split("\t")
                if fields[1] == list_name:
                    rows.append(dict(index=int(fields[2]), shown=fields[3] == "1", deleted=fields[4] == "1",
                                     cells=fields[5:]))
    return rows


def answer_box(d, button):
    """Presses a button of the message box that is shown, and waits until it has gone."""
    box = d.wait_window("DravolinDlg")
    time.sleep(0.5)
    layout = MessageBoxLayout(d.source)
    d.click(*centre(box["rect"], layout.floats[button]))
    deadline = time.time() + 20
    while time.time() < deadline and [b for b in d.windows("DravolinDlg") if b["visible"]]:
        time.sleep(0.3)
    check(not [b for b in d.windows("DravolinDlg") if b["visible"]], f"the message box stayed after {button}")


def open_phone_pages(d, w):
    check(d.run(d.program("DravolinWindowProbe.exe"), "phone", MAIN).returncode == 0,
          "the request to open the phone pages was not taken")


def case_phone_messages(d, args):
    reset_hint(d)
    phone = FakePhone(d)
    try:
        database = os.path.join(phone.scenario, "mmssms.db")
        make_sms_database(database)
        phone.set("serve.txt", f"{SMS_DB}={windows_path(d, database)}\n")
        w = MainWindow(d, extra_env=phone.env())
        open_phone_pages(d, w)
        w.wait(lambda s: s["page"] in (13, 14), "the connecting page")
        w.wait(lambda s: s["page"] == 14, "the connected page", timeout=90)
        time.sleep(0.5)
        d.screenshot("connected")
        journal = phone.journal()
        check(any("adb shell" in l for l in journal) and any("phone> su" in l for l in journal),
              f"connecting did not reach the phone's root shell: {journal}")

        w.click("btn_MobileRecoverSms")
        w.wait(lambda s: s["page"] == 20, "the results page of the messages", timeout=120)
        time.sleep(0.5)
        d.screenshot("messages")
        rows = phone_rows(w, "listSQLiteSms")
        bodies = {r["cells"][4]: r for r in rows if len(r["cells"]) >= 5}
        check(set(bodies) >= {"kept on the phone", "deleted on the phone", "the last one"},
              f"the list does not hold the three messages: {rows}")
        check(bodies["deleted on the phone"]["deleted"] and not bodies["kept on the phone"]["deleted"],
              f"the deleted message is not the one marked: {rows}")
        deleted = bodies["deleted on the phone"]["cells"]
        check(deleted[2] == "10010" and deleted[1] == lang_text(args.source, "UI", "SmsOutBox"),
              f"the deleted message lost its address or type: {deleted}")
        check(deleted[3].startswith("2023-11-1"), f"the deleted message's date is not its own: {deleted}")
        status = w.control("label_MobileBottomStatus")["text"]
        check("3" in status and "1" in status, f"the status does not count the rows: {status!r}")
        journal = phone.journal()
        check(any("adb pull /mnt/sdcard/yoq_s.db" in l for l in journal), f"no copy through the card: {journal}")
        check(not os.path.exists(os.path.join(phone.scenario, "card", "yoq_s.db")),
              "the copy on the phone's card was left behind")

        # Only the deleted rows.
        w.click("check_ShowDelete")
        deadline = time.time() + 20
        while time.time() < deadline:
            shown = [r for r in phone_rows(w, "listSQLiteSms") if r["shown"]]
            if len(shown) == 1:
                break
            time.sleep(0.3)
        check(len(shown) == 1 and shown[0]["deleted"], f"the filter did not keep the deleted row alone: {shown}")
        time.sleep(0.3)
        d.screenshot("deleted-only")
        w.click("check_ShowDelete")
        deadline = time.time() + 20
        while time.time() < deadline and len([r for r in phone_rows(w, "listSQLiteSms") if r["shown"]]) != 3:
            time.sleep(0.3)
        check(len([r for r in phone_rows(w, "listSQLiteSms") if r["shown"]]) == 3, "unchecking did not show every row")

        # Export: the library gets the header and every row, and the window says it succeeded.
        w.click("btn_MobileExport")
        d.wait_window("DravolinDlg")
        time.sleep(0.5)
        d.screenshot("exported")
        answer_box(d, "btnClose")
        check(os.path.exists(phone.record), "the export library was not called")
        lines = open(phone.record, encoding="utf-8").read().splitlines()
        headers = [l for l in lines if l.startswith("header ")]
        check(len(headers) == 5 and headers[4].endswith(lang_text(args.source, "UI", "MobileColumnBody")),
              f"the export's headers are not the list's: {headers}")
        check("cell 3 1 4 deleted on the phone" in lines or any(l.startswith("cell 3 ") and l.endswith("deleted on the phone") for l in lines),
              f"the deleted message is not exported: {lines}")
        check(len([l for l in lines if l.startswith("cell ")]) == 15, f"the export does not hold 3 rows of 5 cells: {lines}")

        # Back to the choice, and the phone's storage list: the data partition with its size.
        w.click("btn_MobileBackToSelect")
        w.wait(lambda s: s["page"] == 14, "the connected page again")
        w.click("btn_MobileListDisk")
        w.wait(lambda s: s["page"] == 17, "the storage list", timeout=90)
        time.sleep(0.5)
        d.screenshot("storage")
        texts = [r["text"] for r in w.dump()[1].get("lableMobileDiskInfo", []) if r["visible"]]
        check(any("3.00" in t for t in texts), f"the storage list does not show the 3 MB data partition: {texts}")
        w.close()
    finally:
        phone.clean()


def make_partition_image(path, database):
    """A 3 MiB data partition of random bytes holding the message database at 1 MiB."""
    with open(database, "rb") as f:
        db = f.read()
    rng = __import__("random").Random(52330)
    image = bytearray(rng.getrandbits(8) for _ in range(3 * 1024 * 1024))
    image[1024 * 1024:1024 * 1024 + len(db)] = db
    with open(path, "wb") as f:
        f.write(image)


def folder_dialog_selection(d):
    """The name the folder dialog's edit box shows: the folder selected in its tree."""
    return next((text for cls, _, text in d.children("#32770") if cls == "Edit"), None)


def walk_folder_tree(d, path):
    """Selects the folder at the end of path in the folder dialog's tree with the keys, from where the
    dialog stands: each step goes into the selected folder (Right expands it, a second Right takes its
    first child) and down to the child of the step's name. Steps the dialog already stands past are
    skipped."""
    current = folder_dialog_selection(d)
    if current in path:
        path = path[path.index(current) + 1:]
    for name in path:
        d.key("Right")
        shown = folder_dialog_selection(d)
        if shown == current:
            d.key("Right")
            shown = folder_dialog_selection(d)
        for _ in range(40):
            if shown == name:
                break
            d.key("Down")
            shown = folder_dialog_selection(d)
        check(shown == name, f"the folder dialog's tree has no {name!r} under {current!r}: {d.children('#32770')}")
        current = name


def case_phone_deep_scan(d, args):
    """The deep scan of the phone's data partition: the partition is copied to an image in the folder
    the folder dialog proposes, the program's deep scan finds the database in it, the database
    is carved out and its rows, the deleted one included, are listed."""
    reset_hint(d)
    phone = FakePhone(d)
    users = os.path.join(d.prefix, "drive_c", "users")
    folders = [os.path.join(users, u, "AppData", "Roaming", "Dravolin", "Phone") for u in os.listdir(users)]
    for folder in folders:
        if os.path.exists(os.path.join(folder, "userdata.img")):
            os.remove(os.path.join(folder, "userdata.img"))
    try:
        # The copy the first scan reads has one message; the partition holds the database with three.
        card_db = os.path.join(phone.scenario, "card-copy.db")
        db = sqlite3.connect(card_db)
        db.executescript("CREATE TABLE sms (_id INTEGER PRIMARY KEY, thread_id INTEGER, address TEXT, date INTEGER, "
                         "type INTEGER, body TEXT); INSERT INTO sms VALUES (1, 1, '1', 1700000000000, 1, 'only');")
        db.commit()
        db.close()
        database = os.path.join(phone.scenario, "mmssms.db")
        make_sms_database(database)
        image = os.path.join(phone.scenario, "partition.bin")
        make_partition_image(image, database)
        phone.set("serve.txt", f"{SMS_DB}={windows_path(d, card_db)}\n"
                               f"/dev/block/mmcblk0p25={windows_path(d, image)}\n")
        w = MainWindow(d, extra_env=phone.env())
        open_phone_pages(d, w)
        w.wait(lambda s: s["page"] == 14, "the connected page", timeout=90)
        w.click("btn_MobileRecoverSms")
        w.wait(lambda s: s["page"] == 20, "the results of the copied database", timeout=120)
        check(len(phone_rows(w, "listSQLiteSms")) == 1, "the copied database's one message is not listed")

        w.click("btn_MobileDepthScan")
        answer_box(d, "btnYes")
        # The folder dialog for the partition's image.
        d.wait_window("#32770", timeout=90)
        # The dialog proposes the user's private folder of the phone copies. Wine's folder dialog, on
        # the first session of a new prefix, stops short of a selection it is given (at the profile
        # folder); the user then walks the tree to it, as the case does with the keys.
        walk_folder_tree(d, ["AppData", "Roaming", "Dravolin", "Phone"])
        d.screenshot("folder-dialog")
        d.key("Return")
        # The results page already shows the copied database, so the carved one is told by its rows:
        # only the partition's database holds "the last one".
        deadline = time.time() + 360
        while time.time() < deadline:
            if w.state().get("page") == 20 and any(
                    len(r["cells"]) >= 5 and r["cells"][4] == "the last one" for r in phone_rows(w, "listSQLiteSms")):
                break
            time.sleep(0.5)
        d.screenshot("carved")
        check(w.state().get("page") == 20, "the carved database's results are not shown")
        images = [os.path.join(f, "userdata.img") for f in folders if os.path.exists(os.path.join(f, "userdata.img"))]
        check(images, f"no partition image in the user's phone folder: {folders}")
        check(open(images[0], "rb").read() == open(image, "rb").read(), "the partition image is not the phone's partition")
        rows = phone_rows(w, "listSQLiteSms")
        bodies = {r["cells"][4]: r for r in rows if len(r["cells"]) >= 5}
        check({"kept on the phone", "deleted on the phone", "the last one"} <= set(bodies),
              f"the carved database's messages are not listed: {rows}")
        check(bodies["deleted on the phone"]["deleted"], f"the carved deleted message is not marked: {rows}")
        w.close()
    finally:
        phone.clean()
        for folder in folders:
            if os.path.exists(os.path.join(folder, "userdata.img")):
                os.remove(os.path.join(folder, "userdata.img"))


def case_phone_no_root(d, args):
    """A phone without root: the connecting page says so, with the root tool's download and the
    guide, and a new attempt connects once the phone has root."""
    reset_hint(d)
    phone = FakePhone(d)
    try:
        phone.set("scenario.txt", "device=found\nrooted=0\n")
        w = MainWindow(d, extra_env=phone.env())
        open_phone_pages(d, w)
        w.wait(lambda s: s["page"] == 13, "the connecting page")
        deadline = time.time() + 90
        while time.time() < deadline and not w.visible("btn_MobileReconnect"):
            time.sleep(0.3)
        time.sleep(0.5)
        d.screenshot("no-root")
        controls = w.dump()[1]
        check(w.control("label_MobileConnectTitle", controls)["text"] == lang_text(args.source, "UI", "MobileNoRoot"),
              "the page does not say that root is missing")
        check(w.control("btn_DownloadRootTool", controls)["visible"] and not w.visible("btn_DownloadDriveTool"),
              "the root tool is not offered")
        check(not w.visible("btn_MobilePauseConnect"), "the cancel button stayed")
        w.click("btn_ReadConnectCourse")
        answer_box(d, "btnClose")
        phone.set("scenario.txt", "device=found\nrooted=1\nbusybox=1\nsdcard=1\n")
        w.click("btn_MobileReconnect")
        w.wait(lambda s: s["page"] == 14, "the connected page after the new attempt", timeout=90)
        w.close()
    finally:
        phone.clean()
