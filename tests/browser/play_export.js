// Exports the demo story as a browser package in both flavours with varirer-cli, serves each
// package on localhost and plays it in Debian's Chromium through playwright-core: the page loads
// without errors, the fade of the first frame runs and moves on, the canvas shows the sky, the
// ground and the models, the balloon's words are drawn, a click on the balloon advances the
// frame and the audio elements load the converted sounds. Screenshots land in OUT_DIR/<flavour>/.
// The first package is also played on an emulated phone (touch only, two screen pixels to the
// reader's one, the browser's own autoplay rule) and opened as a file. Then a copy of the demo
// whose rows and page have names the browser cannot take as they are is exported and played up to
// its first drawn frame.
//
// usage: node play_export.js VARIRER_CLI DOC.varirer OUT_DIR
"use strict";
const { serve, launchChromium, revealPlayer, waitForPlayer } = require("./page_support");
const { execFileSync } = require("child_process");
const fs = require("fs");
const path = require("path");

const [cli, documentPath, outDir] = process.argv.slice(2);
if (!cli || !documentPath || !outDir) {
  console.error("usage: node play_export.js VARIRER_CLI DOC.varirer OUT_DIR");
  process.exit(2);
}

const failures = [];
function check(condition, what) {
  console.log((condition ? "ok   " : "FAIL ") + what);
  if (!condition) failures.push(what);
}

// Resolves once the player's next tick has run, and with it drawn a frame (asked for: a page at
// rest neither ticks nor draws until something wakes it).
function nextTick(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const p = window.varirerPlayer, tick = p.tick;
    p.tick = function () {
      tick.call(p);
      p.tick = tick;
      resolve();
    };
    p.redraw();
  }));
}

// Colour statistics of the WebGL canvas, read right after the player's next tick has drawn
// (the drawing buffer is only whole within the task that drew it; the tick is asked to draw);
// regions by fractions of its size.
async function canvasStats(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const p = window.varirerPlayer, tick = p.tick;
    p.tick = function () {
      tick.call(p);
      p.tick = tick;
      resolve(stats());
    };
    p.redraw();
    function stats() {
    const gl = p.gl, w = p.canvas.width, h = p.canvas.height;
    const pixels = new Uint8Array(w * h * 4);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    // readPixels rows start at the bottom.
    const at = (x, y) => { const i = ((h - 1 - y) * w + x) * 4; return [pixels[i], pixels[i + 1], pixels[i + 2]]; };
    const mean = (x0, y0, x1, y1) => {
      const s = [0, 0, 0]; let n = 0;
      for (let y = Math.floor(y0 * h); y < y1 * h; y += 2) for (let x = Math.floor(x0 * w); x < x1 * w; x += 2) {
        const c = at(x, y); s[0] += c[0]; s[1] += c[1]; s[2] += c[2]; n++;
      }
      return s.map((v) => v / n);
    };
    let pink = 0, green = 0, grey = 0, dark = 0;
    for (let y = 0; y < h; y += 2) for (let x = 0; x < w; x += 2) {
      const [r, g, b] = at(x, y);
      if (r > 200 && r - g > 50 && b > 120 && b < 200) pink++;             // the rabbit's belly
      if (g > 140 && r < 110 && b > 70 && b < 150 && g - r > 60) green++;   // the robot's chest
      if (Math.abs(r - b) < 40 && b - r > 10 && r > 90 && r < 160) grey++;  // the robot's body
      if (r < 40 && g < 40 && b < 40) dark++;                               // words and outlines
    }
    // The frame and fade level of the tick drawn, read with its pixels: a page that catches up
    // on ticks after a stall may have moved on by the time another call reads them.
    return { w, h, sky: mean(0, 0, 1, 0.1), ground: mean(0, 0.9, 1, 1), all: mean(0, 0, 1, 1), pink, green, grey, dark,
             frame: p.frame, level: p.fadeLevel };
    }
  }));
}

// Clicks the first canvas point whose balloon (at the current frame) has words containing text,
// once the camera rests; returns the balloon's row.
async function clickBalloonWith(page, text) {
  await page.waitForFunction(() => varirerPlayer.t >= 1 && !varirerPlayer.goingBack, null, { timeout: 120000 });
  await nextTick(page);  // the camera of the last step is drawn
  // The middle of the balloon, not an edge that the last camera step may still move.
  const target = await page.evaluate((text) => {
    const p = varirerPlayer, hits = [];
    for (let y = 5; y < p.canvas.height; y += 10) for (let x = 5; x < p.canvas.width; x += 10) {
      if (p.pickBalloon(x, y) && p.cell(p.selectedRow, p.frame).words.indexOf(text) >= 0) hits.push({ x, y, row: p.selectedRow });
    }
    if (hits.length === 0) return null;
    const cx = hits.reduce((s, h) => s + h.x, 0) / hits.length, cy = hits.reduce((s, h) => s + h.y, 0) / hits.length;
    hits.sort((a, b) => Math.hypot(a.x - cx, a.y - cy) - Math.hypot(b.x - cx, b.y - cy));
    return hits[0];
  }, text);
  if (!target) throw new Error("no balloon saying " + text);
  await page.mouse.click(target.x, target.y);
  return target.row;
}

