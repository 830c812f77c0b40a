#!/usr/bin/env python3
"""Draws the kit's models into PNG files to look at, as Player would show them.

    python3 tools/kit/preview_kit.py VARIRER_CLI OUTPUT_FOLDER [KIT_FOLDER]

Copies the kit into OUTPUT_FOLDER, writes there a story (preview.json) of one frame per view:
frame 0 sets every model on the floor together with balloons that speak; the frames after it
show one model each, turned three-quarters to the camera. The story is built with
`VARIRER_CLI build` and each frame drawn with `VARIRER_CLI render --as player` into frameN.png.
"""
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'demo'))
from generate_demo import camera_key, facing  # noqa: E402

STILL = [0, 0, 0, 0, 0, 0, 1, 1, 1]

# The scene of frame 0: (model, position, turn about y, animation).
SCENE = [
    ('Floor', (0, 0, 0), 0, None),
    ('Tree', (-430, 0, -330), 0, None),
    ('Rock', (330, 0, -220), -20, None),
    ('Box', (430, 0, 60), 20, None),
    ('Chair', (-360, 0, 90), 30, None),
    ('Lamp', (560, 0, -380), 0, None),
    ('Kuma', (-140, 0, 40), 15, 'Idle'),
    ('Neko', (150, 0, 40), -15, 'Wave'),
]
SCENE_CAMERA = ((0, 330, 1500), (0, 140, 0))

# One model per frame after the first: (model, camera position, looking at, animation, words).
CLOSE = [
    ('FukidashiSpeech', (0, 0, 900), (0, 0, 0), None,
     'こんにちは！ きょうは いい てんきですね。\nHello there!'),
    ('FukidashiThought', (0, 0, 900), (0, 0, 0), None,
     'おなかが すいたなあ……\nなにを たべようかな？'),
    ('FukidashiShout', (0, 0, 900), (0, 0, 0), None, 'たいへんだ！！'),
    ('Tree', (500, 300, 800), (0, 150, 0), None, None),
    ('Rock', (200, 120, 300), (0, 30, 0), None, None),
    ('Box', (200, 150, 280), (0, 45, 0), None, None),
    ('Chair', (220, 160, 300), (0, 50, 0), None, None),
    ('Lamp', (400, 250, 700), (0, 170, 0), None, None),
    ('Kuma', (250, 200, 550), (0, 110, 0), 'Idle', None),
    ('Kuma', (250, 200, 550), (0, 110, 0), 'Wave', None),
    ('Neko', (-300, 200, 500), (0, 110, 0), 'Idle', None),
    ('Neko', (300, 200, 550), (0, 110, 0), 'Wave', None),
    ('Floor', (0, 900, 1700), (0, 0, 0), None, None),
]


def key(motion, **fields):
    cell = {'kind': 2, 'motion': motion}
    cell.update(fields)
    return cell


def story():
    frames = 1 + len(CLOSE)
    cameras = [camera_key(*SCENE_CAMERA)] + [camera_key(p, t) for _, p, t, _, _ in CLOSE]
    rows = [{'name': 'カメラ', 'cells': [key(c) for c in cameras]}]
    files = ['DoNotTouch/Camera.mrmqo']

    def row(name, cells):
        rows.append({'name': name, 'cells': cells, 'lock': False})
        files.append(name + ('.mrba' if name in ('Kuma', 'Neko') else '.mqo'))

    empty = [{'kind': 1} for _ in range(frames)]
    row('Background', [key(STILL) for _ in range(frames)])
    for name, at, turn, animation in SCENE:
        cells = list(empty)
        fields = {'animation': animation, 'loop': True} if animation else {}
        cells[0] = key([at[0], at[1], at[2], 0, turn, 0, 1, 1, 1], **fields)
        row(name, cells)
    says = (('FukidashiSpeech', (-230, 360, 0), 'こんにちは！\nぼくは クマ。'),
            ('FukidashiThought', (260, 380, 0), 'いい てんきだなあ。'))
    for name, at, words in says:
        cells = list(empty)
        cells[0] = key(facing(at, SCENE_CAMERA[0]), words=words.replace('\n', '\r\n'))
        row(name, cells)
    for f, (name, _, _, animation, words) in enumerate(CLOSE, start=1):
        cells = list(empty)
        fields = {'animation': animation, 'loop': True} if animation else {}
        if words:
            fields['words'] = words.replace('\n', '\r\n')
        cells[f] = key(STILL, **fields)
        row(name, cells)
    back = [key(STILL) for _ in range(frames)]
    row('EffectBack', back)
    return {
        'kind': 'varirer',
        'settings': {'frameCount': frames, 'backColor': 0x202020, 'playerMode': 1,
                     'fieldOfView': 30.0, 'fontSize': 48.0, 'nearClip': 1.0,
                     'farClip': 100000.0, 'fontColor': 0},
        'viewCamera': [0, -100, -1000, 10, 0, 0, 1, 1, 1],
        'modelFiles': files,
        'rows': rows,
    }


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    cli, out = sys.argv[1], sys.argv[2]
    kit = sys.argv[3] if len(sys.argv) > 3 else os.path.join(os.path.dirname(__file__), '..',
                                                             '..', 'kit')
    shutil.copytree(kit, out, dirs_exist_ok=True)
    with open(os.path.join(out, 'preview.json'), 'w', encoding='utf-8') as f:
        json.dump(story(), f, ensure_ascii=False, indent=1)
    document = os.path.join(out, 'Preview.varirer')
    subprocess.run([cli, 'build', os.path.join(out, 'preview.json'), '-o', document], check=True)
    for frame in range(1 + len(CLOSE)):
        subprocess.run([cli, 'render', document, '-o', os.path.join(out, 'frame%d.png' % frame),
                        '--frame', str(frame), '--as', 'player'], check=True)


if __name__ == '__main__':
    main()
