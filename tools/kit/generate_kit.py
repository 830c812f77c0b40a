#!/usr/bin/env python3
"""Writes the first-story kit: ready models a newcomer imports into an empty story.

    python3 tools/kit/generate_kit.py [OUTPUT_FOLDER]   (default: kit)

A row takes its role from its name, and a row is named after its model file, so every file is
named for what it does:
  FukidashiSpeech.mqo, FukidashiThought.mqo, FukidashiShout.mqo
                        balloons: their words are drawn on the material VururFukidashiMaterial,
                        which shows about 20 characters of the default 48-pixel font on a line
  Background.mqo        a drawn sky behind everything (the overlay square, -50..50)
  FadeIn.mqo, FadeOut.mqo
                        black planes over everything that fade the picture in and out
  EffectBack.mqo        the back button at the bottom left, returning to earlier frames
  Floor.mqo             a grass floor whose top is y = 0
  Tree.mqo, Rock.mqo, Box.mqo, Chair.mqo, Lamp.mqo
                        props standing on y = 0
  Kuma.mrba, Neko.mrba  a bear and a cat with the bone animations Idle and Wave
  *.png                 their textures, drawn pixel by pixel

Units and placement follow the demo: figures about 220 units tall face +z and stand on y = 0;
balloons are centred on their origin and face +z. Faces are wound clockwise as seen from their
front, the side the engine draws. The output is committed; run this again only to change the kit.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from meshgen import ball, box, cone, prism  # noqa: E402
from mqowriter import Mesh, bone_block, overlay_quad, write_model  # noqa: E402
from pictures import back_pixel, mix, write_png  # noqa: E402
from rowmatrix import (about, matmul, rotation_x, rotation_y, rotation_z,  # noqa: E402
                       translation)


def noise(x, y, seed=0):
    """A repeatable value in 0..1 for a whole-number point."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


# Materials that show their own colour whatever the light: balloons, overlays.
FLAT = {'dif': 0, 'amb': 0, 'emi': 1, 'spc': 0}


# ---------------------------------------------------------------------------------------------
# Pictures


SKY_TOP = (52, 120, 214)
SKY_LOW = (186, 222, 248)


def sky_pixel(width, height):
    """A clear sky with a sun, soft clouds and blue hills far away along the bottom."""
    clouds = ((0.18, 0.30, 0.07), (0.24, 0.27, 0.08), (0.30, 0.31, 0.06),
              (0.62, 0.18, 0.05), (0.67, 0.16, 0.065), (0.72, 0.19, 0.05),
              (0.90, 0.42, 0.04), (0.94, 0.40, 0.05), (0.42, 0.50, 0.035), (0.46, 0.49, 0.045))
    # Distances as the picture is shown: spread over the whole view, most often 4:3.
    aspect = 0.75

    def pixel(x, y):
        u = (x + 0.5) / width
        v = (y + 0.5) / height
        ridge = 0.80 + 0.04 * math.sin(u * 11.0 + 0.7) + 0.025 * math.sin(u * 29.0 + 2.0)
        if v > ridge:
            return mix((120, 150, 190), (95, 130, 160), (v - ridge) / (1.0 - ridge))
        colour = mix(SKY_TOP, SKY_LOW, min(1.0, v / 0.85))
        # The sun with a glow around it.
        d = math.hypot(u - 0.84, (v - 0.16) * aspect)
        if d < 0.035:
            return (255, 244, 190)
        colour = mix(colour, (255, 240, 200), max(0.0, 0.5 - d * 4.0))
        # Clouds: overlapping puffs whose edges blend into the sky.
        cover = 0.0
        for cx, cy, r in clouds:
            e = math.hypot(u - cx, (v - cy) * aspect * 1.6) / r
            cover = max(cover, min(1.0, (1.0 - e) * 4.0))
        if cover > 0:
            shade = mix((255, 255, 255), (222, 230, 242), max(0.0, min(1.0, (v - 0.2) * 3)))
            colour = mix(colour, shade, cover)
        return colour
    return pixel


