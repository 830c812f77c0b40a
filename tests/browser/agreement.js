// Desktop and browser agree: for each of the six interaction modes, one small story and one
// input script (clicks, keys held for a time, wheel turns, drags, a prompt answered and one
// cancelled) are played by the desktop's playback state machine headless (playback_script) and
// by the exported page in Chromium, tick by tick on the page's clock. The frames entered, the
// answer list and the camera at the end must be equal. Screenshots of the page land in
// OUT_DIR/mode-N/ beside the desktop's picture of the same frame. The mode-3 page is also swiped
// with two fingers on an emulated touch screen. Modes 1 and 4 are played again in a window held
// upright and in a wide one: both sides fit the story to the window alike (the same drawn area,
// the same back-button region), and the script's points, written for 800 x 600, are moved to
// where the story shows them (OUT_DIR/mode-N-upright/, OUT_DIR/mode-N-wide/).
//
// usage: node agreement.js VARIRER_CLI PLAYBACK_SCRIPT SHADER.glsl DEMO_FOLDER OUT_DIR
"use strict";
const { serve, launchChromium, revealPlayer, waitForPlayer } = require("./page_support");
const { check, fail, finish } = require("./checks");
const { loadLibrary } = require("./load_library");
const { execFileSync } = require("child_process");
const fs = require("fs");
const path = require("path");

const [cli, desktop, shader, demo, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: node agreement.js VARIRER_CLI PLAYBACK_SCRIPT SHADER.glsl DEMO_FOLDER OUT_DIR");
  process.exit(2);
}

const FRAMES = 40;
const BALLOON = [450, 150];  // a point of the balloon in the default view

// The story of a mode: the camera, the stage, a balloon on every frame (questions on frames 2
// and 3, a jump on frame 4, in mode 6 a jump from frame 1 to 30), a back button from frame 1 and
// a fade-in on frame 0.
function story(mode) {
  const cells = (f) => Array.from({ length: FRAMES }, (_, i) => f(i));
  const words = (i) => i === 2 ? "名前=\r\nおなまえは？" : i === 3 ? "年=\r\nなんさい？" :
    i === 7 && mode === 1 ? "next.mrpak\r\nつぎの おはなしへ" : "こんにちは " + i;
  const jump = (i) => mode === 6 ? (i === 1 ? 30 : -1) : (i === 4 ? 6 : -1);
  return {
    kind: "varirer",
    settings: { frameCount: FRAMES, backColor: 2105376, playerMode: mode, cameraMoveTime: 600, fadeTime: 600,
      fieldOfView: 30.0, soundFolder: "NoSounds", fontSize: 60.0, nearClip: 1.0, farClip: 100000.0, fontColor: 0 },
    viewCamera: [0, -100, -1000, 10, 0, 0, 1, 1, 1],
    modelFiles: ["DoNotTouch/Camera.mrmqo", "Models/Stage.mqo", "Models/Fukidashi.mqo", "Models/BackButton.mqo",
      "Models/FadeIn.mqo"],
    rows: [
      { name: "カメラ", cells: cells((i) => ({ kind: 2, motion: [i % 2 ? -40 : 40, -280, -1250 + 10 * i, 5, 0, 0, 1, 1, 1] })) },
      { name: "Stage", cells: cells(() => ({ kind: 2, motion: [0, 0, 0, 0, 0, 0, 1, 1, 1] })) },
      { name: "Fukidashi_A", cells: cells((i) => Object.assign(
        { kind: 2, motion: [0, 319, 393, 0, 0, 0, 1, 1, 1], words: words(i) },
        jump(i) >= 0 ? { skipMode: 1, targetFrame: jump(i) } : {})) },
      { name: "EffectBack", cells: cells((i) => ({ kind: i >= 1 ? 2 : 1, motion: [0, 0, 0, 0, 0, 0, 1, 1, 1] })) },
      { name: "FadeIn", cells: [{ kind: 2, motion: [0, 0, 0, 0, 0, 0, 1, 1, 1] }] },
    ],
  };
}

