#!/usr/bin/python3
"""Generates the application icon in the hicolor sizes from the mouse of the key page.

    /usr/bin/python3 tools/art/make_icons.py [--out REPO_ROOT] [--check]

Writes data/icons/<N>x<N>/kelv731x.png for every size in SIZES; the install rules name them
after the application id. --check compares with the committed files instead of writing them.
"""

import argparse
import io
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import config as C  # noqa: E402
import make_art  # noqa: E402
from paint import Pic, SS  # noqa: E402

# hicolor sizes; the largest is the raster that software centres scale down from.
SIZES = (48, 64, 128, 256, 512)
MASTER = 512
NAME = "kelv731x.png"


def mouse_picture():
    """The mouse alone, cut out at the supersampled resolution of the key page."""
    w, h = 472, 379
    p = Pic(w, h)
    make_art.draw_mouse(p)
    img = p.img
    return img.crop(img.getchannel("A").point(lambda a: 255 if a > 8 else 0).getbbox())


def master_icon():
    n = MASTER
    p = Pic(n, n)
    tile = (n * 0.06, n * 0.06, n * 0.94, n * 0.94)
    p.glow("rrect", (tile[0], tile[1] + n * 0.015, tile[2], tile[3] + n * 0.015), (0, 0, 0),
           radius=n * 0.02, alpha=150, r=n * 0.18)
    p.fill(p.shape_mask("rrect", tile, r=n * 0.18), C.BG_TOP, C.BG_BOTTOM)
    p.stroke("rrect", tile, C.FRAME, width=n * 0.008, r=n * 0.18)
    p.glow("ellipse", (n * 0.28, n * 0.22, n * 0.72, n * 0.78), C.ACCENT, radius=n * 0.07,
           alpha=70)
    p.stroke("line", [(n * 0.30, n * 0.90), (n * 0.70, n * 0.90)], C.ACCENT, width=n * 0.012)
    p.glow("line", [(n * 0.30, n * 0.90), (n * 0.70, n * 0.90)], C.ACCENT, radius=n * 0.01,
           alpha=200, width=n * 0.012)

    mouse = mouse_picture()
    height = round(n * 0.76 * SS)
    width = round(mouse.width * height / mouse.height)
    mouse = mouse.resize((width, height), Image.LANCZOS)
    layer = Image.new("RGBA", p.img.size, (0, 0, 0, 0))
    layer.paste(mouse, ((p.img.width - width) // 2, round(n * 0.09 * SS)))
    p.over(layer)
    return p.done()


def pictures():
    big = master_icon()
    out = {}
    for size in SIZES:
        img = big if size == MASTER else big.resize((size, size), Image.LANCZOS)
        out[size] = img
    return out


def encode(img):
    """PNG bytes, made smaller by optipng when it is installed (as the committed files are)."""
    buf = io.BytesIO()
    img.save(buf, format="PNG", optimize=True)
    data = buf.getvalue()
    if shutil.which("optipng"):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, NAME)
            with open(path, "wb") as f:
                f.write(data)
            subprocess.run(["optipng", "-quiet", "-o2", "-nb", "-nc", "-np", "-strip", "all", path],
                           check=True)
            with open(path, "rb") as f:
                data = f.read()
    return data


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--out", default=os.path.normpath(os.path.join(here, "..", "..")),
                    help="repository root to write into")
    ap.add_argument("--check", action="store_true",
                    help="fail when a committed icon differs from what this script makes")
    args = ap.parse_args()
    stale = []
    for size, img in pictures().items():
        path = os.path.join(args.out, "data", "icons", f"{size}x{size}", NAME)
        data = encode(img)
        if args.check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except FileNotFoundError:
                same = False
            if not same:
                stale.append(path)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    if stale:
        sys.exit("not what make_icons.py makes: " + ", ".join(stale))
    print(("checked" if args.check else "wrote") + f" {len(SIZES)} icons")


if __name__ == "__main__":
    main()