def grass_pixel(size):
    """A tile of short grass: speckles and faint mown stripes that repeat at the tile's edge."""
    def pixel(x, y):
        stripe = 0.5 + 0.5 * math.cos(2 * math.pi * x / size)
        base = mix((96, 168, 74), (112, 184, 84), stripe)
        n = noise(x, y, 1)
        if n > 0.93:
            return mix(base, (150, 205, 110), 0.8)
        if n < 0.07:
            return mix(base, (60, 120, 50), 0.7)
        return mix(base, (80, 150, 62), n * 0.5)
    return pixel


def crate_pixel(size):
    """A wooden crate side: a frame of boards around planks with a diagonal brace."""
    def pixel(x, y):
        u = (x + 0.5) / size
        v = (y + 0.5) / size
        grain = 0.12 * math.sin(v * 60.0 + math.sin(u * 9.0) * 2.0) + 0.08 * noise(x, y, 2)
        light = (206, 160, 100)
        dark = (120, 80, 44)
        edge = min(u, v, 1 - u, 1 - v)
        if edge < 0.02 or (0.13 < edge < 0.15):
            return dark
        if edge < 0.13 or abs(u - v) < 0.07:
            return mix((184, 134, 78), dark, grain + 0.1)
        seam = (v * 4) % 1.0
        if seam < 0.03:
            return mix(light, dark, 0.7)
        return mix(light, dark, grain + 0.1)
    return pixel


# ---------------------------------------------------------------------------------------------
# Balloons. The words are drawn centred into a 1024 x 1024 texture, 48 pixels high at the
# default font size; 20 characters make a line of about 960 pixels. Each balloon maps the
# texture's full width onto its widest part, at TEXEL units per texture pixel both ways, so a
# line of 20 characters fits across the middle and three such lines fit above one another.

BALLOON_HALF_W = 210.0
TEXEL = 2 * BALLOON_HALF_W / 1024.0
RIM = 6.0
# The outline that holds the words is fuller than an ellipse, so that the first and the last of
# three lines keep their ends inside it.
WORDS_POWER = 3.0


def balloon_uv(x, y):
    # Kept inside the texture: the sampler repeats it, and a spike reaching past its edge would
    # show the words of the other side again.
    def inside(t):
        return max(0.0, min(1.0, t))
    return (inside(0.5 + x / (1024.0 * TEXEL)), inside(0.5 - y / (1024.0 * TEXEL)))


def fan(mesh, material, outline, z, uv=True):
    """A flat face filling an outline that every ray from the origin crosses once; the outline
    runs counter-clockwise seen from +z, the front."""
    centre = mesh.vertex((0.0, 0.0, z))
    ring = [mesh.vertex((x, y, z)) for x, y in outline]
    n = len(ring)
    for k in range(n):
        corners = [centre, ring[(k + 1) % n], ring[k]]
        uvs = [balloon_uv(*mesh.vertices[i][0][:2]) for i in corners] if uv else None
        mesh.front_face(material, corners, uvs)


def disc(mesh, material, cx, cy, radius, z, sides=16):
    centre = mesh.vertex((cx, cy, z))
    ring = [mesh.vertex((cx + radius * math.cos(2 * math.pi * k / sides),
                         cy + radius * math.sin(2 * math.pi * k / sides), z))
            for k in range(sides)]
    for k in range(sides):
        mesh.front_face(material, [centre, ring[(k + 1) % sides], ring[k]])


def grown(outline, by):
    """The outline pushed outwards by about `by` units along each point's direction."""
    out = []
    for x, y in outline:
        d = math.hypot(x, y)
        out.append((x + x / d * by, y + y / d * by))
    return out


def superellipse_point(a, b, power, t):
    c, s = math.cos(t), math.sin(t)
    return (a * math.copysign(abs(c) ** (2.0 / power), c),
            b * math.copysign(abs(s) ** (2.0 / power), s))


