"""The preview window on deleted files of a volume: a picture at best fit and at its actual size, a
text, a file it cannot show with the way to its bytes, and a damaged picture."""

from winlib import *  # noqa: F401,F403 (the helpers every case uses)

# The pages of "tabView".
NOT_SUPPORTED, PREVIEW, BINARY, BROKEN = 1, 2, 3, 4


class PreviewRun:
    """The preview probe on one file of media.img, and what it reports twice a second."""

    def __init__(self, d, args, path, *extra):
        image = os.path.join(args.fixtures, "media.img")
        if not args.fixtures or not os.path.isfile(image):
            raise Skip("fixture media.img is missing (tests/fixtures/make-media needs root and FUSE)")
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
