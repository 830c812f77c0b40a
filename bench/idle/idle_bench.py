#!/usr/bin/env python3
"""Processor time of Player and Varirer left open, on a still story and on the demo, with the
views drawing only when their picture changes beside the same programs drawing on every tick
(VARIRER_DRAW_EVERY_TICK). Each program runs under its own Xvfb; after its window has drawn and
settled, its processor time (user + system, from /proc) and its paints are counted over the
measured seconds. Goal: a still story under 1 % of a core in both programs, and under a second
of processor time over a minute.

usage: idle_bench.py BIN_DIR KIT_DIR DEMO_DOCUMENT OUT_DIR [SECONDS]
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import time

TICKS = os.sysconf("SC_CLK_TCK")
STILL_MODELS = ["Background", "Floor", "Tree", "Rock", "Chair", "FukidashiSpeech"]
STILL_PLACES = {"Background": [0, 0, 0], "Floor": [0, 0, 0], "Tree": [-300, 0, 0],
                "Rock": [250, 0, 100], "Chair": [0, 0, -200], "FukidashiSpeech": [0, 300, 0]}


def run(args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def still_story(cli, kit, folder):
    """Six starter-kit models on one page, nothing animated: a document and its package."""
    models = os.path.join(folder, "Models")
    os.makedirs(models, exist_ok=True)
    for name in os.listdir(kit):
        if name.endswith((".mqo", ".png")):
            shutil.copy(os.path.join(kit, name), models)
    rows = [{"name": "カメラ", "cells": [{"kind": 2, "motion": [0, -200, -1500, 5, 0, 0, 1, 1, 1]}]}]
    for name in STILL_MODELS:
        cell = {"kind": 2, "motion": STILL_PLACES[name] + [0, 0, 0, 1, 1, 1]}
        if name.startswith("Fukidashi"):
            cell.update(words="しずかな ページです", skipMode=3)
        rows.append({"name": name, "cells": [cell]})
    story = {"kind": "varirer", "settings": {"frameCount": 10, "playerMode": 1},
             "modelFiles": ["DoNotTouch/Camera.mrmqo"] + ["Models/%s.mqo" % m for m in STILL_MODELS],
             "rows": rows}
    source = os.path.join(folder, "story.json")
    with open(source, "w", encoding="utf-8") as out:
        json.dump(story, out, ensure_ascii=False)
    document = os.path.join(folder, "Still.varirer")
    run([cli, "build", source, "-o", document])
    return document


def package(cli, document):
    path = os.path.splitext(document)[0] + ".mrpak"
    run([cli, "pack", document, "-o", path])
    return path


class Xvfb:
    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as numbers:
            self.display = ":" + numbers.readline().strip()

    def close(self):
        self.process.terminate()
        self.process.wait()


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def paints(log):
    with open(log, encoding="utf-8", errors="replace") as text:
        return sum(1 for line in text if line.startswith("draw calls "))


def measure(program, story, every_tick, seconds, out):
    """Processor seconds and paints over `seconds` once the window has drawn and settled."""
    xvfb = Xvfb()
    home = os.path.join(out, "home")
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    env = dict(os.environ, DISPLAY=xvfb.display, HOME=home, VARIRER_DRAW_LOG="1",
               XDG_RUNTIME_DIR=home)
    env.pop("VARIRER_DRAW_EVERY_TICK", None)
    if every_tick:
        env["VARIRER_DRAW_EVERY_TICK"] = "1"
    log = os.path.join(out, "program.log")
    with open(log, "w") as output:
        process = subprocess.Popen([program, story], env=env, stdout=output, stderr=output)
    try:
        deadline = time.monotonic() + 180
        while paints(log) == 0:
            if process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("%s did not draw %s" % (program, story))
            time.sleep(0.2)
        time.sleep(5)  # the window's first paints, sizes and the story's first page settle
        cpu0, paints0 = cpu_seconds(process.pid), paints(log)
        time.sleep(seconds)
        cpu1, paints1 = cpu_seconds(process.pid), paints(log)
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        xvfb.close()
    return cpu1 - cpu0, paints1 - paints0


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    bin_dir, kit, demo, out = sys.argv[1:5]
    seconds = float(sys.argv[5]) if len(sys.argv) > 5 else 10.0
    os.makedirs(out, exist_ok=True)
    cli = os.path.join(bin_dir, "varirer-cli")
    still = still_story(cli, kit, os.path.join(out, "still"))
    stories = {"still story": still, "demo": demo}
    programs = {"Player": (os.path.join(bin_dir, "Player"), package),
                "Varirer": (os.path.join(bin_dir, "Varirer"), lambda _cli, doc: doc)}
    print("Processor time per %g s left open (%% of one core; paints per second)" % seconds)
    print("%-8s %-12s %26s %26s" % ("", "", "drawn on change", "drawn every tick"))
    for name, (program, make) in programs.items():
        for label, document in stories.items():
            story = make(cli, document)
            figures = []
            for every_tick in (False, True):
                cpu, painted = measure(program, story, every_tick, seconds, out)
                figures.append("%8.2f %% %8.1f paints/s" % (100 * cpu / seconds, painted / seconds))
            print("%-8s %-12s %26s %26s" % (name, label, figures[0], figures[1]), flush=True)
    print("\nA still story open for a minute (goal: under 1 s of processor time)")
    for name, (program, make) in programs.items():
        cpu, painted = measure(program, make(cli, still), False, 60, out)
        print("%-8s %6.2f s, %d paints" % (name, cpu, painted), flush=True)


if __name__ == "__main__":
    main()