def superellipse(a, b, power, steps):
    return [superellipse_point(a, b, power, 2 * math.pi * k / steps) for k in range(steps)]


def with_tail(outline, left, right, tip):
    """The outline with a pointed tail below it: the points of the lower half between x = left
    and x = right give way to the tail's tip."""
    start = next(k for k, (x, y) in enumerate(outline) if y < 0 and x > left) - 1
    end = next(k for k, (x, y) in enumerate(outline) if y < 0 and x >= right)
    return outline[:start + 1] + [tip] + outline[end:]


def speech_outline():
    body = superellipse(BALLOON_HALF_W, 90.0, WORDS_POWER, 48)
    return with_tail(body, -100.0, -40.0, (-125.0, -165.0))


def thought_outline():
    """A cloud: puffs bulging out of the rounded outline that holds the words. Returns the points
    of that outline and, for each, the point of the cloud's edge in the same direction."""
    ellipse, cloud = [], []
    puffs = 14
    steps = puffs * 6
    for k in range(steps):
        t = 2 * math.pi * k / steps
        bulge = 1.0 + 0.11 * abs(math.sin(puffs * t / 2.0))
        x, y = superellipse_point(BALLOON_HALF_W, 90.0, WORDS_POWER, t)
        ellipse.append((x, y))
        cloud.append((x * bulge, y * bulge))
    return ellipse, cloud


def shout_outline():
    """A burst: spikes of uneven length around the rounded outline that holds the words. Returns
    the points of that outline (the valleys between the spikes) and the tip of each spike, the
    tip k lying between valleys k and k + 1."""
    valleys, tips = [], []
    spikes = 18
    for k in range(spikes):
        t = 2 * math.pi * (k + 0.5) / spikes
        valleys.append(superellipse_point(BALLOON_HALF_W, 96.0, WORDS_POWER, t))
        t = 2 * math.pi * (k + 1) / spikes
        reach = 1.75 if k == 12 else 1.22 + 0.14 * noise(k, 5, 3)  # the longest points down
        x, y = superellipse_point(BALLOON_HALF_W, 96.0, WORDS_POWER, t)
        tips.append((x * reach, y * reach))
    return valleys, tips


def balloon(words, edge=None, spikes=(), bubbles=()):
    """Material 0 shows the words, 1 is the dark rim just behind, 2 the small thought bubbles.

    The words' face is a fan over the outline `words`, whose texture coordinates follow its
    points evenly and stay inside the texture. What reaches further out takes the texture's edge
    (blank, past the words) without bending the middle: `edge`, a point outwards of each outline
    point, closes a band around the fan; spike tip k rises between outline points k and k + 1
    and shows only the texture's blank corner, so words reaching the outline end there instead
    of being drawn out into the spike."""
    mesh = Mesh()
    fan(mesh, 0, words, 0.0)
    n = len(words)
    outline = words
    if edge:
        for k in range(n):
            m = (k + 1) % n
            points = (words[k], words[m], edge[m], edge[k])
            corners = [mesh.vertex((x, y, 0.0)) for x, y in points]
            mesh.front_face(0, corners, [balloon_uv(*p) for p in points])
        outline = edge
    if spikes:
        outline = []
        for k, tip in enumerate(spikes):
            # Clockwise seen from the front: the outline runs the other way.
            points = (words[(k + 1) % n], tip, words[k])
            corners = [mesh.vertex((x, y, 0.0)) for x, y in points]
            mesh.front_face(0, corners, [(0.0, 0.0)] * 3)
            outline.extend([words[k], tip])
    fan(mesh, 1, grown(outline, RIM), -1.0, uv=False)
    for cx, cy, r in bubbles:
        disc(mesh, 2, cx, cy, r, 0.0)
        disc(mesh, 1, cx, cy, r + RIM * 0.7, -1.0)
    return mesh


def balloon_materials(face, rim):
    return [('VururFukidashiMaterial', face + (1,), FLAT),
            ('FukidashiRim', rim + (1,), FLAT),
            ('FukidashiBubble', face + (1,), FLAT)]