const click = (x, y) => ({ click: [x, y] });
const SCRIPTS = {
  1: [{ ticks: 40 }, click(...BALLOON), { ticks: 40 }, { answers: ["たろう", null] }, click(...BALLOON),
    { ticks: 40 }, click(...BALLOON), { ticks: 40 }, click(...BALLOON), { ticks: 40 }, { click: [5, 595], back: true },
    { ticks: 60 }, click(...BALLOON), { ticks: 40 }, { click: BALLOON, leaves: true }],
  2: [{ ticks: 5 }, { key: "forward", ticks: 10 }, { drag: [400, 300, 460, 320], steps: 6 }, { ticks: 5 },
    click(...BALLOON), { ticks: 5 }, { key: "left", ticks: 8 }, click(...BALLOON), { wheel: -120, count: 2 },
    { key: "back", ticks: 6 }, { key: "right", ticks: 4 }, { ticks: 5 }, click(...BALLOON), { ticks: 5 }],
  3: [{ ticks: 3 }, { wheel: -120, count: 12 }, { wheel: 120, count: 3 }, { wheel: -120, count: 30 },
    { ticks: 5 }],
  4: [{ ticks: 10 }, click(...BALLOON), { ticks: 10 }, { key: "back", ticks: 10 }, { ticks: 5 },
    click(...BALLOON), { ticks: 10 }, { drag: [400, 300, 600, 300], steps: 10 }, { ticks: 5 },
    click(...BALLOON), { ticks: 5 }],
  5: [{ ticks: 5 }, click(400, 250), { ticks: 40 }, click(400, 250), { ticks: 40 },
    { drag: [400, 300, 500, 300], steps: 5 }, { ticks: 60 }, click(400, 250), { wheel: 120, count: 2 }, { ticks: 10 }],
  6: [{ ticks: 40 }, click(...BALLOON), { ticks: 140 }, { ticks: 30 }, click(...BALLOON), { ticks: 30 }],
};



// The window shapes the story is played in beside its own 800 x 600.
const SHAPES = { upright: { width: 390, height: 844 }, wide: { width: 1280, height: 600 } };
const SHAPED_MODES = [1, 4];

// The script with its points (written for 800 x 600) where the story shows them in a window of
// the fit's shape: points of the picture on what the camera frames, the back button's corner on
// the corner of the drawn area.
function fitScript(script, fit) {
  const s = fit.story, d = fit.drawn;
  const at = (x, y) => [Math.floor(s.x + x * s.width / 800), Math.floor(s.y + y * s.height / 600)];
  return script.map((step) => {
    if (step.back) return Object.assign({}, step, { click: [d.x + 2, d.y + d.height - 3] });
    if (step.click) return Object.assign({}, step, { click: at(...step.click) });
    if (step.drag) return Object.assign({}, step, { drag: at(step.drag[0], step.drag[1]).concat(at(step.drag[2], step.drag[3])) });
    return step;
  });
}

// Plays the page with the script on the page's own clock, one tick at a time.
async function playPage(browser, url, script, folder, shape = { width: 800, height: 600 }, wheelAt = [400, 300]) {
  const page = await browser.newPage({ viewport: shape });
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("console", (m) => {
    // The browser's own request for a site icon is not the page's.
    if (m.type() === "error" && !/favicon\.ico$/.test(m.location().url || "")) errors.push(m.text());
  });
  const answers = [];
  page.on("dialog", (dialog) => {
    const answer = answers.length ? answers.shift() : null;
    if (answer === null) dialog.dismiss(); else dialog.accept(answer);
  });
  // The installed clock runs on until it is paused: a minute ahead leaves room for a busy machine.
  await page.clock.install({ time: 1000000 });
  await page.clock.pauseAt(1060000);
  await page.addInitScript(revealPlayer);
  await page.goto(url);
  await waitForPlayer(page);
  const frames = [];
  const state = () => page.evaluate(() => ({ ticks: varirerPlayer.ticks, frame: varirerPlayer.frame }));
  const note = (frame) => { if (frames[frames.length - 1] !== frame) frames.push(frame); };
  // The page's clock stands still, so its own loop does not run: the ticks are the test's, each
  // exactly what one step of the loop does.
  let s = await state();
  if (s.ticks > 0) throw new Error("the page ticked while its clock stood still");
  note(s.frame);
  const ticks = async (n) => {
    const seen = await page.evaluate((n) => {
      const out = [];
      for (let i = 0; i < n; i++) {
        varirerPlayer.tick();
        out.push(varirerPlayer.frame);
      }
      return out;
    }, n);
    seen.forEach(note);
  };
  const tick = () => ticks(1);
  const KEYS = { left: "ArrowLeft", right: "ArrowRight", forward: "ArrowUp", back: "ArrowDown" };
  for (const step of script) {
    if (step.answers) {
      answers.push(...step.answers);
    } else if (step.leaves) {
      // The click enters a frame whose balloon names the next package: the page goes on to the
      // next story's page, which starts with the answers carried.
      const placed = await page.evaluate(() => {
        const fit = varirerPlayer.fit(), d = fit.drawn;
        return { drawn: [d.x, d.y, d.width, d.height], back: [fit.backRight, fit.backTop] };
      });
      await Promise.all([page.waitForURL(/next\.html$/, { timeout: 60000 }), page.mouse.click(step.click[0], step.click[1])]);
      await waitForPlayer(page);
      return { landed: new URL(page.url()).pathname, answers: await page.evaluate(() => varirerPlayer.answers.slice()),
        frames, errors, perSecond: 30, drawn: placed.drawn, back: placed.back, close: () => page.close() };
    } else if (step.click) {
      await page.mouse.click(step.click[0], step.click[1]);
      s = await state();
      note(s.frame);
    } else if (step.key) {
      await page.keyboard.down(KEYS[step.key]);
      for (let i = 0; i < (step.ticks || 1); i++) await tick();
      await page.keyboard.up(KEYS[step.key]);
    } else if (step.wheel !== undefined) {
      await page.mouse.move(wheelAt[0], wheelAt[1]);
      for (let i = 0; i < (step.count || 1); i++) {
        // A wheel turn towards the reader scrolls down.
        await page.mouse.wheel(0, -step.wheel * 100 / 120);
        s = await state();
        note(s.frame);
        await tick();
      }
    } else if (step.drag) {
      const [x0, y0, x1, y1] = step.drag, steps = step.steps || 1;
      await page.mouse.move(x0, y0);
      await page.mouse.down({ button: "right" });
      for (let i = 1; i <= steps; i++) {
        await page.mouse.move(x0 + Math.trunc((x1 - x0) * i / steps), y0 + Math.trunc((y1 - y0) * i / steps));
        await tick();
      }
      await page.mouse.up({ button: "right" });
    } else if (step.ticks) {
      await ticks(step.ticks);
    }
  }
  const result = await page.evaluate(() => {
    const p = varirerPlayer, c = p.camera, fit = p.fit(), d = fit.drawn;
    return { answers: p.answers.slice(), camera: [].concat(c.q, c.p, c.r, c.s), frame: p.frame,
      drawn: [d.x, d.y, d.width, d.height], back: [fit.backRight, fit.backTop] };
  });
  result.frames = frames;
  // Let go, the page's own loop ticks 30 times a second of its clock while the story moves, and
  // asks for no frames once it stands still.
  const loop = () => page.evaluate(() => ({ ticks: varirerPlayer.ticks, asked: varirerPlayer.frameRequests,
    moving: varirerPlayer.inMotion }));
  const before = await loop();
  await page.clock.runFor(1000);
  const after = await loop();
  await page.clock.runFor(1000);
  const later = await loop();
  result.perSecond = after.ticks - before.ticks;
  result.moving = after.moving;
  result.resting = { ticks: later.ticks - after.ticks, asked: later.asked - after.asked };
  result.errors = errors;
  await page.screenshot({ path: path.join(folder, "browser.png") });
  await page.close();
  return result;
}

