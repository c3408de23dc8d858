"""The main window's frame under the window manager: maximised it lays its page out over the screen's
work area and restored it is back where it was; after each modal window (a box, a dialog) it is the
active window again and answers keys; the About dialog driven by Tab, Enter and Esc alone."""

from winlib import *  # noqa: F401,F403 (the helpers every case uses)
from cases.main import MAIN, MainWindow, reset_hint
from cases.menus import about_floats, click_item, dialogs, menu_items, wait_menu, wait_no_dialog

# The controls whose rectangles show the layout: the whole frame, the caption band, the window
# buttons at its right-hand end, and the home page's title across the page.
LAID_OUT = ("frame", "captionBar", "btnClose", "HomeTitle")


def needs_window_manager(d):
    if not d.managed:
        raise Skip(f"the case needs the window manager, and {WINDOW_MANAGER_VARIABLE} is 0")


def work_area(d):
    result = d.run(d.program("DravolinWindowProbe.exe"), "workarea")
    check(result.returncode == 0, "the probe did not read the work area")
    return ints(result.stdout.decode().strip())


def wait_main(d, condition, what, timeout=20):
    """The main window as the system has it once it meets the condition."""
    deadline = time.time() + timeout
    last = None
    while time.time() < deadline:
        found = d.windows(MAIN)
        last = found[0] if found else None
        if last and condition(last):
            return last
        time.sleep(0.3)
    raise Failure(f"{what}: the main window is {last}")


def rects(w):
    controls = w.dump()[1]
    return {name: w.control(name, controls)["rect"] for name in LAID_OUT + ("btnMax", "btnRestore")
            if any(r["visible"] for r in controls.get(name, []))}


def case_frame_maximise(d, args):
    """Maximise by the caption's button and by the system's command, restore by the caption's button
    and by the system's command: maximised, the frame covers the work area, the caption band spans it
    with the window buttons at its right-hand end; restored, every rectangle is as before."""
    needs_window_manager(d)
    w = MainWindow(d)
    work = work_area(d)
    restored = wait_main(d, lambda m: not m["zoomed"], "at the start")["rect"]
    before = rects(w)
    check(before["frame"] == restored, f"the frame {before['frame']} does not cover the window {restored}")
    d.screenshot("restored")
    probe = d.program("DravolinWindowProbe.exe")
    # (how it maximises, how it restores)
    ways = [
        ("button", lambda: w.click("btnMax"), "button", lambda: w.click("btnRestore")),
        ("command", lambda: check(d.run(probe, "maximise", MAIN).returncode == 0, "no maximise command"),
         "command", lambda: check(d.run(probe, "restore", MAIN).returncode == 0, "no restore command")),
    ]
    for up, maximise, down, restore in ways:
        maximise()
        main = wait_main(d, lambda m: m["zoomed"] and m["rect"] == work, f"maximised by the {up}")
        deadline = time.time() + 20
        while True:
            now = rects(w)
            if now["frame"] == work or time.time() > deadline:
                break
            time.sleep(0.3)
        time.sleep(0.5)
        d.screenshot(f"maximised-{up}")
        check(now["frame"] == work, f"maximised by the {up}: the frame is {now['frame']}, the work area {work}")
        band = now["captionBar"]
        check(band[0] == work[0] and band[2] == work[2] and band[1] == work[1],
              f"maximised by the {up}: the caption band is {band}")
        check(now["btnClose"][2] == work[2] and now["btnClose"][1] == work[1],
              f"maximised by the {up}: the close button is at {now['btnClose']}")
        check("btnRestore" in now and "btnMax" not in now, f"maximised by the {up}: the buttons did not swap")
        # The page's title keeps its margins: it grows by what the window grew.
        title, was = now["HomeTitle"], before["HomeTitle"]
        check(title[2] - title[0] - (was[2] - was[0]) == (work[2] - work[0]) - (restored[2] - restored[0]),
              f"maximised by the {up}: the page's title spans {title}")
        check(main["rect"] == work, f"maximised by the {up}: the window is {main['rect']}")
        restore()
        wait_main(d, lambda m: not m["zoomed"] and m["rect"] == restored, f"restored by the {down}")
        deadline = time.time() + 20
        while True:
            now = rects(w)
            if now == before or time.time() > deadline:
                break
            time.sleep(0.3)
        time.sleep(0.5)
        d.screenshot(f"restored-{down}")
        check(now == before, f"restored by the {down}: the controls are at {now}, before at {before}")
        check(w.process.poll() is None, f"the program ended after the {down}")
    w.close()