# ---------------------------------------------------------------------------------------------
# The floor and props: standing on y = 0, their fronts to +z.


FLOOR_HALF = 800.0
FLOOR_TILES = 8


def floor_mesh():
    mesh = Mesh()
    top, side = 0, 1
    h = FLOOR_HALF
    a, b = mesh.vertex((-h, 0.0, -h)), mesh.vertex((h, 0.0, -h))
    c, d = mesh.vertex((h, 0.0, h)), mesh.vertex((-h, 0.0, h))
    t = FLOOR_TILES
    mesh.face(top, [a, b, c, d], (0.0, -100.0, 0.0), [(0, 0), (t, 0), (t, t), (0, t)])
    # The four sides and the bottom; no second top face to fight with the grass for depth.
    below = [mesh.vertex((x, -30.0, z)) for x, _, z in
             (mesh.vertices[i][0] for i in (a, b, c, d))]
    inside = (0.0, -15.0, 0.0)
    for k in range(4):
        n = (k + 1) % 4
        mesh.face(side, [(a, b, c, d)[k], (a, b, c, d)[n], below[n], below[k]], inside)
    mesh.face(side, below, inside)
    return mesh


FLOOR_MATERIALS = [
    # Seen at a low angle the top takes little of the diffuse light: most of its picture comes
    # from the emissive part, as the demo's stage does.
    ('floor_grass', (1, 1, 1, 1), {'tex': 'grass.png', 'dif': 0.45, 'amb': 0.6, 'emi': 0.6}),
    ('floor_soil', (0.52, 0.36, 0.22, 1)),
]


def tree_mesh():
    mesh = Mesh()
    trunk, leaves, leaves_light = 0, 1, 2
    prism(mesh, trunk, (0.0, 0.0, 0.0), 150.0, 17.0, 7)
    prism(mesh, trunk, (0.0, 0.0, 0.0), 22.0, 26.0, 7)   # the trunk's foot
    ball(mesh, leaves, (0.0, 215.0, 0.0), (95.0, 85.0, 95.0), 6, 12)
    ball(mesh, leaves_light, (52.0, 175.0, 34.0), (62.0, 55.0, 60.0), 5, 10)
    ball(mesh, leaves_light, (-50.0, 182.0, -20.0), (64.0, 58.0, 62.0), 5, 10)
    return mesh


TREE_MATERIALS = [
    ('tree_bark', (0.52, 0.34, 0.2, 1)),
    ('tree_leaves', (0.28, 0.62, 0.3, 1), {'emi': 0.2}),
    ('tree_leaves_light', (0.42, 0.74, 0.34, 1), {'emi': 0.2}),
]


def rock_mesh():
    mesh = Mesh()
    first = len(mesh.vertices)
    ball(mesh, 0, (0.0, 22.0, 0.0), (70.0, 48.0, 58.0), 5, 9,
         lambda r, s: 0.82 + 0.3 * noise(r, s, 7))
    # Flattened where it rests on the ground.
    for i in range(first, len(mesh.vertices)):
        (x, y, z), bone = mesh.vertices[i]
        mesh.vertices[i] = ((x, max(0.0, y), z), bone)
    return mesh


ROCK_MATERIALS = [('rock', (0.6, 0.6, 0.62, 1), {'dif': 0.75, 'emi': 0.12})]


def textured_box(mesh, material, centre, half):
    """A box whose six faces each show the whole texture."""
    for axis in range(3):
        for side in (-1, 1):
            others = [k for k in range(3) if k != axis]
            corners = []
            for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = list(centre)
                p[axis] += side * half[axis]
                p[others[0]] += a * half[others[0]]
                p[others[1]] += b * half[others[1]]
                corners.append(mesh.vertex(tuple(p)))
            mesh.face(material, corners, centre, [(0, 1), (1, 1), (1, 0), (0, 0)])