// A copy of the demo story whose model rows and page carry names the browser cannot take as they
// are: a dash and a space, a name the player library holds, one the window holds, and a page
// name with a quote and a hash.
function awkwardStory() {
  const folder = path.resolve(outDir, "awkward-source");
  fs.rmSync(folder, { recursive: true, force: true });
  fs.cpSync(path.dirname(documentPath), folder, { recursive: true });
  const storyPath = path.join(folder, "story.json");
  const story = JSON.parse(fs.readFileSync(storyPath, "utf8"));
  const renamed = { Usagi: "うさぎ 2-号", Robo: "Material", Stage: "name" };
  for (const row of story.rows) if (renamed[row.name]) row.name = renamed[row.name];
  fs.writeFileSync(storyPath, JSON.stringify(story));
  const document = path.join(folder, "Awkward.varirer");
  execFileSync(cli, ["build", storyPath, "-o", document], { stdio: ["ignore", "ignore", "inherit"] });
  return document;
}

// Exports the document in one flavour and plays it. The whole walk runs through the balloons,
// the question, the check boxes and the sounds; otherwise the page is played up to the first
// drawn frame.
async function playFlavour(flavour, pageName, { document = documentPath, label = flavour, whole = true } = {}) {
  console.log("== " + label);
  const folder = path.resolve(outDir, label.replace(/[^A-Za-z0-9]+/g, "-"));
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  const output = JSON.parse(execFileSync(cli, ["export-web", document, "-o", path.join(folder, pageName),
    "--flavour", flavour], { encoding: "utf8", stdio: ["ignore", "pipe", "inherit"] }));
  check(output.failedConversions === 0, label + ": every sound converted");
  const sounds = fs.readdirSync(path.join(folder, "sounds"));
  check(sounds.filter((s) => s.endsWith(".mp3")).length === output.sounds &&
        sounds.filter((s) => s.endsWith(".ogg")).length === output.sounds, label + ": one MP3 and one Ogg per sound");

  const { server, port, requested } = await serve(folder);
  const browser = await launchChromium(["--autoplay-policy=no-user-gesture-required"]);
  try {
    const page = await browser.newPage({ viewport: { width: 800, height: 600 } });
    await page.addInitScript(revealPlayer);
    const errors = [];
    page.on("console", (m) => {
      // The browser's own request for a site icon is not the page's.
      if (m.type() === "error" && !/favicon\.ico$/.test(m.location().url || "")) errors.push(m.text());
    });
    page.on("pageerror", (e) => errors.push(e.message));
    page.on("requestfailed", (r) => errors.push("request failed: " + r.url()));
    page.on("response", (r) => { if (r.status() >= 400 && !/favicon\.ico$/.test(r.url())) errors.push(r.status() + " " + r.url()); });
    await page.goto(`http://127.0.0.1:${port}/${encodeURIComponent(pageName)}`);
    await waitForPlayer(page)
      .catch((e) => { throw new Error(label + ": the player did not start: " + (errors.join(" | ") || e.message)); });

    // Frame 0 fades in from black and then moves on by itself.
    const fadeStats = await canvasStats(page);
    const fading = { frame: fadeStats.frame, level: fadeStats.level };
    await page.screenshot({ path: path.join(folder, "fade.png") });
    check(fading.frame === 0 && fading.level > 0 && fading.level < 1, label + ": the fade runs on frame 0 (level " + fading.level.toFixed(2) + ")");
    await page.waitForFunction(() => varirerPlayer.frame === 1 && varirerPlayer.fadeLevel === 0 && varirerPlayer.t >= 1,
      null, { timeout: 120000 });
    await nextTick(page);
    await page.screenshot({ path: path.join(folder, "frame1.png") });
    const stats = await canvasStats(page);
    console.log("     " + JSON.stringify(stats));
    const brightness = (c) => c[0] + c[1] + c[2];
    check(brightness(stats.all) > brightness(fadeStats.all) + 20, label + ": the picture brightens as the fade ends");
    check(stats.sky[2] > stats.sky[0] + 40 && stats.sky[2] > 150, label + ": the sky is blue at the top");
    check(stats.ground[0] > stats.ground[2] + 20, label + ": the ground is brown at the bottom");
    check(stats.pink > 200, label + ": the rabbit is drawn");
    check(stats.green > 100, label + ": the robot is drawn");

    if (whole) {
      // The balloon's words went through the hidden 2D canvas into its texture.
      const words = await page.evaluate(() => {
        const sprite = varirerPlayer.sprite, c = sprite.canvas.getContext("2d");
        const data = c.getImageData(0, 0, sprite.canvas.width, sprite.canvas.height).data;
        // Ink: pixels much darker than the balloon's white.
        let inked = 0;
        for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] < 300) inked++;
        return { drawn: sprite.lastDrawn, inked };
      });
      check(/ウサギ/.test(words.drawn) && words.inked > 2000, label + ": the balloon's words are drawn (" + words.inked + " inked pixels)");
      check(stats.dark > 300, label + ": dark words and outlines show on the canvas");

      // A click beside the balloons does nothing; a click where the balloon is moves on.
      await page.mouse.click(790, 10);
      check(await page.evaluate(() => varirerPlayer.frame) === 1, label + ": a click beside the balloons does not advance");
      const target = await clickBalloonWith(page, "ウサギ");
      check(target > 0, label + ": a balloon is under some point of the canvas");
      if (target) {
        const after = await page.evaluate(() => varirerPlayer.frame);
        check(after === 2, label + ": the click on the balloon advances to frame 2 (now " + after + ")");
        await page.waitForFunction(() => varirerPlayer.t >= 1, null, { timeout: 120000 });
        await nextTick(page);
        await page.screenshot({ path: path.join(folder, "frame2.png") });
        const next = await page.evaluate(() => varirerPlayer.sprite.lastDrawn);
        check(/ロボ/.test(next), label + ": the next balloon's words are drawn");

        // On through the question (a prompt asks the name) to the check boxes, then back.
        page.on("dialog", (dialog) => dialog.accept("たろう"));
        await clickBalloonWith(page, "ロボ");
        await clickBalloonWith(page, "名前=");
        const asked = await page.evaluate(() => ({ frame: varirerPlayer.frame, answers: varirerPlayer.answers }));
        check(asked.frame === 4 && asked.answers.length === 1 && asked.answers[0] === "名前=たろう",
          label + ": the question's answer is kept (" + JSON.stringify(asked) + ")");
        const box = await clickBalloonWith(page, "りんご=");
        const ticked = await page.evaluate((row) => varirerPlayer.models[row]._materials[1].color.slice(0, 3), box);
        check(ticked.every((c) => c === 0) && await page.evaluate(() => varirerPlayer.frame) === 4,
          label + ": a check box balloon ticks and stays on its frame");
        await nextTick(page);
        await page.screenshot({ path: path.join(folder, "checkbox.png") });
        await page.mouse.click(5, 595);  // the back button's corner
        await page.waitForFunction(() => !varirerPlayer.goingBack && varirerPlayer.t >= 1, null, { timeout: 120000 });
        check(await page.evaluate(() => varirerPlayer.frame) === 3, label + ": the back button returns to frame 3");
      }

      // The audio elements load the converted files; the looping tune of the first frame plays.
      await page.waitForFunction(() => varirerPlayer.audios.every((a) => a.readyState >= 1 || a.error),
        null, { timeout: 60000 });
      const audio = await page.evaluate(() => varirerPlayer.audios.map((a) => ({
        src: a.currentSrc, ready: a.readyState, error: a.error ? a.error.code : 0, duration: a.duration,
        paused: a.paused, loop: a.loop })));
      check(audio.length === output.sounds && audio.every((a) => a.error === 0 && a.duration > 0 && /\.mp3$/.test(a.src)),
        label + ": every audio element loaded its MP3");
      check(audio.some((a) => /bgm\.mp3$/.test(a.src) && !a.paused && a.loop), label + ": the looping tune plays");
      check(requested.some((u) => /^\/sounds\/.*\.mp3$/.test(u)), label + ": the page fetched the converted sounds");
    }
    check(errors.length === 0, label + ": no console errors" + (errors.length ? ": " + errors.join(" | ") : ""));
  } finally {
    await browser.close();
    server.close();
  }
}

