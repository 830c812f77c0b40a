// The exported demo read as on a phone held upright: touch only, 390 x 844 of the reader's pixels
// at three screen pixels each. The story is read from its first page to its last by tapping the
// balloons (the name is typed into the prompt, both check boxes are ticked). On every page the
// page's own layout (the player's layout(), the fullscreen button's box) must put the balloons,
// the check boxes, the back button and the fullscreen button whole inside the canvas, each tap
// target at least 44 pixels either way; the story is drawn across the whole width at 4:3. A
// screenshot of every page lands in OUT_DIR/<flavour>/page-N.png for a person to look at. The
// fullscreen button fills the screen and gives it back. The page's clock stands still and the
// test ticks the player itself, so the pages are read as fast as they can be drawn.
//
// usage: node phone_layout.js VARIRER_CLI DOC.varirer OUT_DIR
"use strict";
const { serve, launchChromium, revealPlayer, waitForPlayer } = require("./page_support");
const { check, fail, finish } = require("./checks");
const { execFileSync } = require("child_process");
const fs = require("fs");
const path = require("path");

const [cli, documentPath, outDir] = process.argv.slice(2);
if (!cli || !documentPath || !outDir) {
  console.error("usage: node phone_layout.js VARIRER_CLI DOC.varirer OUT_DIR");
  process.exit(2);
}

const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const TAP = 44;
// The balloon tapped on each page to go on, by a part of its words.
const READ_ON = { 1: "ウサギ", 2: "ロボ", 3: "名前=", 4: "チェック", 5: "ジャンプ", 7: "さようなら" };
const CHECK_BOXES = ["りんご=", "みかん="];

const inside = (r, box) => r.x >= -0.5 && r.y >= -0.5 && r.x + r.width <= box.width + 0.5 &&
  r.y + r.height <= box.height + 0.5;
const big = (r) => r.width >= TAP - 0.01 && r.height >= TAP - 0.01;
const show = (r) => r ? [r.x, r.y, r.width, r.height].map((v) => Math.round(v)).join(",") : "none";

