"""The results page's filter trees: the real tree views driven by their messages, then by real clicks
and keys through the X server."""

from winlib import *  # noqa: F401,F403 (the helpers every case uses)


def _read_report(path, until, timeout=30):
    """The report's lines once one of them starts with until."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                lines = f.read().splitlines()
            if any(line.startswith(until) for line in lines):
                return lines
        time.sleep(0.2)
    raise Failure(f"the tree probe reported no {until!r} within {timeout} s")


def case_results_trees(d, args):
    probe = d.program("DravolinTreeProbe.exe")
    result = d.run(probe, "selftest")
    output = result.stdout.decode("utf-8", "replace")
    check(result.returncode == 0, "the trees' own checks failed:\n" + output)

    report = os.path.join(d.artifacts, "results_trees-report.txt")
    if os.path.exists(report):
        os.remove(report)
    d.start(probe, "show", "Z:" + report.replace("/", "\\"))
    lines = _read_report(report, "ready")
    nodes = {}
    for line in lines:
        if line.startswith("node "):
            _, name, _, box, _, label = line.split()
            nodes[name] = (tuple(ints(box)), tuple(ints(label)))
    check(set(nodes) == {"C:\\Photos", "C:\\Photos\\2015", "C:\\Docs"}, f"nodes reported: {sorted(nodes)}")
    time.sleep(0.5)
    d.screenshot("filled")

    def messages():
        with open(report, encoding="utf-8") as f:
            return [line for line in f.read().splitlines() if line.startswith("message ")]

    def wait_messages(count):
        deadline = time.time() + 20
        while time.time() < deadline:
            found = messages()
            if len(found) >= count:
                return found
            time.sleep(0.2)
        raise Failure(f"the tree posted {len(messages())} messages, expected {count}: {messages()}")

    # Unticking 2015's box unticks Photos and the drive; the other ticked leaves stay.
    d.click(*nodes["C:\\Photos\\2015"][0])
    posted = wait_messages(2)
    check(posted[0].startswith("message 31 "), f"first post {posted[0]}")
    check(posted[1].startswith("message 29 ") and " checked C:\\根目录|C:\\Docs\\|C:\\Photos\\2014\\ " in posted[1],
          f"after the box click: {posted[1]}")
    d.screenshot("unticked")

    # A click on Docs' label selects it: the check-all state first, then the selection.
    d.click(*nodes["C:\\Docs"][1])
    posted = wait_messages(4)
    check(posted[2].startswith("message 30 wparam 1 "), f"after the label click: {posted[2]}")
    check(posted[3].startswith("message 28 ") and posted[3].endswith("selected C:\\Docs\\"), f"selection: {posted[3]}")
    d.screenshot("selected")

    # The space key on the selected node is a box click, with the same messages.
    d.key("space")
    posted = wait_messages(6)
    check(posted[5].startswith("message 29 ") and " checked C:\\根目录|C:\\Photos\\2014\\ " in posted[5],
          f"after the space key: {posted[5]}")
    d.screenshot("space")