def crate_mesh():
    mesh = Mesh()
    textured_box(mesh, 0, (0.0, 45.0, 0.0), (45.0, 45.0, 45.0))
    return mesh


CRATE_MATERIALS = [('crate', (1, 1, 1, 1), {'tex': 'crate.png', 'dif': 0.7, 'amb': 0.6,
                                             'emi': 0.2})]


def chair_mesh():
    mesh = Mesh()
    wood, cushion = 0, 1
    for x in (-30.0, 30.0):
        box(mesh, wood, (x, 22.0, 26.0), (4.0, 22.0, 4.0))     # front legs
        box(mesh, wood, (x, 55.0, -26.0), (4.0, 55.0, 4.0))    # back legs up into the back
    box(mesh, wood, (0.0, 47.0, 0.0), (36.0, 4.0, 32.0))        # seat
    box(mesh, cushion, (0.0, 54.0, 2.0), (32.0, 3.0, 28.0))
    for y in (78.0, 96.0):
        box(mesh, wood, (0.0, y, -26.0), (30.0, 5.0, 3.0))      # slats of the back
    return mesh


CHAIR_MATERIALS = [
    ('chair_wood', (0.72, 0.5, 0.3, 1)),
    ('chair_cushion', (0.86, 0.3, 0.3, 1)),
]


def lamp_mesh():
    mesh = Mesh()
    iron, glow = 0, 1
    box(mesh, iron, (0.0, 8.0, 0.0), (20.0, 8.0, 20.0))         # foot
    prism(mesh, iron, (0.0, 16.0, 0.0), 270.0, 6.0, 8)          # post
    box(mesh, iron, (0.0, 288.0, 0.0), (16.0, 3.0, 16.0))       # holder
    box(mesh, glow, (0.0, 305.0, 0.0), (13.0, 15.0, 13.0))      # the light
    cone(mesh, iron, (0.0, 320.0, 0.0), 22.0, 24.0, 4)          # cap
    return mesh


LAMP_MATERIALS = [
    ('lamp_iron', (0.25, 0.28, 0.32, 1), {'spc': 0.4, 'power': 12.0}),
    ('lamp_light', (1.0, 0.88, 0.5, 1), FLAT),
]


# ---------------------------------------------------------------------------------------------
# The figures: each part follows one bone. Bones in order: body, head, the arm on -x, the arm
# on +x, and a fifth (the cat's tail) where there is one.


def bear_mesh():
    mesh = Mesh()
    fur, light, eye, nose = 0, 1, 2, 3
    mesh.bone = 0
    box(mesh, fur, (-20, 12, 4), (15, 12, 20))          # feet
    box(mesh, fur, (20, 12, 4), (15, 12, 20))
    box(mesh, fur, (0, 70, 0), (42, 46, 32))            # body
    box(mesh, light, (0, 66, 32.5), (26, 30, 1))        # belly
    mesh.bone = 1
    box(mesh, fur, (0, 152, 0), (40, 34, 32))           # head
    box(mesh, light, (0, 140, 34), (17, 12, 4))         # muzzle
    box(mesh, nose, (0, 146, 38.5), (6, 4, 1))
    box(mesh, eye, (-16, 162, 32.5), (5, 6, 1))
    box(mesh, eye, (16, 162, 32.5), (5, 6, 1))
    for x in (-30, 30):
        box(mesh, fur, (x, 190, -4), (12, 11, 8))       # ears
        box(mesh, light, (x, 190, 4.5), (6, 6, 1))
    mesh.bone = 2
    box(mesh, fur, (-50, 82, 4), (9, 30, 10))           # arms, hanging from the shoulders
    mesh.bone = 3
    box(mesh, fur, (50, 82, 4), (9, 30, 10))
    mesh.bone = None
    return mesh


BEAR_BONES = [(0, 0, 0), (0, 118, 0), (-50, 108, 4), (50, 108, 4)]