// Two fingers swiped up the screen turn the wheel towards the reader (mode 3: time moves on).
async function swipeOnTouchScreen(browser, url) {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 }, hasTouch: true });
  try {
    const page = await context.newPage();
    await page.addInitScript(revealPlayer);
    await page.goto(url);
    await waitForPlayer(page);
    // Past the fade of frame 0, which moves the story to frame 1 by itself.
    await page.waitForFunction(() => varirerPlayer.frame === 1, null, { timeout: 60000 });
    const cdp = await context.newCDPSession(page);
    const touch = (type, y) => cdp.send("Input.dispatchTouchEvent", {
      type, touchPoints: type === "touchEnd" ? [] : [{ x: 380, y, id: 1 }, { x: 420, y, id: 2 }] });
    await touch("touchStart", 450);
    // 300 pixels up: 7 notches and a half.
    for (let y = 440; y >= 150; y -= 10) await touch("touchMove", y);
    await touch("touchEnd");
    const after = await page.evaluate(() => ({ frame: varirerPlayer.frame, t: varirerPlayer.t }));
    check(after.frame === 1 && Math.abs(after.t - 0.7) < 0.01,
      "mode 3: a swipe of two fingers up turns the wheel 7 notches (" + JSON.stringify(after) + ")");
  } finally {
    await context.close();
  }
}

