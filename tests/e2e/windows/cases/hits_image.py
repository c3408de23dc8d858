"""A deep-scan image of many small hits, made once per fixture folder: the fixture's small GIF,
grown by a comment block to 520 to 1000 bytes (so the sizes differ), one at each KiB, so that a
scan of it gives the result list as many rows as a large disk does."""

import os

SLOT = 1024


def _sample(folder):
    with open(os.path.join(folder, "carve.img.manifest"), encoding="utf-8") as f:
        for line in f:
            name = line.split("\t")[0]
            if name == "animated.gif":
                with open(os.path.join(folder, "carve", name), "rb") as g:
                    return g.read()
    raise FileNotFoundError("carve.img.manifest names no animated.gif")


def hits_image(folder, count):
    """The path of an image of count GIF hits in folder (made when missing) and the size of each."""
    path = os.path.join(folder, f"hits-{count}.img")
    gif = _sample(folder)
    assert gif.endswith(b";"), "the sample ends with its trailer"
    sizes, bodies = [], []
    for i in range(count):
        size = 520 + (i * 7919) % 481
        # The comment: its introducer, sub-blocks (a length byte, then that many bytes) and a
        # terminator, in place of nothing before the trailer.
        left = size - len(gif) - 3
        blocks = b""
        while left > 0:
            n = min(255, left - 1)
            if left - (n + 1) == 1:
                n -= 1  # a single byte left over could not be a block of its own
            blocks += bytes([n]) + bytes(n)
            left -= n + 1
        body = gif[:-1] + b"\x21\xfe" + blocks + b"\x00;"
        assert len(body) == size, (len(body), size)
        sizes.append(size)
        bodies.append(body)
    if not (os.path.exists(path + ".ok") and os.path.getsize(path) == count * SLOT):
        with open(path + ".part", "wb") as out:
            for body in bodies:
                out.write(body + bytes(SLOT - len(body)))
        os.replace(path + ".part", path)
        open(path + ".ok", "w").close()
    return path, sizes
