#!/usr/bin/env python3
"""The online services' dialogs under Wine and Xvfb, against the stand-in service.

Each case starts the stand-in service on the loopback and DravolinOnlineProbe, which opens one dialog
with the services pointed at it, then drives the dialog through the X server at positions read from
the dialog's layout, checks what the service received and the files written, and keeps a screenshot
per step in BUILD/artifacts/online-<case>-<step>.png. Exit code 0 passed, 1 failed, 77 skipped.
"""

import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e", "windows"))
import winlib  # noqa: E402
from winlib import Desktop, Failure, Skip, check, wait_exit, centre, ints  # noqa: E402


class DialogLayout:
    """Where the named controls of a dialog are, in client coordinates: the floats of the body, or of
    each page of its "tabMain"."""

    def __init__(self, name):
        root = ET.parse(os.path.join(SOURCE, "skin", name + ".xml")).getroot()
        self.width, self.height = ints(root.get("size"))
        frame = root.find("VerticalLayout")
        band, body = frame[0], frame[1]
        top = int(band.get("height"))
        pages = list(body) if body.tag == "TabLayout" else [body]
        self.floats = {}
        for page in pages:
            for control in page:
                if control.get("float") == "true" and control.get("name"):
                    x1, y1, x2, y2 = ints(control.get("pos"))
                    self.floats[control.get("name")] = (x1, y1 + top, x2, y2 + top)


class StandIn:
    def __init__(self, build):
        self.dir = tempfile.mkdtemp(prefix="standin-")
        self.log_dir = os.path.join(self.dir, "log")
        port_file = os.path.join(self.dir, "port")
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(SOURCE, "tests", "online", "standin.py"), "--port-file", port_file,
             "--log-dir", self.log_dir, "--files-dir", os.path.join(build, "testdata", "online")],
            stdin=subprocess.PIPE)
        deadline = time.time() + 30
        while not os.path.exists(port_file) and time.time() < deadline:
            time.sleep(0.05)
        check(os.path.exists(port_file), "the stand-in service did not start")
        with open(port_file) as f:
            self.port = int(f.read())

    def base(self, session, options="ok"):
        return f"http://127.0.0.1:{self.port}/{session}/{options}"

    def requests(self, session):
        path = os.path.join(self.log_dir, session + ".log")
        if not os.path.exists(path):
            return []
        found = []
        with open(path, encoding="utf-8") as f:
            for line in f:
                fields = [field.replace("\\t", "\t").replace("\\n", "\n").replace("\\r", "\r").replace("\\\\", "\\")
                          for field in line.rstrip("\n").split("\t")]
                found.append({"endpoint": fields[0], "raw": fields[4],
                              "values": dict(v.split("=", 1) for v in fields[5:] if "=" in v)})
        return found

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=30)