// The exported demo on a phone: touch only, a screen of two pixels to the reader's one, and the
// browser's own autoplay rule (sounds wait for the reader's first tap).
async function playOnPhone() {
  console.log("== phone");
  const folder = path.resolve(outDir, "Nivolux3D");
  const { server, port } = await serve(folder);
  const browser = await launchChromium();
  try {
    const context = await browser.newContext({ viewport: { width: 400, height: 300 }, deviceScaleFactor: 2,
      hasTouch: true, isMobile: true });
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    await page.addInitScript(revealPlayer);
    await page.goto(`http://127.0.0.1:${server.address().port}/demo.html`);
    await waitForPlayer(page);
    const size = await page.evaluate(() => [varirerPlayer.canvas.width, varirerPlayer.canvas.height]);
    check(size[0] === 800 && size[1] === 600, "phone: the canvas has a pixel for every screen pixel (" + size + ")");
    await page.waitForFunction(() => varirerPlayer.frame === 1 && varirerPlayer.fadeLevel === 0 && varirerPlayer.t >= 1,
      null, { timeout: 120000 });
    await page.waitForFunction(() => varirerPlayer.audios.every((a) => a.readyState >= 1 || a.error), null, { timeout: 60000 });
    // The tune starts with the story, before anything the test does could count as the reader's
    // gesture (the test's own evaluations do, for later sounds).
    const tuneBefore = await page.evaluate(() => varirerPlayer.audios.some((a) => !a.paused && a.loop));
    check(!tuneBefore, "phone: the tune waits for the first tap");
    // The middle of the balloon that speaks first, in the reader's pixels.
    const target = await page.evaluate(() => {
      const p = varirerPlayer, hits = [];
      for (let y = 5; y < p.canvas.height; y += 10) for (let x = 5; x < p.canvas.width; x += 10) {
        if (p.pickBalloon(x, y) && p.cell(p.selectedRow, p.frame).words.indexOf("ウサギ") >= 0) hits.push([x, y]);
      }
      const n = hits.length || 1;
      return [hits.reduce((s, h) => s + h[0], 0) / n / 2, hits.reduce((s, h) => s + h[1], 0) / n / 2];
    });
    await page.touchscreen.tap(target[0], target[1]);
    await page.waitForFunction(() => varirerPlayer.frame === 2, null, { timeout: 60000 }).catch(() => {});
    check(await page.evaluate(() => varirerPlayer.frame) === 2, "phone: a tap on the balloon advances");
    check(await page.evaluate(() => varirerPlayer.audios.some((a) => !a.paused && a.loop)),
      "phone: the first tap starts the held-back tune");
    // A picture to look at; the phone emulation may keep the screenshot waiting.
    await page.screenshot({ path: path.join(folder, "phone.png"), timeout: 15000 }).catch((e) => console.log("     no picture: " + e.message.split("\n")[0]));
    check(errors.length === 0, "phone: no page errors" + (errors.length ? ": " + errors.join(" | ") : ""));
  } finally {
    await browser.close();
    server.close();
  }
}

