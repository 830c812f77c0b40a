#!/usr/bin/env python3
"""Takes the pictures of the editor's help page and the README from the programs themselves.

    python3 tools/guide/take_screenshots.py [BUILD_FOLDER]   (default: build)

Starts an X server of its own (Xvfb), runs the built Varirer and Player on the bundled demo and
on an empty story, and writes into editor/help/VarirerHelp/:
  editor-demo.png   the editor with the demo story at its second frame
  kit-import.png    the import dialog of an empty story, opened in the starter kit
  player-demo.png   the demo as Player shows it at its first balloon
The pictures of the first-story walk-through (first-story-*.png) are taken by the window test
that follows it step by step (FirstStoryWindow in editor_gui_tests), run from here with
VARIRER_GUIDE_PICTURES naming the folder.
Run it again after the window changes, so that the pictures stay current. Needs Xvfb, xdotool
and ffmpeg (installed by scripts/setup.sh). Every program is started with an argument vector.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, 'editor', 'help', 'VarirerHelp')
WIDTH, HEIGHT = 1024, 768


def start_server(scratch):
    """Xvfb on a display it chooses itself; returns (process, ':N')."""
    read, write = os.pipe()
    server = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0',
                               f'{WIDTH}x{HEIGHT}x24', '-nolisten', 'tcp', '-noreset'],
                              pass_fds=(write,), stdout=subprocess.DEVNULL,
                              stderr=open(os.path.join(scratch, 'xvfb.log'), 'w'))
    os.close(write)
    number = b''
    while not number.endswith(b'\n'):
        chunk = os.read(read, 16)
        if not chunk:
            raise SystemExit('Xvfb did not start')
        number += chunk
    os.close(read)
    return server, ':' + number.decode().strip()


def xdotool(env, *args):
    return subprocess.run(['xdotool', *args], env=env, capture_output=True, text=True).stdout


def wait_window(env, pattern, seconds=60):
    end = time.time() + seconds
    while time.time() < end:
        for window in xdotool(env, 'search', '--onlyvisible', '--name', pattern).split():
            geometry = xdotool(env, 'getwindowgeometry', '--shell', window)
            if 'WIDTH=' in geometry and 'WIDTH=1\n' not in geometry:
                return window, dict(line.split('=') for line in geometry.split())
        time.sleep(0.2)
    raise SystemExit(f'no window "{pattern}"')


def shot(env, geometry, name):
    """The window's area of the screen, written as OUT/name."""
    w, h = int(geometry['WIDTH']), int(geometry['HEIGHT'])
    x, y = int(geometry['X']), int(geometry['Y'])
    subprocess.run(['ffmpeg', '-loglevel', 'error', '-y', '-f', 'x11grab', '-draw_mouse', '0',
                    '-video_size', f'{WIDTH}x{HEIGHT}', '-i', env['DISPLAY'], '-frames:v', '1',
                    '-vf', f'crop={w}:{h}:{x}:{y}', os.path.join(OUT, name)],
                   env=env, check=True)
    print('wrote', os.path.join(OUT, name))


def main(argv):
    build = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(ROOT, 'build'))
    bin_dir = os.path.join(build, 'bin')
    demo = os.path.join(build, 'samples', 'demo', 'Demo.varirer')
    for tool in ('Xvfb', 'xdotool', 'ffmpeg'):
        if shutil.which(tool) is None:
            raise SystemExit(f'{tool} is not installed')
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix='varirer-shots-') as scratch:
        server, display = start_server(scratch)
        runtime = os.path.join(scratch, 'runtime')
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ, DISPLAY=display, HOME=scratch, XDG_RUNTIME_DIR=runtime,
                   ALSOFT_DRIVERS='null', QT_QPA_PLATFORM='xcb', LANG='C.UTF-8')
        try:
            # The editor on the demo: the second frame (the first is the title's fade).
            editor = subprocess.Popen([os.path.join(bin_dir, 'Varirer'), demo], env=env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            window, geometry = wait_window(env, 'Demo.varirer - Vurur Varirer')
            xdotool(env, 'windowfocus', '--sync', window)
            xdotool(env, 'key', 'ctrl+a')
            time.sleep(2)
            shot(env, geometry, 'editor-demo.png')
            editor.terminate()
            editor.wait()

            # An empty story's import dialog, opened in the kit.
            editor = subprocess.Popen([os.path.join(bin_dir, 'Varirer')], env=env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            window, geometry = wait_window(env, '無題 - Vurur Varirer')
            xdotool(env, 'windowfocus', '--sync', window)
            xdotool(env, 'key', 'ctrl+i')
            wait_window(env, '^開く$')
            time.sleep(1)
            shot(env, geometry, 'kit-import.png')
            editor.terminate()
            editor.wait()

            # The demo in Player once its first balloon shows.
            player = subprocess.Popen([os.path.join(bin_dir, 'Player')], env=env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            window, geometry = wait_window(env, 'Player')
            time.sleep(4)
            shot(env, geometry, 'player-demo.png')
            player.terminate()
            player.wait()
        finally:
            server.terminate()
            server.wait()

    # The walk-through, made by its window test in an X server of the test's own.
    tests = os.path.join(build, 'tests', 'editor_gui_tests')
    walk = subprocess.run([tests, '--gtest_filter=FirstStoryWindow.*'],
                          env=dict(os.environ, VARIRER_GUIDE_PICTURES=OUT))
    if walk.returncode != 0:
        raise SystemExit('the first-story walk-through failed; its pictures may be incomplete')
    print('wrote the walk-through\'s pictures into', OUT)


if __name__ == '__main__':
    main(sys.argv)
