"""The preview window on deleted files of a volume: a picture at best fit and at its actual size, a
text, a file it cannot show with the way to its bytes, and a damaged picture."""

from winlib import *  # noqa: F401,F403 (the helpers every case uses)

# The pages of "tabView".
NOT_SUPPORTED, PREVIEW, BINARY, BROKEN = 1, 2, 3, 4


class PreviewRun:
    """The preview probe on one file of media.img, and what it reports twice a second."""

    def __init__(self, d, args, path, *extra, fixture="media"):
        image = os.path.join(args.fixtures, f"{fixture}.img")
        if not args.fixtures or not os.path.isfile(image):
            raise Skip(f"fixture {fixture}.img is missing (tests/fixtures/make-{fixture} needs root and FUSE)")
        self.d = d
        self.report = os.path.join(tempfile.mkdtemp(prefix="preview-"), "report.txt")
        windows = lambda p: subprocess.run(["winepath", "-w", p], env=d.env, capture_output=True,
                                           check=True).stdout.decode().strip()
        self.process = d.start(d.program("DravolinPreviewProbe.exe"), windows(self.report), windows(image), path,
                               *extra)
        self.window = d.wait_window("DravolinDlg")

    def state(self, condition=lambda s: True, timeout=30):
        """The latest report once it meets the condition."""
        deadline = time.time() + timeout
        last = None
        while time.time() < deadline:
            check(self.process.poll() is None, "the preview probe ended early")
            try:
                with open(self.report, encoding="utf-8") as f:
                    lines = f.read().splitlines()
                last = dict(line.split("=", 1) for line in lines if "=" in line)
                if "title" in last and condition(last):
                    return last
            except OSError:
                pass
            time.sleep(0.3)
        raise Failure(f"the preview did not reach the state wanted within {timeout} s: {last}")

    def button(self, state, name):
        """(visible, enabled, screen centre) of a zoom button."""
        visible, enabled, rect = state[name].split()
        x1, y1, x2, y2 = ints(rect)
        wx, wy = self.window["rect"][0], self.window["rect"][1]
        return visible == "1", enabled == "1", (wx + (x1 + x2) // 2, wy + (y1 + y2) // 2)

    def close(self):
        self.d.key("Escape")
        check(wait_exit(self.process, 30, "the preview probe after Esc") == 0, "the preview probe failed")


def case_preview_picture(d, args):
    run = PreviewRun(d, args, "Photos/holiday.jpg")
    state = run.state(lambda s: s["page"] == str(PREVIEW) and s["bestfit"].startswith("1"))
    check("holiday.jpg" in state["title"], f"the title is {state['title']!r}")
    best, actual = run.button(state, "bestfit"), run.button(state, "actualsize")
    check(best[0] and not best[1] and actual[0] and actual[1],
          f"a picture larger than the window shows both zoom buttons, best fit disabled: {state}")
    time.sleep(0.5)
    fitted = d.screenshot("best-fit")
    d.click(*actual[2])
    state = run.state(lambda s: s["actualsize"].split()[1] == "0")
    check(run.button(state, "bestfit")[1], "after actual size, best fit is enabled again")
    time.sleep(0.5)
    actual_shot = d.screenshot("actual-size")
    # At its actual size the 1600 x 1200 picture shows a corner of itself: the screen changed.
    rect = run.window["rect"]
    area = (rect[0] + 8, rect[1] + 40, rect[2] - 24, rect[3] - 40)
    check(abs(dark_share(fitted, area) - dark_share(actual_shot, area)) > 0.001 or
          open(fitted, "rb").read() != open(actual_shot, "rb").read(), "actual size shows the same as best fit")
    run.close()


def case_preview_text_binary_broken(d, args):
    run = PreviewRun(d, args, "Docs/readme.txt")
    run.state(lambda s: s["page"] == str(PREVIEW))
    time.sleep(0.5)
    d.screenshot("text")
    run.close()

    run = PreviewRun(d, args, "Docs/data.bin")
    state = run.state(lambda s: s["page"] == str(NOT_SUPPORTED))
    d.screenshot("not-supported")
    rect = run.window["rect"]
    # "viewBinary" sits in the middle of the page, below the message.
    d.click(rect[0] + (rect[2] - rect[0]) // 2, rect[1] + 30 + (rect[3] - rect[1] - 30) // 2 + 42)
    run.state(lambda s: s["page"] == str(BINARY))
    time.sleep(0.5)
    d.screenshot("binary")
    run.close()

    run = PreviewRun(d, args, "Photos/broken.jpg")
    run.state(lambda s: s["page"] == str(BROKEN))
    time.sleep(0.5)
    d.screenshot("broken")
    run.close()


HANDLER_KEY = r"HKCR\.docx\ShellEx\{8895b1c6-b41f-4c1c-a562-0d564250836f}"
HANDLERS = {"stream": "{6B7E3D3A-1F0B-4C8E-9A51-2D0C71A4E101}", "file": "{6B7E3D3A-1F0B-4C8E-9A51-2D0C71A4E102}",
            "neither": "{6B7E3D3A-1F0B-4C8E-9A51-2D0C71A4E103}"}


def register_handler(d, args, kind):
    dll = subprocess.run(["winepath", "-w", os.path.join(args.build, "testdata", "TestPreviewHandler.dll")],
                         env=d.env, capture_output=True, check=True).stdout.decode().strip()
    clsid = HANDLERS[kind]
    # The program is a 32-bit process: its classes are in the 32-bit view of the registry.
    for command in (["add", HANDLER_KEY, "/ve", "/d", clsid, "/f"],
                    ["add", rf"HKCR\CLSID\{clsid}\InprocServer32", "/ve", "/d", dll, "/f"],
                    ["add", rf"HKCR\CLSID\{clsid}\InprocServer32", "/v", "ThreadingModel", "/d", "Apartment", "/f"]):
        check(d.run("reg", *command, "/reg:32").returncode == 0, f"could not register the {kind} handler")


def manifest_sha(args, path):
    with open(os.path.join(args.fixtures, "media.img.manifest"), encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == path:
                return fields[2]
    raise Failure(f"{path} is not in the manifest")


def case_preview_long_texts(d, args):
    """A text longer than the window scrolls to its last line by the wheel, the keys and the scroll
    bar's thumb; a text larger than what the preview reads says that only its start is shown; an
    empty file says that it is empty, in the text view and in the hex view."""
    cut_note = lang_text(args.source, "UI", "PreviewTextCut").split("%s")[0]
    empty_note = lang_text(args.source, "UI", "PreviewEmptyFile")

    def text_state(run, condition, what):
        state = run.state(lambda s: s["page"] == str(PREVIEW) and s.get("textview", "").startswith("1 ") and
                          condition([int(x) for x in s["textview"].split()[1:]], s))
        check(state, what)
        return state

    run = PreviewRun(d, args, "Docs/long.txt", fixture="documents")
    state = text_state(run, lambda v, s: v[0] >= 200, "the long text is not shown whole")
    time.sleep(0.5)
    d.screenshot("long-top")
    x1, y1, x2, y2 = ints(state["textrect"])
    # The wheel over the text moves it down.
    d.click((x1 + x2) // 2, (y1 + y2) // 2)
    for _ in range(3):
        subprocess.run(["xdotool", "click", "5"], env=d.env, check=True)
    state = text_state(run, lambda v, s: v[1] > 0, "the wheel does not scroll the text")
    # Ctrl+End goes to the last line.
    d.key("ctrl+End")
    state = text_state(run, lambda v, s: v[2] >= 199, "Ctrl+End does not show the last line")
    time.sleep(0.5)
    d.screenshot("long-end")
    # Ctrl+Home back to the top, then the thumb dragged to the bottom of the bar shows the end again.
    d.key("ctrl+Home")
    text_state(run, lambda v, s: v[1] == 0, "Ctrl+Home does not go back to the first line")
    bar_x = x2 - 9
    # The thumb sits just below the bar's upper arrow (16 pixels); it is dragged down to the lower
    # arrow, past the end of the track.
    subprocess.run(["xdotool", "mousemove", str(bar_x), str(y1 + 22)], env=d.env, check=True)
    time.sleep(0.3)
    subprocess.run(["xdotool", "mousedown", "1"], env=d.env, check=True)
    time.sleep(0.3)
    for y in list(range(y1 + 30, y2 - 4, 15)) + [y2 - 4]:
        subprocess.run(["xdotool", "mousemove", str(bar_x), str(y)], env=d.env, check=True)
        time.sleep(0.05)
    time.sleep(0.3)
    subprocess.run(["xdotool", "mouseup", "1"], env=d.env, check=True)
    text_state(run, lambda v, s: v[2] >= 199, "dragging the thumb does not reach the last line")
    d.screenshot("long-thumb")
    run.close()

    run = PreviewRun(d, args, "Docs/big.txt", fixture="documents")
    text_state(run, lambda v, s: v[0] > 1000, "the big text is not shown")
    d.key("ctrl+End")
    state = text_state(run, lambda v, s: s["textlast"].startswith(cut_note), "the big text does not say it is cut")
    time.sleep(0.5)
    d.screenshot("big-end")
    run.close()

    run = PreviewRun(d, args, "Docs/empty.txt", fixture="documents")
    state = text_state(run, lambda v, s: s["textlast"] == empty_note, "the empty text does not say it is empty")
    check(state["binarytext"] == empty_note, f"the hex view of an empty file shows {state['binarytext']!r}")
    time.sleep(0.5)
    d.screenshot("empty")
    run.close()


def case_preview_handlers(d, args):
    import hashlib
    log = os.path.join(tempfile.mkdtemp(prefix="handler-"), "handler.log")
    d.env["DRAVOLIN_HANDLER_LOG"] = subprocess.run(["winepath", "-w", log], env=d.env, capture_output=True,
                                                   check=True).stdout.decode().strip()
    want = manifest_sha(args, "Docs/report.docx")

    def handed(kind):
        with open(log + ".bytes", "rb") as f:
            check(hashlib.sha256(f.read()).hexdigest() == want, f"the {kind} handler got other bytes than the file's")
        with open(log, encoding="utf-8") as f:
            return f.read().splitlines()

    try:
        # Off by default: without the setting the document is a file the preview cannot show.
        register_handler(d, args, "stream")
        run = PreviewRun(d, args, "Docs/report.docx")
        run.state(lambda s: s["page"] == str(NOT_SUPPORTED))
        run.close()
        check(not os.path.exists(log), "a handler was made though EnablePreviewer is off")

        run = PreviewRun(d, args, "Docs/report.docx", "previewer")
        state = run.state(lambda s: s["page"] == str(PREVIEW) and os.path.exists(log))
        time.sleep(1)
        d.screenshot("stream")
        run.close()
        lines = handed("stream")
        check(lines[0].startswith("stream "), f"the stream handler was handed {lines[:1]}")
        check(lines.count("window") == 1, f"the handler was made {lines.count('window')} times for one file")
        check(lines[-1] == "unload", "the handler was not unloaded when the window closed")
        check(state["exchange"], "no exchange file was made for the file handler's sake")

        os.remove(log)
        register_handler(d, args, "file")
        run = PreviewRun(d, args, "Docs/report.docx", "previewer")
        state = run.state(lambda s: s["page"] == str(PREVIEW) and os.path.exists(log))
        lines = handed("file")
        check(lines[0].startswith("file "), f"the file handler was handed {lines[:1]}")
        path = lines[0].split(" ", 1)[1].rsplit(" ", 1)[0]
        check(path.lower().endswith("exchange.docx"), f"the exchange file is {path}")
        unix = subprocess.run(["winepath", "-u", path], env=d.env, capture_output=True).stdout.decode().strip()
        check(os.path.isfile(unix), "the exchange file is not there while the preview is open")
        run.close()
        check(not os.path.exists(unix) and not os.path.exists(os.path.dirname(unix)),
              "the exchange file or its folder stayed after the preview closed")

        os.remove(log)
        register_handler(d, args, "neither")
        run = PreviewRun(d, args, "Docs/report.docx", "previewer")
        run.state(lambda s: s["page"] == str(BINARY))
        d.screenshot("neither")
        run.close()
    finally:
        d.run("reg", "delete", HANDLER_KEY, "/f", "/reg:32")


def case_preview_from_results(d, args):
    """The results page opens the preview of a found file by its button and by a double click on its
    row; once the preview has closed, the main window takes the next clicks at once."""
    from cases.main import MainWindow, map_drive, reset_hint, scan_volume, unmap_drive, wait_closed
    from cases.media import Player
    from cases.results_list import _by_name, _elements
    image = os.path.join(args.fixtures, "media.img")
    if not args.fixtures or not os.path.isfile(image):
        raise Skip("fixture media.img is missing (tests/fixtures/make-media needs root and FUSE)")
    map_drive(d, "m", image, "MEDIA")
    reset_hint(d)
    try:
        w = MainWindow(d)
        scan_volume(d, w, "m")
        shown = d.x_shown()  # the main window alone
        rows = {name: ((e["rect"][0] + e["rect"][2]) // 2, (e["rect"][1] + e["rect"][3]) // 2)
                for name, e in _by_name(_elements(w)[0]).items()}

        def preview_of(name, step):
            preview = Player(d, w)
            state, controls = preview.wait(lambda s, c: s["page"] == PREVIEW and name in c["PreviewTitle"]["text"],
                                           f"the preview of {name}")
            time.sleep(0.5)
            d.screenshot(step)
            return preview, controls

        # A row selected, the button opens its preview; Esc closes it.
        d.click(*rows["holiday.jpg"])
        time.sleep(0.5)
        w.click("btnReview")
        preview_of("holiday.jpg", "button")
        d.key("Escape")
        main = wait_closed(d, shown, "the preview on Esc")
        # The main window is enabled before the preview is hidden, not after.
        check(main["enabled"], "the main window is still disabled when the preview is no longer shown")
        d.screenshot("closed")

        # As soon as the preview has left the screen, a double click on another row previews that row.
        w.double_click(*rows["small.jpg"])
        preview, controls = preview_of("small.jpg", "double-click")
        # The double click left the mouse to the preview: its close button takes a click.
        preview.click("btnClose", controls)
        main = wait_closed(d, shown, "the preview on its close button")
        check(main["enabled"], "the main window is still disabled after the preview's close button")

        # And the main window goes on: a click selects a third row, the button previews it.
        d.click(*rows["readme.txt"])
        time.sleep(0.5)
        w.click("btnReview")
        preview_of("readme.txt", "third-row")
        d.key("Escape")
        wait_closed(d, shown, "the third preview")
        d.screenshot("back")
        w.close()
    finally:
        unmap_drive(d, "m")


def case_preview_document_text(d, args):
    """A Word document's text, as its format plug-in gives it, shows in the text view that scrolls:
    all 59 paragraphs of the document, the last one reached with Ctrl+End."""
    from cases.main import MainWindow, map_drive, reset_hint, scan_volume, unmap_drive, wait_closed
    from cases.media import Player
    from cases.results_list import _by_name, _elements
    image = os.path.join(args.fixtures, "documents.img")
    if not args.fixtures or not os.path.isfile(image):
        raise Skip("fixture documents.img is missing (tests/fixtures/make-documents needs root and FUSE)")
    map_drive(d, "n", image, "DOCUMENTS")
    reset_hint(d)
    try:
        w = MainWindow(d)
        scan_volume(d, w, "n")
        w.click("optListView")
        shown = d.x_shown()
        e = _by_name(_elements(w)[0])["paragraphs.docx"]["rect"]
        w.double_click((e[0] + e[2]) // 2, (e[1] + e[3]) // 2)
        preview = Player(d, w)
        preview.wait(lambda s, c: s["page"] == PREVIEW and "paragraphs.docx" in c["PreviewTitle"]["text"],
                     "the preview of the document")
        deadline = time.time() + 30
        views = []
        while time.time() < deadline and not views:
            views = [text for cls, visible, text in d.children("DravolinDlg") if cls.upper() == "EDIT" and visible]
            time.sleep(0.3)
        check(views, "the document's text is not in a text view")
        check("Paragraph 1 of" in views[0] and "Paragraph 59 of the report." in views[0],
              f"the text view does not hold the document's 59 paragraphs: {views[0][-200:]!r}")
        d.key("ctrl+End")
        time.sleep(0.7)
        d.screenshot("document-end")
        d.key("Escape")
        wait_closed(d, shown, "the preview on Esc")
        w.close()
    finally:
        unmap_drive(d, "n")