def open_about(d, w):
    w.click("btnMen")
    wait_menu(d, True, "the main menu")
    click_item(d, menu_items(w)["menuAbout"])
    about = d.wait_window("DravolinDlg", timeout=30)
    check(about["foreground"], "the About dialog is not the active window")
    time.sleep(0.7)
    return about


def focus_marked(shot, before, window_rect, button):
    """Whether the screenshot shows the focus mark (a dark frame just inside) on a dialog's button."""
    frame = (window_rect[0] + button[0] + 2, window_rect[1] + button[1] + 2, window_rect[0] + button[2] - 2,
             window_rect[1] + button[1] + 5)
    return dark_share(shot, frame) > dark_share(before, frame) + 0.2


def main_answers_keys(d, w, step):
    """The main window is active again and answers Tab and Enter: the first card opens its page."""
    main = wait_main(d, lambda m: m["foreground"] and m["enabled"], f"{step}: the main window is not active")
    check(main["visible"], f"{step}: the main window is hidden")
    d.key("Tab")
    time.sleep(0.5)
    d.key("Return")
    w.wait(lambda s: s["page"] == 1, f"{step}: Tab and Enter on the main window")
    d.screenshot(f"{step}-answered")
    w.click("btnPrevToHome")
    w.wait(lambda s: s["page"] == 0, f"{step}: home again")


def case_frame_focus_after_modal(d, args):
    """The close question answered by Esc and by Enter on its cancel button; the About dialog takes Tab (a focus mark that
    the screen shows, in a fixed order), Enter on its focused close button and Esc. After each, the
    main window is active and the next keys reach it."""
    needs_window_manager(d)
    reset_hint(d)
    w = MainWindow(d)
    time.sleep(0.5)
    # The box: the close question, answered by Esc, then by Enter on its cancel button (Tab moves the
    # focus there from the default button).
    for keys, step in ((["Escape"], "box-escape"), (["Tab", "Return"], "box-enter")):
        w.click("btnClose")
        box = d.wait_window("DravolinDlg")
        check(box["foreground"], f"{step}: the close question is not the active window")
        time.sleep(0.7)
        d.screenshot(step)
        for key in keys:
            d.key(key)
            time.sleep(0.3)
        wait_no_dialog(d, f"{step}: the close question")
        check(w.process.poll() is None, f"{step}: answering the close question ended the program")
        main_answers_keys(d, w, step)

    # The dialog: Tab marks its buttons in turn (the site link, then the close button), Enter presses
    # the focused close button.
    floats = about_floats(args.source)
    about = open_about(d, w)
    rect = about["rect"]
    before = d.screenshot("about")
    d.key("Tab")
    time.sleep(0.5)
    first = d.screenshot("about-tab")
    check(focus_marked(first, before, rect, floats["buttonSite"]), "the first Tab marks no focus on the site link")
    check(not focus_marked(first, before, rect, floats["btnClose"]), "the first Tab marks the close button too")
    d.key("Tab")
    time.sleep(0.5)
    second = d.screenshot("about-tab-tab")
    check(focus_marked(second, before, rect, floats["btnClose"]), "the second Tab marks no focus on the close button")
    check(not focus_marked(second, before, rect, floats["buttonSite"]), "the second Tab left the site link marked")
    d.key("Return")
    wait_no_dialog(d, "the About dialog after Enter on its close button")
    main_answers_keys(d, w, "about-enter")

    # Esc closes it as well.
    open_about(d, w)
    d.key("Escape")
    wait_no_dialog(d, "the About dialog after Esc")
    check(not dialogs(d), "a dialog stayed open after Esc")
    main_answers_keys(d, w, "about-escape")
    w.close()
