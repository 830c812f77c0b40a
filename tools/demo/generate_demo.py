#!/usr/bin/env python3
"""Writes the bundled demo story: models, textures, the story JSON and (with --sounds) its voices.

    python3 tools/demo/generate_demo.py [--sounds] [OUTPUT_FOLDER]   (default: samples/demo)

Everything the demo shows is made here:
  Models/*.mqo, Models/Robo.mrba   MQO text; Robo carries bones, two animations and a material
                                   substitution (its eyes light up while it waves)
  Models/*.png                     textures drawn pixel by pixel (PNG written with zlib)
  WAV/*.wav                        voices spoken by espeak-ng (Japanese) and a looping tune made
                                   with sox, written only with --sounds (they need both programs)
  story.json                       the story in the JSON `varirer-cli build` reads

The output is committed; run this again only to change the demo. Faces are wound clockwise as
seen from their front, the side the engine draws.
"""
import json
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from meshgen import add, box, cone, norm, prism, rounded_rect, sub  # noqa: E402
from mqowriter import Mesh, bone_block, overlay_quad, write_model  # noqa: E402
from pictures import back_pixel, mix, write_png  # noqa: E402
from rowmatrix import (about, identity, matmul, rotation_x, rotation_y, rotation_z,  # noqa: E402
                       transform, translation)


# ---------------------------------------------------------------------------------------------
# Pictures


# The sky's colours: the end-to-end test looks for them in a drawn frame.
SKY_TOP = (40, 110, 210)
SKY_LOW = (170, 215, 250)
HILL = (70, 160, 80)
HILL_FAR = (120, 185, 120)


def sky_pixel(width, height):
    def pixel(x, y):
        u = x / width
        v = y / height
        far = 0.62 + 0.05 * math.sin(u * 9.0 + 1.0)
        near = 0.74 + 0.07 * math.sin(u * 5.0 + 2.5)
        if v > near:
            return mix(HILL, (50, 120, 60), (v - near) / (1 - near))
        if v > far:
            return HILL_FAR
        # The sun, and two clouds.
        sx, sy = u - 0.8, (v - 0.2) * height / width
        if sx * sx + sy * sy < 0.004:
            return (255, 235, 140)
        for cx, cy, r in ((0.25, 0.22, 0.05), (0.31, 0.2, 0.06), (0.37, 0.23, 0.045),
                          (0.55, 0.35, 0.035), (0.6, 0.34, 0.045)):
            dx, dy = u - cx, (v - cy) * height / width
            if dx * dx + dy * dy < r * r:
                return (250, 250, 255)
        return mix(SKY_TOP, SKY_LOW, v / far)
    return pixel


