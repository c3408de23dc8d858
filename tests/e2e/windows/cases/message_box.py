"""The skinned message box: its texts, pictures, buttons and layout."""

from winlib import *  # noqa: F401,F403 (the helpers every case uses)


def case_message_box(d, args):
    layout = MessageBoxLayout(args.source)
    key = "UninstText"
    check(lang_text(args.source, "Message", key), f"the language file has no text for {key}")
    # (what, flags, how the box is closed, the code it must return)
    cases = [
        ("yes", MB_YESNO, ("click", layout.floats["btnYes"]), 6),
        ("no", MB_YESNO, ("click", layout.floats["btnClose"]), 7),
        ("caption-close", MB_YESNO | MB_ICONWARNING, ("click", layout.caption_close), 7),
        ("escape", MB_YESNO | MB_ICONERROR, ("key", "Escape"), 7),
        # One button: it stands where the cancel button would.
        ("one-button", MB_ICONINFORMATION, ("click", layout.floats["btnClose"]), 6),
    ]
    for what, flags, (action, target), expected in cases:
        probe = d.start(d.program("DravolinMessageProbe.exe"), key, str(flags))
        window = d.wait_window("DravolinDlg")
        rect = window["rect"]
        check(rect[2] - rect[0] == layout.width, f"{what}: the box is not the layout's width")
        time.sleep(0.7)
        shot = d.screenshot(what)
        # The text is drawn: its area is no longer plain white.
        text_area = layout.floats["context"]
        screen_text = (rect[0] + text_area[0], rect[1] + text_area[1], rect[0] + text_area[2], rect[1] + text_area[3])
        check(dark_share(shot, screen_text) > 0.002, f"{what}: no text drawn in the box")
        if action == "click":
            d.click(*centre(rect, target))
        else:
            d.key(target)
        code = wait_exit(probe, 30, f"the {what} box")
        check(code == expected, f"{what}: the box returned {code}, expected {expected}")


def case_message_box_keys(d, args):
    """The keys of a Windows message box: Enter presses the focused button (at first the default
    "确定"), Esc cancels, Tab moves a focus mark that the screen shows, Space clicks on release."""
    layout = MessageBoxLayout(args.source)
    key = "UninstText"
    # (what, the keys pressed in turn, the code the box must return)
    cases = [
        ("enter", ["Return"], 6),
        ("escape", ["Escape"], 7),
        ("tab-enter", ["Tab", "Return"], 7),
        ("tab-tab-enter", ["Tab", "Tab", "Return"], 6),
        ("space", ["space"], 6),
        ("tab-space", ["Tab", "space"], 7),
    ]
    for what, keys, expected in cases:
        probe = d.start(d.program("DravolinMessageProbe.exe"), key, str(MB_YESNO))
        window = d.wait_window("DravolinDlg")
        rect = window["rect"]
        time.sleep(0.7)
        before = d.screenshot(f"keys-{what}-before")
        for name in keys[:-1]:
            d.key(name)
        if keys[:-1] == ["Tab"]:
            # The focus mark is a frame inside the focused cancel button: the screen shows it.
            time.sleep(0.5)
            after = d.screenshot(f"keys-{what}-focus")
            button = layout.floats["btnClose"]
            frame = (rect[0] + button[0] + 2, rect[1] + button[1] + 2, rect[0] + button[2] - 2,
                     rect[1] + button[1] + 5)
            check(dark_share(after, frame) > dark_share(before, frame) + 0.2,
                  f"{what}: Tab shows no focus mark on the cancel button")
        d.key(keys[-1])
        code = wait_exit(probe, 30, f"the {what} box")
        check(code == expected, f"{what}: the box returned {code}, expected {expected}")


def case_message_box_layout(d, args):
    layout = MessageBoxLayout(args.source)
    font = d.run(d.program("DravolinMessageProbe.exe"), "font")
    check(font.returncode == 0, "the layouts' face cannot draw Chinese: " + font.stdout.decode("utf-8", "replace"))
    # A quit message that arrives while a box is open ends the box and stays for the outer loop.
    quit = d.run(d.program("DravolinMessageProbe.exe"), "quit")
    check(quit.returncode == 0, "the box's modal loop swallowed the quit message")
    # (flags, the picture shown, whether the cancel button shows)
    cases = [
        (MB_ICONERROR | MB_ICONINFORMATION | MB_YESNO, "infoLogo", True),
        (MB_ICONERROR | MB_ICONWARNING | MB_YESNO, "errorLogo", True),
        (MB_ICONWARNING | MB_YESNO, "warnLogo", True),
        (MB_YESNO, "infoLogo", True),
        (MB_ICONINFORMATION, "infoLogo", False),
        (HTML | MB_YESNO, "infoLogo", True),
    ]
    text = "确定要卸载吗？"
    for flags, picture, two_buttons in cases:
        result = d.run(d.program("DravolinMessageProbe.exe"), "inspect", str(flags), text)
        report = dict(line.split("=", 1) for line in result.stdout.decode("utf-8").splitlines() if "=" in line)
        for logo in ("infoLogo", "errorLogo", "warnLogo"):
            check(report.get(logo) == ("1" if logo == picture else "0"), f"flags {flags:#x}: {logo} is {report.get(logo)}")
        yes_visible, yes_rect = report["btnYes"].split()
        close_visible, _ = report["btnClose"].split()
        check(yes_visible == "1", f"flags {flags:#x}: no yes button")
        check(close_visible == ("1" if two_buttons else "0"), f"flags {flags:#x}: cancel button shown wrongly")
        expected_yes = layout.floats["btnYes"] if two_buttons else layout.floats["btnClose"]
        check(tuple(ints(yes_rect)) == expected_yes, f"flags {flags:#x}: yes button at {yes_rect}, expected {expected_yes}")
        check(report["caption"] == "caption", "the caption was not set")
        context, _, html = report["context"].rpartition(" html=")
        check(context == text, f"the text is {context!r}")
        check(html == ("1" if flags & HTML else "0"), "the markup switch was not applied")
        check(report.get("btnLeft", "0").split()[0] == "0", "the third button shows")
    # A box given no caption, as the close and recovery questions are, shows the message caption.
    result = d.run(d.program("DravolinMessageProbe.exe"), "question", str(MB_YESNO), text)
    report = dict(line.split("=", 1) for line in result.stdout.decode("utf-8").splitlines() if "=" in line)
    title = lang_text(args.source, "Message", "Title")
    check(report.get("caption") == title, f"a box without a caption shows {report.get('caption')!r}, not {title!r}")