// The page's clock stands still (its own loop does not run); the test ticks the player, each tick
// exactly what one step of the loop does, at least once (the picture of the frame entered is
// drawn) and until the condition (a function of the player, as text) holds.
async function tickUntil(page, condition, limit = 3000) {
  const held = await page.evaluate(({ condition, limit }) => {
    const holds = new Function("p", "return " + condition), p = varirerPlayer;
    let i = 0;
    do p.tick(); while (!holds(p) && ++i < limit);
    return holds(p);
  }, { condition, limit });
  if (!held) throw new Error("the story never reached " + condition);
}
// Whether the page's condition holds within 20 s, asked again and again (the page's own timers
// stand still with its clock).
async function pageHolds(page, condition) {
  const end = Date.now() + 20000;
  for (;;) {
    if (await page.evaluate(condition)) return true;
    if (Date.now() > end) return false;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const RESTING = "p.t >= 1 && !p.goingBack && !(p.fadeLevel > 0 && p.fadeLevel < 1)";

// The page's layout of the picture drawn last, with the fullscreen button's box.
function layoutOf(page) {
  return page.evaluate(() => {
    const p = varirerPlayer, button = document.querySelector(".varirer-fullscreen");
    const canvas = p.canvas.getBoundingClientRect(), b = button && button.getBoundingClientRect();
    return Object.assign(p.layout(), { frame: p.frame,
      fullscreen: b && { x: b.left - canvas.left, y: b.top - canvas.top, width: b.width, height: b.height } });
  });
}

// Checks one page's layout.
function checkLayout(label, layout) {
  const box = layout.canvas;
  const d = layout.drawn;
  check(Math.abs(d.width - box.width) < 0.5 && Math.abs(d.width / d.height - 4 / 3) < 0.01 && inside(d, box),
    label + ": the story spans the width at 4:3 (" + show(d) + " of " + box.width + "x" + box.height + ")");
  // The farewell page fades out without a balloon.
  if (layout.frame !== 8) check(layout.balloons.length > 0, label + ": a balloon shows");
  for (const balloon of layout.balloons) {
    const words = balloon.words.split(/\r\n|￥ｎ/)[0];
    check(inside(balloon.rect, box) && inside(balloon.target, box) && big(balloon.target),
      label + ": balloon " + words + " whole inside the canvas (" + show(balloon.rect) + "), a tap target of " +
      show(balloon.target));
    if (balloon.checkBox) {
      check(inside(balloon.checkBox, box) && inside(balloon.target, box),
        label + ": check box " + words + " inside the canvas (" + show(balloon.checkBox) + ")");
    }
  }
  if (layout.backButton) {
    const { picture, region } = layout.backButton;
    const seen = { x: picture.x, y: picture.y + picture.height * 0.92, width: picture.width * 0.05, height: picture.height * 0.08 };
    check(inside(seen, box) && inside(region, box) && big(region),
      label + ": the back button inside the canvas, answering in " + show(region));
  }
  check(layout.fullscreen && inside(layout.fullscreen, box) && big(layout.fullscreen),
    label + ": the fullscreen button inside the canvas (" + show(layout.fullscreen) + ")");
}

// Taps the middle of the balloon whose words hold text.
async function tapBalloon(page, layout, text) {
  const balloon = layout.balloons.find((b) => b.words.indexOf(text) >= 0);
  if (!balloon) throw new Error("frame " + layout.frame + ": no balloon saying " + text);
  const r = balloon.rect;
  await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
  return balloon.row;
}

async function readOnPhone(browser, flavour, pageName) {
  console.log("== " + flavour);
  const folder = path.resolve(outDir, flavour);
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  execFileSync(cli, ["export-web", documentPath, "-o", path.join(folder, pageName), "--flavour", flavour],
    { encoding: "utf8", stdio: ["ignore", "pipe", "inherit"] });
  const { server, port } = await serve(folder);
  const context = await browser.newContext(PHONE);
  try {
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    page.on("dialog", (dialog) => dialog.accept("たろう"));
    // The installed clock runs on until it is paused: a minute ahead leaves room for a busy machine.
    await page.clock.install({ time: 1000000 });
    await page.clock.pauseAt(1060000);
    await page.addInitScript(revealPlayer);
    await page.goto(`http://127.0.0.1:${port}/${pageName}`);
    await waitForPlayer(page);
    check(await page.evaluate(() => varirerPlayer.minimumControl) === TAP * 3,
      flavour + ": a finger's tap target is 44 of the reader's pixels");

    // Every page once it rests (the title's and the farewell's while they fade), read on by a
    // tap on its balloon.
    const seen = [];
    await tickUntil(page, "true");
    for (let step = 0; step < 12; step++) {
      const layout = await layoutOf(page);
      const frame = layout.frame;
      seen.push(frame);
      const label = flavour + " page " + frame;
      checkLayout(label, layout);
      await page.screenshot({ path: path.join(folder, "page-" + frame + ".png") });
      if (frame === 4) {
        for (const box of CHECK_BOXES) {
          const row = await tapBalloon(page, layout, box);
          const ticked = await page.evaluate((row) => varirerPlayer.models[row]._materials[1].color[0] === 0, row);
          check(ticked, label + ": a tap ticks the check box " + box);
        }
        await tickUntil(page, "true");
        await page.screenshot({ path: path.join(folder, "page-4-ticked.png") });
      }
      if (frame === 9) break;
      if (frame !== 0 && frame !== 8) {
        if (!READ_ON[frame]) throw new Error("no balloon to read on from frame " + frame);
        await tapBalloon(page, layout, READ_ON[frame]);
      }
      await tickUntil(page, "p.frame !== " + frame + " && (p.frame === 8 ? p.fadeLevel > 0.4 : " + RESTING + ")");
      if (step === 11) throw new Error("the story did not end");
    }
    check(JSON.stringify(seen) === JSON.stringify([0, 1, 2, 3, 4, 5, 7, 8, 9]),
      flavour + ": the story is read from its first page to its last (" + seen.join(" ") + ")");
    check(await page.evaluate(() => varirerPlayer.answers.join("&")) === "名前=たろう&りんご=すき&みかん=すき",
      flavour + ": the name and both check boxes are answered");

    // The fullscreen button fills the screen with the page and gives it back.
    const button = await page.evaluate(() => {
      const b = document.querySelector(".varirer-fullscreen").getBoundingClientRect();
      return [b.left + b.width / 2, b.top + b.height / 2];
    });
    await page.touchscreen.tap(button[0], button[1]);
    const full = await pageHolds(page, () => document.fullscreenElement !== null);
    check(full, flavour + ": the fullscreen button fills the screen");
    const leaves = await pageHolds(page,
      () => document.querySelector(".varirer-fullscreen").getAttribute("aria-label") === "全画面表示を終了");
    check(leaves, flavour + ": the button then says it leaves full screen");
    await page.touchscreen.tap(button[0], button[1]);
    const back = await pageHolds(page, () => document.fullscreenElement === null);
    const size = await page.evaluate(() => [window.innerWidth, window.innerHeight]);
    check(back && size[0] === 390 && size[1] === 844, flavour + ": a second tap gives the window back (" + size + ")");
    check(errors.length === 0, flavour + ": no page errors" + (errors.length ? ": " + errors.join(" | ") : ""));
  } finally {
    await context.close();
    server.close();
  }
}

(async () => {
  const browser = await launchChromium();
  try {
    await readOnPhone(browser, "Nivolux3D", "demo.html");
    await readOnPhone(browser, "Kestrum3D", "story.html");
  } catch (e) {
    fail(e);
  } finally {
    await browser.close();
  }
  finish();
})();