def publisher_pin(build):
    with open(os.path.join(build, "testdata", "online", "publisher.der"), "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def trust_authority(d, build):
    probe = d.program("DravolinSignatureProbe.exe")
    if not os.path.exists(probe):
        raise Skip("DravolinSignatureProbe.exe is missing")
    result = d.run(probe, "trust", os.path.join(build, "testdata", "online", "ca.der"))
    check(result.returncode == 0, "the test authority could not be put in the root store")


def open_dialog(d, name, base, *extra):
    program = d.start(d.program("DravolinOnlineProbe.exe"), name, base, *extra)
    window = d.wait_window("DravolinDlg")
    time.sleep(0.7)
    return program, window


def click_control(d, window, layout, name):
    d.click(*centre(window["rect"], layout.floats[name]))


def type_text(d, text):
    subprocess.run(["xdotool", "type", "--delay", "60", text], env=d.env, check=True)


def data_folder(d):
    result = d.run(d.program("DravolinOnlineProbe.exe"), "datadir", "-")
    windows_path = result.stdout.decode("utf-8").strip()
    check(windows_path, "the probe does not know the data folder")
    unix = subprocess.run(["winepath", "-u", windows_path], env=d.env, capture_output=True, check=True)
    return unix.stdout.decode("utf-8").strip()


def case_feedback(d, s, args):
    layout = DialogLayout("dlg_feedback")
    session = "feedback"
    program, window = open_dialog(d, "feedback", s.base(session))
    d.screenshot("open")
    # An empty message keeps the dialog open and asks for one; nothing is sent.
    click_control(d, window, layout, "btnSubmit")
    d.wait_window("DravolinDlg", 30, lambda w: w["rect"] != window["rect"])
    d.screenshot("empty")
    d.key("Escape")
    d.wait_window("DravolinDlg", 30, lambda w: w["rect"] == window["rect"])
    check(not s.requests(session), "an empty message was sent")
    # Typed as a user types; the Chinese words pasted, since the X server cannot type them into Wine.
    message = "disk E: & files 中文 lost"
    click_control(d, window, layout, "Feedback")
    type_text(d, "disk E: & files ")
    check(d.run(d.program("DravolinOnlineProbe.exe"), "clip", "中文").returncode == 0, "no clipboard")
    subprocess.run(["xdotool", "key", "ctrl+v"], env=d.env, check=True)
    type_text(d, " lost")
    # The first click ends the message's edit box, the second opens the contact's.
    click_control(d, window, layout, "contact")
    time.sleep(0.3)
    click_control(d, window, layout, "contact")
    type_text(d, "me@example.com")
    d.screenshot("typed")
    click_control(d, window, layout, "btnSubmit")
    d.wait_window("DravolinDlg", 60, lambda w: w["rect"] != window["rect"])
    d.screenshot("sent")
    d.key("Escape")
    check(wait_exit(program, 60, "the feedback dialog") == 0, "the probe ended with an error")
    check(not d.windows("DravolinDlg"), "the feedback dialog stayed open after it was sent")
    requests = s.requests(session)
    check(len(requests) == 1, f"the feedback arrived {len(requests)} times")
    values = requests[0]["values"]
    check(values.get("content") == message, f"the message arrived as {values.get('content')!r}")
    check(values.get("phone") == "me@example.com", f"the contact arrived as {values.get('phone')!r}")
    check(values.get("product") == "recover", "the product value is missing")


def case_about(d, s, args):
    layout = DialogLayout("dlg_about")
    program, window = open_dialog(d, "about", s.base("about"))
    shot = d.screenshot("open")
    # The version shown is the executable's own (the probe carries the program's version resource).
    with open(os.path.join(SOURCE, "app", "win32", "Dravolin.rc"), encoding="utf-8", errors="replace") as f:
        expected = re.search(r'VALUE "FileVersion", "([0-9.]+)"', f.read()).group(1)
    if shutil.which("tesseract"):
        x1, y1, x2, y2 = layout.floats["LabelVersion"]
        left, top = window["rect"][0], window["rect"][1]
        crop = os.path.join(d.artifacts, "online-about-version.png")
        subprocess.run(["convert", shot, "-crop", f"{x2 - x1}x{y2 - y1}+{left + x1}+{top + y1}", "+repage",
                        "-resize", "400%", crop], check=True)
        read = subprocess.run(["tesseract", crop, "-", "--psm", "7"], capture_output=True, text=True).stdout.strip()
        check(read == expected, f"the About dialog shows the version {read!r}, expected {expected!r}")
    click_control(d, window, layout, "btnClose")
    check(wait_exit(program, 30, "the About dialog") == 0, "the probe ended with an error")


def start_update(d, s, session, options):
    trust_authority(d, d.build)
    return open_dialog(d, "update", s.base(session, options), publisher_pin(d.build))


def installer_state(d):
    folder = data_folder(d)
    setup = os.path.join(folder, "DravolinSetup.exe")
    config = os.path.join(folder, "Config.ini")
    text = ""
    if os.path.exists(config):
        with open(config, "rb") as f:
            raw = f.read()
        text = raw.decode("utf-16", "replace") if raw.startswith(b"\xff\xfe") else raw.decode("latin-1")
    return folder, setup, "HasNewInstaller=1" in text


def clear_installer(d):
    folder, setup, _ = installer_state(d)
    for path in (setup, setup + ".upd", os.path.join(folder, "Config.ini")):
        if os.path.exists(path):
            os.remove(path)


def case_update_download(d, s, args):
    layout = DialogLayout("dlg_findnewversion")
    clear_installer(d)
    session = "update"
    program, window = start_update(d, s, session, "ok,ver=99.0.0.1,setupfile=setup-signed.exe")
    d.screenshot("notes")
    click_control(d, window, layout, "btnUpdate")
    folder, setup, _ = installer_state(d)
    deadline = time.time() + 60
    while not os.path.exists(setup) and time.time() < deadline:
        time.sleep(0.2)
    check(os.path.exists(setup), "the installer was not downloaded")
    time.sleep(1.0)
    d.screenshot("downloaded")
    _, _, flagged = installer_state(d)
    check(flagged, "HasNewInstaller was not set after the download")
    with open(setup, "rb") as f, open(os.path.join(args.build, "testdata", "online", "setup-signed.exe"), "rb") as g:
        check(f.read() == g.read(), "the downloaded installer differs from the one served")
    click_control(d, window, layout, "btnInst")
    check(wait_exit(program, 60, "the new-version dialog") == 0, "the probe ended with an error")
    deadline = time.time() + 30
    while not os.path.exists(setup + ".ran") and time.time() < deadline:
        time.sleep(0.2)
    check(os.path.exists(setup + ".ran"), "the signed installer was not started")
    check(s.requests(session)[-1]["endpoint"] == "/update/DravolinSetup.exe", "the installer came from elsewhere")


def case_update_cancel(d, s, args):
    layout = DialogLayout("dlg_findnewversion")
    clear_installer(d)
    session = "cancel"
    program, window = start_update(d, s, session, "slow,slowstep=0.8,ver=99.0.0.1,setupfile=setup-signed.exe")
    click_control(d, window, layout, "btnUpdate")
    folder, setup, _ = installer_state(d)
    deadline = time.time() + 30
    while not os.path.exists(setup + ".upd") and time.time() < deadline:
        time.sleep(0.1)
    check(os.path.exists(setup + ".upd"), "the download did not start")
    d.screenshot("downloading")
    click_control(d, window, layout, "btnCancle")
    check(wait_exit(program, 60, "the new-version dialog after cancel") == 0, "the probe ended with an error")
    check(not os.path.exists(setup), "a cancelled download left an installer")
    check(not os.path.exists(setup + ".upd"), "a cancelled download left its partial file")
    _, _, flagged = installer_state(d)
    check(not flagged, "a cancelled download set HasNewInstaller")


def case_decoder(d, s, args):
    trust_authority(d, args.build)
    where = d.run(d.program("DravolinOnlineProbe.exe"), "decoderfile", "-").stdout.decode("utf-8").strip()
    check(where, "the probe does not know where the decoder goes")
    decoder = subprocess.run(["winepath", "-u", where], env=d.env, capture_output=True).stdout.decode().strip()
    if decoder and os.path.exists(decoder):
        os.remove(decoder)
    program, window = open_dialog(d, "decoder", s.base("decoder", "slow,slowstep=0.4,setupfile=setup-signed.exe"),
                                  publisher_pin(args.build))
    d.screenshot("installing")
    check(wait_exit(program, 120, "the decoder installer") == 0, "the probe ended with an error")
    check(decoder and os.path.exists(decoder), "the decoder's file was not created")
    check([r["endpoint"] for r in s.requests("decoder")] == ["/decode.exe"], "the decoder's setup was not fetched once")


def program_folder(d, base, pin):
    """A copy of the program with an oem.ini that points its services at base and pins pin."""
    folder = os.path.join(d.build, "online-program")
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    shutil.copy(d.program("Dravolin.exe"), folder)
    shutil.copytree(os.path.join(d.build, "language"), os.path.join(folder, "language"))
    # The format plug-ins too: without them the program says at start-up that they are missing.
    shutil.copytree(os.path.join(d.build, "type"), os.path.join(folder, "type"))
    with open(os.path.join(folder, "oem.ini"), "w", encoding="ascii", newline="\r\n") as f:
        f.write(f"[Online]\nStatistics={base}\nUpdate={base}\nDownload={base}\nFeedback={base}\n")
        if pin:
            f.write(f"Publisher={pin}\n")
    return folder


def reg(d, *args):
    subprocess.run(["wine", "reg", *args], env=d.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def wait_for(condition, timeout, what):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if condition():
            return
        time.sleep(0.2)
    raise Failure(what)


def close_program(d, program, window):
    winlib.close_main_window(d, window["rect"], program)
    check(wait_exit(program, 60, "the program after its close button") == 0, "the program ended with an error")


def case_program_daily_check(d, s, args):
    trust_authority(d, d.build)
    session = "program"
    folder = program_folder(d, s.base(session, "ok,ver=99.0.0.1,patch=7.0.0.1"), publisher_pin(d.build))
    data = data_folder(d)
    for name in ("patch.dll", "patch.dll.loaded", "cd.dat"):
        if os.path.exists(os.path.join(data, name)):
            os.remove(os.path.join(data, name))
    for value in ("UpdateDay", "patch", "DownloadedUpdateVersion"):
        reg(d, "delete", "HKCU\\Software\\Dravolin", "/v", value, "/f")
    reg(d, "add", "HKCU\\Software\\Dravolin", "/v", "SendInstallMessage", "/t", "REG_SZ", "/d", "1", "/f")
    program = d.start(os.path.join(folder, "Dravolin.exe"), cwd=folder)
    window = d.wait_window("DravolinWndClass")
    wait_for(lambda: os.path.exists(os.path.join(data, "patch.dll.loaded")), 60, "the signed patch was not loaded")
    wait_for(lambda: any(r["endpoint"] == "/update/newversionex.htm" for r in s.requests(session)), 60,
             "the new version was not asked for")
    # The newer version is offered in the new-version dialog over the main window.
    dialog = d.wait_window("DravolinDlg")
    time.sleep(0.7)
    d.screenshot("offered")
    notes = DialogLayout("dlg_findnewversion")
    d.click(*centre(dialog["rect"], (notes.width - 30, 0, notes.width, 30)))
    wait_for(lambda: not d.windows("DravolinDlg"), 30, "the new-version dialog did not close")
    close_program(d, program, window)
    hits = [r["endpoint"] for r in s.requests(session)]
    for endpoint in ("/install.php", "/online.php", "/cd.cab", "/update/patchversion.htm", "/update/patch.dll.cab",
                     "/update/newversionex.htm"):
        check(hits.count(endpoint) == 1, f"{endpoint} was asked {hits.count(endpoint)} times")
    uid = [r for r in s.requests(session) if r["endpoint"] == "/install.php"][0]["values"].get("hd", "")
    check(len(uid) == 16 and all(c in "0123456789ABCDEF" for c in uid), f"the machine identifier is {uid!r}")
    check(os.path.exists(os.path.join(data, "cd.dat")), "the helper list was not saved")
    # The same day again: the program starts and checks nothing.
    before = len(hits)
    program = d.start(os.path.join(folder, "Dravolin.exe"), cwd=folder)
    window = d.wait_window("DravolinWndClass")
    time.sleep(2)
    close_program(d, program, window)
    check(len(s.requests(session)) == before, "a second start on the same day asked the service again")


def case_program_offline(d, s, args):
    # Nothing listens on the services' port: start-up stays quick and shows no message.
    folder = program_folder(d, "http://127.0.0.1:9", None)
    reg(d, "delete", "HKCU\\Software\\Dravolin", "/v", "UpdateDay", "/f")
    started = time.time()
    program = d.start(os.path.join(folder, "Dravolin.exe"), cwd=folder)
    window = d.wait_window("DravolinWndClass")
    check(time.time() - started < 30, "the main window took more than 30 s")
    time.sleep(2)
    d.screenshot("offline")
    check(not d.windows("DravolinDlg"), "a dialog opened at start-up without a service")
    close_program(d, program, window)


def case_helpers(d, s, args):
    trust_authority(d, d.build)
    layout = DialogLayout("dlg_install_app")
    reg(d, "delete", "HKLM\\SOFTWARE\\OrkuPelmoranda", "/f")
    base = s.base("helpers", "ok,setupfile=setup-signed.exe")
    # Not installed: the chooser downloads the setup, runs it with "/S" and opens the product.
    program, window = open_dialog(d, "helpers", base, publisher_pin(d.build))
    d.screenshot("chooser")
    click_control(d, window, layout, "btnAndroid")
    check(wait_exit(program, 120, "the helper installer") == 0, "the probe ended with an error")
    hits = [r["endpoint"] for r in s.requests("helpers")]
    check(hits == ["/helper/PelmorandaMasterSetup.exe"], f"the service saw {hits}")
    # Installed: the same click opens the product at once, without a download.
    program, window = open_dialog(d, "helpers", base, publisher_pin(d.build))
    click_control(d, window, layout, "btnAndroid")
    check(wait_exit(program, 60, "the helper chooser") == 0, "the probe ended with an error")
    check(len(s.requests("helpers")) == 1, "an installed product was downloaded again")


def case_program_pending_installer(d, s, args):
    # A downloaded installer waits: the program asks before any window; no starts the program, yes
    # starts the signed installer and ends it.
    trust_authority(d, d.build)
    folder = program_folder(d, "http://127.0.0.1:9", publisher_pin(d.build))
    data = data_folder(d)
    os.makedirs(data, exist_ok=True)
    setup = os.path.join(data, "DravolinSetup.exe")
    shutil.copy(os.path.join(d.build, "testdata", "online", "setup-signed.exe"), setup)
    if os.path.exists(setup + ".ran"):
        os.remove(setup + ".ran")
    with open(os.path.join(data, "Config.ini"), "w", encoding="ascii", newline="\r\n") as f:
        f.write("[main]\nHasNewInstaller=1\n")
    box_layout = winlib.MessageBoxLayout(SOURCE)
    for answer, button in (("no", "btnClose"), ("yes", "btnYes")):
        program = d.start(os.path.join(folder, "Dravolin.exe"), cwd=folder)
        box = d.wait_window("DravolinDlg")
        time.sleep(0.7)
        d.screenshot(f"question-{answer}")
        check(not d.windows("DravolinWndClass"), "the main window opened before the question")
        d.click(*centre(box["rect"], box_layout.floats[button]))
        if answer == "no":
            window = d.wait_window("DravolinWndClass")
            check(not os.path.exists(setup + ".ran"), "the installer started though the answer was no")
            close_program(d, program, window)
        else:
            check(wait_exit(program, 60, "the program after yes") == 0, "the program ended with an error")
            wait_for(lambda: os.path.exists(setup + ".ran"), 30, "the signed installer was not started")
            check(not d.windows("DravolinWndClass"), "the main window opened though the installer runs")


CASES = {
    "program_pending_installer": case_program_pending_installer,
    "helpers": case_helpers,
    "program_daily_check": case_program_daily_check,
    "program_offline": case_program_offline,
    "feedback": case_feedback,
    "about": case_about,
    "update_download": case_update_download,
    "update_cancel": case_update_cancel,
    "decoder": case_decoder,
}


LEAVES_INSTALLER = ("update_download", "update_cancel", "program_pending_installer")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    desktop = service = None
    try:
        desktop = Desktop(args, "online-" + args.case)
        service = StandIn(args.build)
        try:
            CASES[args.case](desktop, service, args)
        finally:
            # A downloaded installer left in the prefix would be offered at every later start of the
            # program, in this family and in the others that share the prefix.
            if args.case in LEAVES_INSTALLER:
                clear_installer(desktop)
    except Skip as skip:
        print(f"skipped: {skip}")
        return winlib.SKIPPED
    except Failure as failure:
        print(f"failed: {failure}")
        return 1
    finally:
        if service:
            service.close()
        if desktop:
            desktop.close()
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