BEAR_MATERIALS = [
    ('kuma_fur', (0.66, 0.45, 0.28, 1)),
    ('kuma_light', (0.93, 0.8, 0.62, 1)),
    ('kuma_eye', (0.08, 0.05, 0.05, 1), {'emi': 0.1, 'spc': 0.4, 'power': 20.0}),
    ('kuma_nose', (0.2, 0.12, 0.1, 1), {'emi': 0.1}),
]


def cat_mesh():
    mesh = Mesh()
    fur, white, eye, nose, stripe = 0, 1, 2, 3, 4
    mesh.bone = 0
    box(mesh, white, (-18, 10, 6), (13, 10, 18))        # feet
    box(mesh, white, (18, 10, 6), (13, 10, 18))
    box(mesh, fur, (0, 66, 0), (34, 46, 26))            # body
    box(mesh, white, (0, 62, 26.5), (20, 30, 1))        # chest
    for y in (92, 76):
        box(mesh, stripe, (0, y, -26.5), (24, 4, 1))    # stripes on the back
    mesh.bone = 1
    box(mesh, fur, (0, 144, 0), (40, 32, 30))           # head
    box(mesh, white, (0, 132, 31), (18, 10, 2))         # muzzle
    box(mesh, nose, (0, 139, 33.5), (5, 3, 1))
    box(mesh, eye, (-16, 152, 30.5), (6, 7, 1))
    box(mesh, eye, (16, 152, 30.5), (6, 7, 1))
    box(mesh, stripe, (0, 172, 8), (6, 4, 23))          # a stripe over the head
    for x in (-24, 24):
        cone(mesh, fur, (x, 174, 0), 34, 18, 4)          # pointed ears
    mesh.bone = 2
    box(mesh, fur, (-42, 76, 4), (8, 28, 9))            # arms
    box(mesh, white, (-42, 46, 4), (8.5, 5, 9.5))
    mesh.bone = 3
    box(mesh, fur, (42, 76, 4), (8, 28, 9))
    box(mesh, white, (42, 46, 4), (8.5, 5, 9.5))
    mesh.bone = 4
    box(mesh, fur, (0, 32, -36), (6, 6, 12))            # tail, curling up behind
    box(mesh, fur, (0, 58, -46), (6, 22, 6))
    box(mesh, stripe, (0, 84, -46), (6.5, 6, 6.5))
    mesh.bone = None
    return mesh


CAT_BONES = [(0, 0, 0), (0, 112, 0), (-42, 100, 4), (42, 100, 4), (0, 32, -26)]

CAT_MATERIALS = [
    ('neko_fur', (0.96, 0.62, 0.28, 1)),
    ('neko_white', (0.98, 0.96, 0.92, 1)),
    ('neko_eye', (0.1, 0.2, 0.12, 1), {'emi': 0.1, 'spc': 0.4, 'power': 20.0}),
    ('neko_nose', (0.95, 0.45, 0.5, 1)),
    ('neko_stripe', (0.78, 0.42, 0.16, 1)),
]


def animations(bones, tail):
    """Idle (breathing, a look around, a sway of the arms; loops) and Wave (the arm on +x
    raised and swinging, the head tilted towards it)."""
    lines = []
    n = 48
    frames = [[] for _ in bones]
    for f in range(n):
        s = math.sin(2 * math.pi * f / n)
        c = math.cos(2 * math.pi * f / n)
        breathe = translation(0, 2.0 * (1 - c), 0)
        frames[0].append(breathe)
        frames[1].append(matmul(about(bones[1], matmul(rotation_z(4 * s), rotation_y(10 * s))),
                                breathe))
        frames[2].append(matmul(about(bones[2], rotation_z(-4 * (1 - c))), breathe))
        frames[3].append(matmul(about(bones[3], rotation_z(4 * (1 - c))), breathe))
        if tail:
            frames[4].append(matmul(about(bones[4], rotation_y(25 * s)), breathe))
    lines.append('BoneAnimation Idle {')
    for bone in frames:
        lines.extend(bone_block(bone))
    lines.append('}')

    n = 24
    frames = [[] for _ in bones]
    for f in range(n):
        s = math.sin(2 * math.pi * f / n)
        bob = translation(0, 3 * abs(s), 0)
        frames[0].append(bob)
        frames[1].append(matmul(about(bones[1], rotation_z(-7 + 5 * s)), bob))
        frames[2].append(matmul(about(bones[2], rotation_z(-8)), bob))
        frames[3].append(matmul(about(bones[3], matmul(rotation_x(-10),
                                                       rotation_z(145 + 25 * s))), bob))
        if tail:
            frames[4].append(matmul(about(bones[4], rotation_y(35 * s)), bob))
    lines.append('BoneAnimation Wave {')
    for bone in frames:
        lines.extend(bone_block(bone))
    lines.append('}')
    return '\n'.join(lines) + '\n'