def stage_pixel(size):
    def pixel(x, y):
        checker = ((x * 8) // size + (y * 8) // size) % 2
        base = (225, 190, 130) if checker else (200, 160, 105)
        # A soft vignette so the floor's edge is darker.
        dx, dy = x / size - 0.5, y / size - 0.5
        return mix(base, (150, 110, 70), min(1.0, (dx * dx + dy * dy) * 3.0))
    return pixel


# ---------------------------------------------------------------------------------------------
# Balloons: the words are drawn into the middle of a 1024 x 1024 texture; the balloon's face
# shows the part u 0.12..0.88, v 0.33..0.67 of it over its rectangle: about 13 characters of
# the story's 60-pixel font on a line, and four lines.

BALLOON_W = 300.0
BALLOON_H = 120.0
U0, U1, V0, V1 = 0.12, 0.88, 0.33, 0.67


def balloon_uv(x, y):
    u = U0 + (x + BALLOON_W / 2) / BALLOON_W * (U1 - U0)
    v = V0 + (BALLOON_H / 2 - y) / BALLOON_H * (V1 - V0)
    return (u, v)


def balloon_mesh(with_check):
    """Material 0 shows the words; with a check box, material 1 is its square; last the rim."""
    mesh = Mesh()
    words, square = 0, 1
    rim = 2 if with_check else 1
    outline = rounded_rect(BALLOON_W, BALLOON_H, 30.0)
    # The face: a fan around the centre, clockwise from the front.
    centre = mesh.vertex((0.0, 0.0, 0.0))
    ring = [mesh.vertex((x, y, 0.0)) for x, y in outline]
    n = len(ring)
    for k in range(n):
        a, b = ring[k], ring[(k + 1) % n]
        corners = [centre, b, a]
        mesh.front_face(words, corners, [balloon_uv(*mesh.vertices[i][0][:2]) for i in corners])
    # The tail, pointing down at the speaker.
    t0 = mesh.vertex((-30.0, -BALLOON_H / 2 + 2, 0.0))
    t1 = mesh.vertex((10.0, -BALLOON_H / 2 + 2, 0.0))
    t2 = mesh.vertex((-40.0, -BALLOON_H / 2 - 45, 0.0))
    mesh.front_face(words, [t0, t1, t2], [balloon_uv(*mesh.vertices[i][0][:2]) for i in (t0, t1, t2)])
    # The rim: a dark band just behind the face, a little larger.
    grow = 1.06
    back = [mesh.vertex((x * grow + (4 if x > 0 else -4), y * grow + (4 if y > 0 else -4), -1.0))
            for x, y in outline]
    back_centre = mesh.vertex((0.0, 0.0, -1.0))
    for k in range(n):
        a, b = back[k], back[(k + 1) % n]
        mesh.front_face(rim, [back_centre, b, a])
    r0 = mesh.vertex((-36.0, -BALLOON_H / 2, -1.0))
    r1 = mesh.vertex((16.0, -BALLOON_H / 2, -1.0))
    r2 = mesh.vertex((-43.0, -BALLOON_H / 2 - 53, -1.0))
    mesh.front_face(rim, [r0, r1, r2])
    if with_check:
        # The square sits on the balloon's left, in front of the words.
        s = 16.0
        cx, cy = -BALLOON_W / 2 + 34.0, 0.0
        a = mesh.vertex((cx - s, cy + s, 1.0))
        b = mesh.vertex((cx + s, cy + s, 1.0))
        c = mesh.vertex((cx + s, cy - s, 1.0))
        d = mesh.vertex((cx - s, cy - s, 1.0))
        mesh.front_face(square, [a, b, c, d])
    return mesh


def balloon_materials(with_check):
    materials = [('VururFukidashiMaterial', (1, 1, 1, 1), {'dif': 0, 'amb': 0, 'emi': 1, 'spc': 0})]
    if with_check:
        materials.append(('CheckSquare', (0.9, 0.9, 0.9, 1), {'dif': 0, 'amb': 0, 'emi': 1, 'spc': 0}))
    materials.append(('FukidashiRim', (0.15, 0.15, 0.2, 1), {'dif': 0, 'amb': 0, 'emi': 1, 'spc': 0}))
    return materials


# ---------------------------------------------------------------------------------------------
# The figures


def usagi_mesh():
    """A rabbit of boxes facing +z, standing on y = 0."""
    mesh = Mesh()
    fur, inner, eye, nose = 0, 1, 2, 3
    box(mesh, fur, (0, 60, 0), (38, 45, 30))          # body
    box(mesh, fur, (-22, 10, 6), (14, 10, 20))        # feet
    box(mesh, fur, (22, 10, 6), (14, 10, 20))
    box(mesh, fur, (0, 140, 0), (36, 32, 30))         # head
    box(mesh, fur, (-16, 210, -4), (8, 40, 6))        # ears
    box(mesh, fur, (16, 210, -4), (8, 40, 6))
    box(mesh, inner, (-16, 212, 2.5), (4, 32, 1))
    box(mesh, inner, (16, 212, 2.5), (4, 32, 1))
    box(mesh, eye, (-14, 148, 31), (5, 6, 1.5))
    box(mesh, eye, (14, 148, 31), (5, 6, 1.5))
    box(mesh, nose, (0, 132, 31), (5, 4, 1.5))
    box(mesh, fur, (-44, 70, 4), (8, 28, 8))          # arms
    box(mesh, fur, (44, 70, 4), (8, 28, 8))
    box(mesh, inner, (0, 55, 30.5), (22, 28, 1))      # belly
    return mesh


USAGI_MATERIALS = [
    ('usagi_fur', (0.97, 0.93, 0.93, 1)),
    ('usagi_pink', (1.0, 0.65, 0.75, 1)),
    ('usagi_eye', (0.1, 0.05, 0.1, 1), {'emi': 0.1, 'spc': 0.4, 'power': 20.0}),
    ('usagi_nose', (0.9, 0.3, 0.4, 1)),
]

# Robo's bones, in order, with the point each turns about.
ROBO_BONES = [
    ('body', (0.0, 0.0, 0.0)),
    ('head', (0.0, 148.0, 0.0)),
    ('left_arm', (-52.0, 128.0, 0.0)),
    ('right_arm', (52.0, 128.0, 0.0)),
]


def robo_mesh():
    """A small robot facing +z; each part follows one bone."""
    mesh = Mesh()
    metal, dark, eye, eye_lit, chest = 0, 1, 2, 3, 4
    mesh.bone = 0
    box(mesh, dark, (-18, 18, 0), (12, 18, 12))        # legs
    box(mesh, dark, (18, 18, 0), (12, 18, 12))
    box(mesh, metal, (0, 88, 0), (40, 52, 28))         # body
    box(mesh, chest, (0, 92, 28.5), (24, 22, 1))       # chest lamp panel
    mesh.bone = 1
    box(mesh, dark, (0, 150, 0), (10, 6, 10))          # neck
    box(mesh, metal, (0, 184, 0), (36, 28, 30))        # head
    box(mesh, eye, (-14, 188, 30.5), (7, 7, 1))        # eyes
    box(mesh, eye, (14, 188, 30.5), (7, 7, 1))
    prism(mesh, dark, (0, 212, 0), 26, 3, 6)           # antenna
    box(mesh, eye_lit, (0, 242, 0), (6, 6, 6))
    mesh.bone = 2
    box(mesh, metal, (-54, 92, 0), (11, 38, 11))       # arms, hanging from the shoulders
    box(mesh, dark, (-54, 48, 0), (13, 8, 13))
    mesh.bone = 3
    box(mesh, metal, (54, 92, 0), (11, 38, 11))
    box(mesh, dark, (54, 48, 0), (13, 8, 13))
    mesh.bone = None
    return mesh


ROBO_MATERIALS = [
    ('robo_metal', (0.66, 0.76, 0.9, 1), {'dif': 0.6, 'emi': 0.2, 'spc': 0.2, 'power': 12.0}),
    ('robo_dark', (0.3, 0.33, 0.4, 1), {'emi': 0.25}),
    ('robo_eye', (0.05, 0.05, 0.1, 1), {'emi': 0.1}),
    ('robo_eye_lit', (1.0, 0.8, 0.2, 1), {'emi': 1.0, 'dif': 0.0, 'amb': 0.0}),
    ('robo_chest', (0.3, 0.85, 0.55, 1), {'emi': 0.55, 'dif': 0.35}),
]


def robo_animations():
    lines = []
    # Wave: the right arm raised and swinging, the body bobbing; the eyes light up.
    n = 24
    body, head, left, right = [], [], [], []
    for f in range(n):
        s = math.sin(2 * math.pi * f / n)
        bob = translation(0, 3 * abs(s), 0)
        body.append(bob)
        head.append(matmul(about(ROBO_BONES[1][1], rotation_z(6 * s)), bob))
        left.append(bob)
        right.append(matmul(about(ROBO_BONES[3][1], rotation_z(150 + 22 * s)), bob))
    lines.append('BoneAnimation Wave {')
    lines.append('\tmaterials {')
    lines.append('\t\t0 1 3 3 4')
    lines.append('\t}')
    for frames in (body, head, left, right):
        lines.extend(bone_block(frames))
    lines.append('}')
    # Nod: the head bows twice while both arms open a little; the last frame is held.
    n = 30
    body, head, left, right = [], [], [], []
    for f in range(n):
        s = math.sin(2 * math.pi * 2 * f / (n - 1))
        bow = 14 * max(0.0, s)
        body.append(identity())
        head.append(about(ROBO_BONES[1][1], rotation_x(bow)))
        left.append(about(ROBO_BONES[2][1], rotation_z(-10 * f / (n - 1))))
        right.append(about(ROBO_BONES[3][1], rotation_z(10 * f / (n - 1))))
    lines.append('BoneAnimation Nod {')
    for frames in (body, head, left, right):
        lines.extend(bone_block(frames))
    lines.append('}')
    return '\n'.join(lines) + '\n'


def stage_mesh():
    """A round floor with a textured top, and trees around the back."""
    mesh = Mesh()
    floor, side, trunk, leaves = 0, 1, 2, 3
    sides = 24
    radius = 650.0
    top = [mesh.vertex((radius * math.cos(2 * math.pi * k / sides), 0.0,
                        radius * math.sin(2 * math.pi * k / sides))) for k in range(sides)]
    bottom = [mesh.vertex((radius * math.cos(2 * math.pi * k / sides), -30.0,
                           radius * math.sin(2 * math.pi * k / sides))) for k in range(sides)]
    middle = mesh.vertex((0.0, 0.0, 0.0))
    below = (0.0, -100.0, 0.0)

    def uv(i):
        p = mesh.vertices[i][0]
        return (0.5 + p[0] / (2 * radius), 0.5 + p[2] / (2 * radius))
    for k in range(sides):
        corners = [middle, top[k], top[(k + 1) % sides]]
        mesh.face(floor, corners, below, [uv(i) for i in corners])
        mesh.face(side, [top[k], top[(k + 1) % sides], bottom[(k + 1) % sides], bottom[k]],
                  (0.0, -15.0, 0.0))
    for x, z, h in ((-480, -300, 1.0), (-250, -480, 1.25), (120, -520, 1.1), (420, -360, 1.3),
                    (560, -80, 0.9), (-580, -40, 0.95)):
        prism(mesh, trunk, (x, 0.0, z), 70 * h, 14, 6)
        cone(mesh, leaves, (x, 60 * h, z), 120 * h, 70 * h)
        cone(mesh, leaves, (x, 130 * h, z), 90 * h, 50 * h)
    return mesh


STAGE_MATERIALS = [
    # The cameras look down on the floor at a low angle, where the diffuse part is small: the
    # floor keeps most of its picture from the emissive part.
    ('stage_floor', (1, 1, 1, 1), {'tex': 'stage.png', 'dif': 0.45, 'amb': 0.6, 'emi': 0.6}),
    ('stage_side', (0.55, 0.38, 0.22, 1)),
    ('tree_trunk', (0.5, 0.33, 0.18, 1)),
    ('tree_leaves', (0.3, 0.7, 0.35, 1), {'emi': 0.2}),
]


# ---------------------------------------------------------------------------------------------
# The story


def camera_key(position, target):
    """The camera cell that stands at position looking at target: (p, rotation) with p = -position."""
    d = sub(target, position)
    yaw = math.atan2(d[0], -d[2])
    z = -d[0] * math.sin(yaw) + d[2] * math.cos(yaw)
    pitch = math.atan(d[1] / z)
    return [-position[0], -position[1], -position[2],
            round(math.degrees(pitch), 3), round(math.degrees(yaw), 3), 0, 1, 1, 1]


def facing(position, camera):
    """A cell motion at position turned to face the camera."""
    u = norm(sub(camera, position))
    yaw = math.asin(max(-1.0, min(1.0, u[0])))
    pitch = math.asin(max(-1.0, min(1.0, -u[1] / max(1e-6, math.cos(yaw)))))
    return [round(position[0], 3), round(position[1], 3), round(position[2], 3),
            round(math.degrees(pitch), 3), round(math.degrees(yaw), 3), 0, 1, 1, 1]


USAGI_AT = (-150.0, 0.0, 40.0)
ROBO_AT = (150.0, 0.0, 0.0)
USAGI_HEAD = (-150.0, 200.0, 40.0)
ROBO_HEAD = (150.0, 210.0, 0.0)

# One framing per frame: (camera position, looking at).
CAMERAS = [
    ((0, 450, 1700), (0, 150, 0)),        # 0 title: wide and high
    ((0, 280, 1250), (0, 170, 0)),        # 1 both figures from the front
    ((-700, 260, 900), (150, 190, 0)),    # 2 from the left, on Robo
    ((650, 240, 900), (-150, 190, 20)),   # 3 from the right, on Usagi
    ((0, 230, 1200), (0, 200, 0)),        # 4 the check boxes, from the front
    ((-420, 120, 950), (0, 210, 0)),      # 5 low, looking up
    ((0, 1200, 900), (0, 100, 0)),        # 6 from above (skipped over)
    ((850, 420, 1050), (0, 170, 0)),      # 7 high on the right
    ((0, 650, 2000), (0, 120, 0)),        # 8 pulling back while the picture fades out
    ((0, 280, 1250), (0, 170, 0)),        # 9 the end
]
FIELD_OF_VIEW = 30.0
ASPECT = 4.0 / 3.0


def camera_turn(frame):
    k = camera_key(*CAMERAS[frame])
    return matmul(rotation_y(k[4]), rotation_x(k[3]))


def project(frame, point):
    """Where a world point appears: (x, y) from -1 to 1 across the view, and its depth."""
    position = CAMERAS[frame][0]
    v = transform(sub(point, position), camera_turn(frame))
    depth = -v[2]
    half = math.tan(math.radians(FIELD_OF_VIEW / 2))
    return v[0] / (depth * half * ASPECT), v[1] / (depth * half), depth


def unproject(frame, x, y, depth):
    """The world point seen at (x, y) of the view, depth units in front of the camera."""
    half = math.tan(math.radians(FIELD_OF_VIEW / 2))
    v = (x * depth * half * ASPECT, y * depth * half, -depth)
    k = camera_key(*CAMERAS[frame])
    back = matmul(rotation_x(-k[3]), rotation_y(-k[4]))
    return add(transform(v, back), CAMERAS[frame][0])


def balloon_at(frame, x, y, depth=850.0):
    """A balloon seen at (x, y) of the view, turned to face the camera."""
    return facing(unproject(frame, x, y, depth), CAMERAS[frame][0])


def above(frame, head, y=0.5):
    """A balloon over a speaker's head, kept inside the view."""
    x = max(-0.45, min(0.45, project(frame, head)[0]))
    return balloon_at(frame, x, y)


VOICES = {
    'title.wav': 'ふきだしまんがの、デモです。',
    'usagi1.wav': 'こんにちは！わたしは、うさぎです。',
    'robo1.wav': 'ぼくは、ロボ。よろしくね！',
    'usagi2.wav': 'あなたの、なまえを、おしえてね。',
    'robo2.wav': 'すきなものに、チェックしてね。',
    'usagi3.wav': 'ありがとう！さあ、とくべつなばしょへ、ジャンプ！',
    'skipped.wav': 'このページは、とばされます。',
    'robo3.wav': 'またあそぼうね！さようなら。',
    'end.wav': 'おしまい。クリックすると、はじめから。',
}


def key(motion, **fields):
    cell = {'kind': 2, 'motion': motion}
    cell.update(fields)
    return cell


EMPTY = {'kind': 1}
STILL = [0, 0, 0, 0, 0, 0, 1, 1, 1]


def story():
    frames = len(CAMERAS)
    rows = []
    rows.append({'name': 'カメラ', 'cells': [key(camera_key(p, t)) for p, t in CAMERAS]})
    rows.append({'name': 'Background', 'cells': [key(STILL) for _ in range(frames)]})
    stage = [key(STILL) for _ in range(frames)]
    stage[0].update(sound='bgm.wav', loop=True)        # the tune starts and loops
    stage[8].update(sound='停止')                       # and stops as the picture fades out
    rows.append({'name': 'Stage', 'cells': stage})

    robo_motion = [ROBO_AT[0], ROBO_AT[1], ROBO_AT[2], 0, -12, 0, 1, 1, 1]
    robo = [key(robo_motion, animation='Wave', loop=True) for _ in range(frames)]
    robo[2].update(animation='Nod', loop=False)
    robo[4].update(animation='Nod', loop=False)
    robo[7].update(animation='Wave', loop=True)
    rows.append({'name': 'Robo', 'cells': robo})
    usagi_motion = [USAGI_AT[0], USAGI_AT[1], USAGI_AT[2], 0, 15, 0, 1, 1, 1]
    rows.append({'name': 'Usagi', 'cells': [key(usagi_motion) for _ in range(frames)]})

    usagi = [dict(EMPTY) for _ in range(frames)]
    robo_says = [dict(EMPTY) for _ in range(frames)]

    def says(cells, frame, motion, words, sound, **fields):
        # Lines end in CR LF, as the editor's words dialog writes them: the player takes a
        # balloon's first line as the text before the line feed without the character before it.
        cells[frame] = key(motion, words=words.replace('\n', '\r\n'), sound=sound, **fields)

    says(usagi, 0, balloon_at(0, 0.0, 0.55, 1000.0), 'ふきだし まんが\nデモ', 'title.wav')
    says(usagi, 1, above(1, USAGI_HEAD), 'こんにちは！\nわたしは ウサギ。', 'usagi1.wav')
    says(robo_says, 2, above(2, ROBO_HEAD), 'ぼくは ロボ。\nよろしくね！', 'robo1.wav')
    says(usagi, 3, above(3, USAGI_HEAD, 0.45), '名前=\nあなたの なまえを\nおしえてね。',
         'usagi2.wav', cameraAction=1)
    says(robo_says, 4, balloon_at(4, 0.42, 0.6), 'すきなものに\nチェック！\nCheckBox=true',
         'robo2.wav')
    says(usagi, 5, above(5, USAGI_HEAD, 0.45), 'ありがとう！\nとくべつな ばしょへ\nジャンプ！',
         'usagi3.wav', skipMode=1, targetFrame=7)
    says(usagi, 6, above(6, USAGI_HEAD), 'この ページは\nとばされます。', 'skipped.wav')
    says(robo_says, 7, above(7, ROBO_HEAD), 'また あそぼうね！\nさようなら。', 'robo3.wav',
         cameraAction=2)
    says(usagi, 9, balloon_at(9, 0.0, 0.5), 'おしまい\nクリックで はじめから', 'end.wav',
         skipMode=1, targetFrame=0)
    rows.append({'name': 'Fukidashi_Usagi', 'cells': usagi})
    rows.append({'name': 'Fukidashi_Robo', 'cells': robo_says})

    for name, words, y in (('Fukidashi_Ringo', 'りんご=すき', 0.15),
                           ('Fukidashi_Mikan', 'みかん=すき', -0.35)):
        cells = [dict(EMPTY) for _ in range(frames)]
        cells[4] = key(balloon_at(4, -0.5, y, 1100.0), words=words, skipMode=2)
        rows.append({'name': name, 'cells': cells})

    back = [dict(EMPTY) for _ in range(frames)]
    for f in range(2, 8):
        back[f] = key(STILL)
    rows.append({'name': 'EffectBack', 'cells': back})
    rows.append({'name': 'FadeIn', 'cells': [key(STILL)]})
    fade_out = [dict(EMPTY) for _ in range(frames)]
    fade_out[8] = key(STILL)
    rows.append({'name': 'FadeOut', 'cells': fade_out})

    for row in rows:
        row['lock'] = False
    return {
        'kind': 'varirer',
        'settings': {
            'frameCount': 100,
            'backColor': 0x202020,
            'playerMode': 1,
            'cameraMoveTime': 1200,
            'fadeTime': 1500,
            'fieldOfView': FIELD_OF_VIEW,
            'soundFolder': 'WAV',
            'fontSize': 60.0,
            'nearClip': 1.0,
            'farClip': 100000.0,
            'fontColor': 0,
        },
        'viewCamera': [0, -100, -1000, 10, 0, 0, 1, 1, 1],
        'modelFiles': [
            'DoNotTouch/Camera.mrmqo',
            'Models/Background.mqo',
            'Models/Stage.mqo',
            'Models/Robo.mrba',
            'Models/Usagi.mqo',
            'Models/Fukidashi.mqo',
            'Models/Fukidashi.mqo',
            'Models/CheckFukidashi.mqo',
            'Models/CheckFukidashi.mqo',
            'Models/BackButton.mqo',
            'Models/FadeIn.mqo',
            'Models/FadeOut.mqo',
        ],
        'rows': rows,
    }


# ---------------------------------------------------------------------------------------------
# Sounds


def run(argv):
    subprocess.run(argv, check=True)


def write_sounds(folder):
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        for name, text in VOICES.items():
            spoken = os.path.join(scratch, name)
            run(['espeak-ng', '-v', 'ja', '-s', '150', '-w', spoken, text])
            # 16 kHz mono 16-bit PCM keeps the files small.
            run(['sox', spoken, '-r', '16000', '-c', '1', '-b', '16', os.path.join(folder, name)])
        # A short tune of plucked notes with a soft bass, made to loop.
        notes = ['C4', 'E4', 'G4', 'E4', 'F4', 'A4', 'G4', 'E4']
        parts = []
        for k, note in enumerate(notes):
            part = os.path.join(scratch, 'note%d.wav' % k)
            run(['sox', '-n', '-r', '16000', '-c', '1', '-b', '16', part, 'synth', '0.5',
                 'pluck', note, 'vol', '0.25'])
            parts.append(part)
        melody = os.path.join(scratch, 'melody.wav')
        run(['sox'] + parts + [melody])
        bass = os.path.join(scratch, 'bass.wav')
        run(['sox', '-n', '-r', '16000', '-c', '1', '-b', '16', bass, 'synth', '4',
             'sine', 'C3', 'vol', '0.12', 'fade', 'h', '0.05', '4', '0.3'])
        run(['sox', '-m', melody, bass, '-b', '16', os.path.join(folder, 'bgm.wav')])


# ---------------------------------------------------------------------------------------------


def main():
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    folder = args[0] if args else os.path.join(os.path.dirname(__file__), '..', '..', 'samples',
                                               'demo')
    models = os.path.join(folder, 'Models')
    os.makedirs(models, exist_ok=True)

    write_png(os.path.join(models, 'sky.png'), 256, 128, 3, sky_pixel(256, 128))
    write_png(os.path.join(models, 'stage.png'), 128, 128, 3, stage_pixel(128))
    write_png(os.path.join(models, 'back.png'), 32, 32, 4, back_pixel(32))

    flat = {'dif': 0, 'amb': 0, 'emi': 1, 'spc': 0}
    mesh = Mesh()
    overlay_quad(mesh, 0, -50, -50, 50, 50)
    write_model(os.path.join(models, 'Background.mqo'), 'background',
                [('sky', (1, 1, 1, 1), dict(flat, tex='sky.png'))], mesh)
    mesh = Mesh()
    overlay_quad(mesh, 0, -49.5, -49.5, -45.5, -41.5)
    write_model(os.path.join(models, 'BackButton.mqo'), 'back',
                [('back_button', (1, 1, 1, 1), dict(flat, tex='back.png'))], mesh)
    for name, material in (('FadeIn', 'VururFadeInMaterial'), ('FadeOut', 'VururFadeOutMaterial')):
        mesh = Mesh()
        overlay_quad(mesh, 0, -50, -50, 50, 50, uv=False)
        write_model(os.path.join(models, name + '.mqo'), name.lower(),
                    [(material, (0, 0, 0, 1), flat)], mesh)
    write_model(os.path.join(models, 'Fukidashi.mqo'), 'fukidashi', balloon_materials(False),
                balloon_mesh(False))
    write_model(os.path.join(models, 'CheckFukidashi.mqo'), 'check', balloon_materials(True),
                balloon_mesh(True))
    write_model(os.path.join(models, 'Usagi.mqo'), 'usagi', USAGI_MATERIALS, usagi_mesh())
    write_model(os.path.join(models, 'Robo.mrba'), 'robo', ROBO_MATERIALS, robo_mesh(),
                robo_animations())
    write_model(os.path.join(models, 'Stage.mqo'), 'stage', STAGE_MATERIALS, stage_mesh())

    with open(os.path.join(folder, 'story.json'), 'w', encoding='utf-8', newline='\n') as out:
        json.dump(story(), out, ensure_ascii=False, indent=1)
        out.write('\n')
    if '--sounds' in sys.argv[1:]:
        write_sounds(os.path.join(folder, 'WAV'))


if __name__ == '__main__':
    main()
