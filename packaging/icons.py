"""Draws the programs' icons and their files' icons at the hicolor theme's sizes: a white speech
balloon on a rounded square, blue with lines of words for Varirer and its stories, orange with a
play mark for Player and its packages.

usage: python3 icons.py OUT_FOLDER
writes OUT_FOLDER/<size>x<size>/{apps,mimetypes}/<name>.png"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
from pictures import write_png, mix  # noqa: E402

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
BLUE = (40, 96, 200)
ORANGE = (232, 120, 32)
WHITE = (255, 255, 255)
INK = (40, 40, 48)

# Sub-samples per pixel side: edges are smoothed by coverage.
SAMPLES = 4


def rounded_square(u, v):
    """Inside a square of side 0.9 centred in the unit square, with corners of radius 0.2."""
    half, radius = 0.45, 0.2
    dx = max(abs(u - 0.5) - (half - radius), 0.0)
    dy = max(abs(v - 0.5) - (half - radius), 0.0)
    return dx * dx + dy * dy <= radius * radius


def balloon(u, v):
    """An ellipse in the upper part with a tail down to the left."""
    ex, ey = (u - 0.5) / 0.34, (v - 0.44) / 0.25
    if ex * ex + ey * ey <= 1.0:
        return True
    # The tail: a triangle from under the ellipse down to (0.3, 0.82).
    ax, ay, bx, by, cx, cy = 0.34, 0.6, 0.48, 0.64, 0.3, 0.82
    d = (by - cy) * (ax - cx) + (cx - bx) * (ay - cy)
    s = ((by - cy) * (u - cx) + (cx - bx) * (v - cy)) / d
    t = ((cy - ay) * (u - cx) + (ax - cx) * (v - cy)) / d
    return s >= 0 and t >= 0 and s + t <= 1


def words(u, v):
    """Three lines of words inside the balloon."""
    for line, (start, end) in enumerate(((0.3, 0.7), (0.3, 0.7), (0.3, 0.58))):
        centre = 0.36 + line * 0.08
        if abs(v - centre) <= 0.022 and start <= u <= end:
            return True
    return False


def play(u, v):
    """A triangle pointing right inside the balloon."""
    return 0.42 <= u <= 0.62 and abs(v - 0.44) <= (0.62 - u) * 0.6


def colour_at(u, v, back, mark):
    if not rounded_square(u, v):
        return None
    if balloon(u, v):
        return INK if mark(u, v) else WHITE
    return back


def draw(size, back, mark):
    def pixel(x, y):
        total = [0.0, 0.0, 0.0]
        covered = 0
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                u = (x + (sx + 0.5) / SAMPLES) / size
                v = (y + (sy + 0.5) / SAMPLES) / size
                c = colour_at(u, v, back, mark)
                if c is None:
                    continue
                covered += 1
                for i in range(3):
                    total[i] += c[i]
        if covered == 0:
            return (0, 0, 0, 0)
        rgb = tuple(int(round(t / covered)) for t in total)
        return rgb + (int(round(255 * covered / (SAMPLES * SAMPLES))),)
    return pixel


def main():
    out = sys.argv[1]
    icons = (
        ('apps', 'varirer-editor', BLUE, words),
        ('apps', 'varirer-player', ORANGE, play),
        ('mimetypes', 'application-x-varirer-document', mix(BLUE, WHITE, 0.25), words),
        ('mimetypes', 'application-x-varirer-package', mix(ORANGE, WHITE, 0.25), play),
    )
    for size in SIZES:
        for context, name, back, mark in icons:
            folder = os.path.join(out, '%dx%d' % (size, size), context)
            os.makedirs(folder, exist_ok=True)
            write_png(os.path.join(folder, name + '.png'), size, size, 4, draw(size, back, mark))


if __name__ == '__main__':
    main()