// A page opened as a file says how to open it instead of showing an empty canvas.
async function openAsFile() {
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    await page.goto("file://" + path.resolve(outDir, "Nivolux3D", "demo.html"));
    const notice = await page.waitForSelector(".varirer-notice", { timeout: 30000 }).then((e) => e.textContent());
    check(/HTTP/.test(notice), "file: the page asks to be served over HTTP");
  } finally {
    await browser.close();
  }
}

// A shader the browser does not compile and a lost WebGL context each leave a notice over the
// canvas, not a blank or frozen page.
async function noticesOfBrokenDrawing() {
  const { server, port } = await serve(path.resolve(outDir, "Nivolux3D"));
  const browser = await launchChromium();
  try {
    const broken = await browser.newPage();
    await broken.addInitScript(() => {
      const status = WebGLRenderingContext.prototype.getShaderParameter;
      WebGLRenderingContext.prototype.getShaderParameter = function (shader, name) {
        return name === this.COMPILE_STATUS ? false : status.call(this, shader, name);
      };
    });
    await broken.goto(`http://127.0.0.1:${port}/demo.html`);
    const compile = await broken.waitForSelector(".varirer-notice", { timeout: 30000 }).then((e) => e.textContent());
    check(/シェーダー/.test(compile), "shader: a shader that does not compile is said so (" + compile.split("\n")[0] + ")");
    await broken.screenshot({ path: path.resolve(outDir, "Nivolux3D", "shader-notice.png") });

    const page = await browser.newPage();
    await page.addInitScript(revealPlayer);
    await page.goto(`http://127.0.0.1:${port}/demo.html`);
    await waitForPlayer(page);
    await page.evaluate(() => varirerPlayer.gl.getExtension("WEBGL_lose_context").loseContext());
    const lost = await page.waitForSelector(".varirer-notice", { timeout: 30000 }).then((e) => e.textContent());
    check(/中断/.test(lost), "context: a lost WebGL context is said so (" + lost + ")");
  } finally {
    await browser.close();
    server.close();
  }
}

(async () => {
  try {
    await playFlavour("Nivolux3D", "demo.html");
    await playOnPhone();
    await openAsFile();
    await noticesOfBrokenDrawing();
    await playFlavour("Kestrum3D", "story.html");
    await playFlavour("Kestrum3D", "Taro's story #1.html",
      { document: awkwardStory(), label: "awkward names", whole: false });
  } catch (e) {
    failures.push(String(e && e.stack || e));
    console.error(e);
  }
  if (failures.length) {
    console.error(failures.length + " failed");
    process.exit(1);
  }
  console.log("all passed");
})();