(async () => {
  fs.rmSync(outDir, { recursive: true, force: true });
  const source = path.resolve(outDir, "source");
  fs.cpSync(demo, source, { recursive: true });
  fs.mkdirSync(path.join(source, "NoSounds"), { recursive: true });
  const browser = await launchChromium();
  try {
    const plays = [];
    for (let mode = 1; mode <= 6; mode++) plays.push({ mode });
    for (const shape of Object.keys(SHAPES)) for (const mode of SHAPED_MODES) plays.push({ mode, shape });
    for (const { mode, shape } of plays) {
      const size = shape ? SHAPES[shape] : { width: 800, height: 600 };
      const label = "mode " + mode + (shape ? " " + shape + " " + size.width + "x" + size.height : "");
      const folder = path.resolve(outDir, "mode-" + mode + (shape ? "-" + shape : ""));
      fs.mkdirSync(path.join(folder, "web"), { recursive: true });
      const storyPath = path.join(source, "story" + mode + ".json");
      fs.writeFileSync(storyPath, JSON.stringify(story(mode)));
      const document = path.join(source, "Mode" + mode + ".varirer");
      const run = (program, args) => execFileSync(program, args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
      run(cli, ["build", storyPath, "-o", document]);
      run(cli, ["pack", document, "-o", path.join(folder, "story.mrpak")]);
      const flavour = mode % 2 ? "Nivolux3D" : "Kestrum3D";
      run(cli, ["export-web", document, "-o", path.join(folder, "web", "story.html"), "--flavour", flavour].map(String));
      // The package a balloon links to, as the page beside this one.
      run(cli, ["export-web", document, "-o", path.join(folder, "web", "next.html"), "--flavour", flavour].map(String));
      // The library's own rule places the script's points in the window.
      const fit = loadLibrary(path.join(folder, "web", "lib")).Varirer.fitScreen(size.width, size.height, 0);
      const script = shape ? fitScript(SCRIPTS[mode], fit) : SCRIPTS[mode];
      const wheelAt = shape ? fitScript([{ click: [400, 300] }], fit)[0].click : [400, 300];
      const scriptPath = path.join(folder, "script.json");
      fs.writeFileSync(scriptPath, JSON.stringify(script));
      const want = JSON.parse(run(desktop, [path.join(folder, "story.mrpak"), scriptPath, shader,
        size.width + "x" + size.height]));
      console.log("     desktop  " + JSON.stringify(want.frames) + " " + JSON.stringify(want.answers));
      check(want.frames.length > 2, label + ": the script moves the desktop's story on");

      const { server } = await serve(path.join(folder, "web"));
      let got;
      try {
        got = await playPage(browser, `http://127.0.0.1:${server.address().port}/story.html`, script, folder, size, wheelAt);
        if (mode === 3 && !shape) await swipeOnTouchScreen(browser, `http://127.0.0.1:${server.address().port}/story.html`);
      } finally {
        server.close();
      }
      console.log("     browser  " + JSON.stringify(got.frames) + " " + JSON.stringify(got.answers));
      check(JSON.stringify(got.drawn) === JSON.stringify(want.drawn) && JSON.stringify(got.back) === JSON.stringify(want.back),
        label + ": the story is drawn in the same part of the window (" + JSON.stringify(got.drawn) + " " +
        JSON.stringify(want.drawn) + "), the back button answers alike (" + got.back + " " + want.back + ")");
      if (got.landed) {
        // The desktop entered the frame of the link and opened the package beside the program.
        check(JSON.stringify(got.frames) === JSON.stringify(want.frames.slice(0, -1)),
          label + " (" + flavour + "): the same frames entered up to the link");
        check(JSON.stringify(want.packages) === JSON.stringify(["/next.mrpak"]) && got.landed === "/next.html",
          label + ": next.mrpak continues with next.html (" + got.landed + ")");
        check(JSON.stringify(got.answers) === JSON.stringify(want.answers), label + ": the answers are carried to the next page");
        check(got.errors.length === 0, label + ": no page errors" + (got.errors.length ? ": " + got.errors.join(" | ") : ""));
        await got.close();
        continue;
      }
      check(JSON.stringify(got.frames) === JSON.stringify(want.frames), label + " (" + flavour + "): the same frames entered");
      check(JSON.stringify(got.answers) === JSON.stringify(want.answers), label + ": the same answers");
      const far = want.camera.map((v, i) => Math.abs(v - got.camera[i])).reduce((a, b) => Math.max(a, b), 0);
      check(far < 0.5, label + ": the same camera at the end (largest difference " + far.toFixed(4) + ")");
      if (got.moving) {
        check(got.perSecond >= 29 && got.perSecond <= 31, label + ": the page ticks 30 times a second while the story moves (" +
          got.perSecond + ")");
      } else {
        check(got.perSecond <= 31 && got.resting.ticks === 0 && got.resting.asked === 0,
          label + ": the page stops ticking once the story stands still (" + got.perSecond + " ticks, then " +
          got.resting.ticks + " ticks and " + got.resting.asked + " frames asked for in a second)");
      }
      check(got.errors.length === 0, label + ": no page errors" + (got.errors.length ? ": " + got.errors.join(" | ") : ""));
      // The desktop's picture of the same frame, to set beside the page's by eye.
      try {
        run(cli, ["render", document, "-o", path.join(folder, "desktop.png"), "--as", "player", "--mode", String(mode),
          "--frame", String(want.frames[want.frames.length - 1]), "--size", size.width + "x" + size.height]);
      } catch (e) { /* a picture only */ }
    }
  } catch (e) {
    fail(e);
  } finally {
    await browser.close();
  }
  finish();
})();