# ---------------------------------------------------------------------------------------------


def main():
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    folder = args[0] if args else os.path.join(os.path.dirname(__file__), '..', '..', 'kit')
    os.makedirs(folder, exist_ok=True)

    def path(name):
        return os.path.join(folder, name)

    write_png(path('sky.png'), 512, 256, 3, sky_pixel(512, 256))
    write_png(path('grass.png'), 64, 64, 3, grass_pixel(64))
    write_png(path('crate.png'), 64, 64, 3, crate_pixel(64))
    write_png(path('back.png'), 64, 64, 4, back_pixel(64))

    white, rim = (1.0, 1.0, 1.0), (0.12, 0.12, 0.16)
    write_model(path('FukidashiSpeech.mqo'), 'speech', balloon_materials(white, rim),
                balloon(speech_outline()))
    write_model(path('FukidashiThought.mqo'), 'thought', balloon_materials(white, rim),
                balloon(*thought_outline(),
                        bubbles=((-150.0, -118.0, 17.0), (-178.0, -150.0, 11.0),
                                 (-196.0, -172.0, 7.0))))
    valleys, tips = shout_outline()
    write_model(path('FukidashiShout.mqo'), 'shout',
                balloon_materials((1.0, 0.95, 0.62), (0.55, 0.1, 0.08)),
                balloon(valleys, spikes=tips))

    mesh = Mesh()
    overlay_quad(mesh, 0, -50, -50, 50, 50)
    write_model(path('Background.mqo'), 'background',
                [('sky', (1, 1, 1, 1), dict(FLAT, tex='sky.png'))], mesh)
    for name, material in (('FadeIn', 'VururFadeInMaterial'), ('FadeOut', 'VururFadeOutMaterial')):
        mesh = Mesh()
        overlay_quad(mesh, 0, -50, -50, 50, 50, uv=False)
        write_model(path(name + '.mqo'), name.lower(), [(material, (0, 0, 0, 1), FLAT)], mesh)
    mesh = Mesh()
    overlay_quad(mesh, 0, -49.0, -49.0, -44.0, -39.0)
    write_model(path('EffectBack.mqo'), 'back',
                [('back_button', (1, 1, 1, 1), dict(FLAT, tex='back.png'))], mesh)

    write_model(path('Floor.mqo'), 'floor', FLOOR_MATERIALS, floor_mesh())
    write_model(path('Tree.mqo'), 'tree', TREE_MATERIALS, tree_mesh())
    write_model(path('Rock.mqo'), 'rock', ROCK_MATERIALS, rock_mesh())
    write_model(path('Box.mqo'), 'box', CRATE_MATERIALS, crate_mesh())
    write_model(path('Chair.mqo'), 'chair', CHAIR_MATERIALS, chair_mesh())
    write_model(path('Lamp.mqo'), 'lamp', LAMP_MATERIALS, lamp_mesh())

    write_model(path('Kuma.mrba'), 'kuma', BEAR_MATERIALS, bear_mesh(),
                animations(BEAR_BONES, tail=False))
    write_model(path('Neko.mrba'), 'neko', CAT_MATERIALS, cat_mesh(),
                animations(CAT_BONES, tail=True))


if __name__ == '__main__':
    main()
