// A page at rest costs nothing: the demo story with its animations playing once (none loops) is
// exported and read in Chromium on the page's own clock. Once the first page rests, the player
// draws nothing and the page asks for no animation frames over two seconds (counted through the
// player and through every requestAnimationFrame call of the page); the picture left on screen is
// the one a fresh draw of the state gives. A click on the balloon turns the page, which draws
// until it rests again, then costs nothing again; a change of the window's size is drawn too. On
// an emulated phone a tap turns the page and the page costs nothing between taps.
// Screenshots land in OUT_DIR/<flavour>/ (still.png, clicked.png, resized.png).
//
// usage: node still_page.js VARIRER_CLI DOC.varirer OUT_DIR
"use strict";
const { serve, launchChromium, revealPlayer, waitForPlayer, countFrameRequests } = require("./page_support");
const { check, fail, finish } = require("./checks");
const { execFileSync } = require("child_process");
const fs = require("fs");
const path = require("path");

const [cli, documentPath, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: node still_page.js VARIRER_CLI DOC.varirer OUT_DIR");
  process.exit(2);
}
const REST_MS = 2000;

// A copy of the demo story in which no animation loops, built into a document.
function storyAtRest() {
  const folder = path.resolve(outDir, "source");
  fs.rmSync(folder, { recursive: true, force: true });
  fs.cpSync(path.dirname(documentPath), folder, { recursive: true });
  const storyPath = path.join(folder, "story.json");
  const story = JSON.parse(fs.readFileSync(storyPath, "utf8"));
  for (const row of story.rows) for (const cell of row.cells) if (cell.animation) cell.loop = false;
  fs.writeFileSync(storyPath, JSON.stringify(story));
  const document = path.join(folder, "Rest.varirer");
  execFileSync(cli, ["build", storyPath, "-o", document], { stdio: ["ignore", "ignore", "inherit"] });
  return document;
}

const counters = (page) => page.evaluate(() => ({ draws: varirerPlayer.draws, asked: window.frameRequests,
  loopAsked: varirerPlayer.frameRequests, ticks: varirerPlayer.ticks, frame: varirerPlayer.frame, at: performance.now() }));
const atRest = (page, frame) => page.waitForFunction((frame) => {
  const p = varirerPlayer;
  return p.frame === frame && !p.inMotion && p.t >= 1 && window.Varirer.texturesSettled();
}, frame, { timeout: 120000 });

// Over a measured while of rest: the draws, frame requests and ticks the page made.
async function restFor(page, label) {
  const before = await counters(page);
  await new Promise((resolve) => setTimeout(resolve, REST_MS));  // the interval is what is measured
  const after = await counters(page);
  const seconds = (after.at - before.at) / 1000;
  const made = { draws: after.draws - before.draws, asked: after.asked - before.asked, ticks: after.ticks - before.ticks };
  check(made.draws === 0 && made.asked === 0 && made.ticks === 0 && after.loopAsked === before.loopAsked,
    label + ": at rest the page draws nothing and asks for no frames (" + JSON.stringify(made) + " in " +
    seconds.toFixed(2) + " s)");
}

async function readFlavour(browser, document, flavour) {
  const folder = path.resolve(outDir, flavour);
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  execFileSync(cli, ["export-web", document, "-o", path.join(folder, "rest.html"), "--flavour", flavour],
    { stdio: ["ignore", "ignore", "inherit"] });
  const { server, port } = await serve(folder);
  const page = await browser.newPage({ viewport: { width: 800, height: 600 } });
  try {
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    await page.addInitScript(countFrameRequests);
    await page.addInitScript(revealPlayer);
    await page.goto(`http://127.0.0.1:${port}/rest.html`);
    await waitForPlayer(page);

    // The title fades in and moves on to frame 1, which rests once the camera and the wave end.
    await atRest(page, 1);
    const rested = await counters(page);
    check(rested.draws > 30, flavour + ": the fade and the camera's move were drawn (" + rested.draws + " draws)");
    await restFor(page, flavour + " frame 1");
    const still = await page.screenshot({ path: path.join(folder, "still.png") });
    // A fresh draw of the same state shows the same pixels.
    await page.evaluate(() => new Promise((resolve) => {
      const p = varirerPlayer, tick = p.tick;
      p.tick = function () { tick.call(p); p.tick = tick; resolve(); };
      p.redraw();
    }));
    const redrawn = await page.screenshot();
    check(still.equals(redrawn), flavour + ": the picture left on screen is the state's picture");

    // A click on the balloon turns the page; it draws until it rests again.
    const target = await page.evaluate(() => {
      const b = varirerPlayer.layout().balloons[0];
      return b && [b.rect.x + b.rect.width / 2, b.rect.y + b.rect.height / 2];
    });
    if (!target) throw new Error(flavour + ": no balloon on frame 1");
    await page.mouse.click(target[0], target[1]);
    await atRest(page, 2);
    const clicked = await counters(page);
    check(clicked.frame === 2 && clicked.draws - rested.draws > 10,
      flavour + ": a click turns the page and draws its move (" + (clicked.draws - rested.draws) + " draws, " +
      (clicked.ticks - rested.ticks) + " ticks)");
    await page.screenshot({ path: path.join(folder, "clicked.png") });
    check(!still.equals(await page.screenshot()), flavour + ": the turned page shows another picture");
    await restFor(page, flavour + " frame 2");

    // A change of the window's size wakes the page for the picture at the new size.
    await page.setViewportSize({ width: 640, height: 600 });
    await page.waitForFunction(() => varirerPlayer.canvas.width === 640 && !varirerPlayer.inMotion, null, { timeout: 60000 });
    const resized = await counters(page);
    check(resized.draws > clicked.draws, flavour + ": the new size is drawn (" + (resized.draws - clicked.draws) + " draws)");
    await page.screenshot({ path: path.join(folder, "resized.png") });
    await restFor(page, flavour + " resized");
    check(errors.length === 0, flavour + ": no page errors" + (errors.length ? ": " + errors.join(" | ") : ""));
  } finally {
    await page.close();
    server.close();
  }
}

// On a phone (touch only, two screen pixels to the reader's one) a tap on the balloon turns the
// page, and between taps the page costs nothing.
async function readOnPhone(browser) {
  const folder = path.resolve(outDir, "Nivolux3D");
  const { server, port } = await serve(folder);
  const context = await browser.newContext({ viewport: { width: 400, height: 300 }, deviceScaleFactor: 2,
    hasTouch: true, isMobile: true });
  try {
    const page = await context.newPage();
    await page.addInitScript(countFrameRequests);
    await page.addInitScript(revealPlayer);
    await page.goto(`http://127.0.0.1:${port}/rest.html`);
    await waitForPlayer(page);
    await atRest(page, 1);
    await restFor(page, "phone frame 1");
    const before = await counters(page);
    const target = await page.evaluate(() => {
      const b = varirerPlayer.layout().balloons[0];
      return [b.rect.x + b.rect.width / 2, b.rect.y + b.rect.height / 2];
    });
    await page.touchscreen.tap(target[0], target[1]);
    await atRest(page, 2);
    const after = await counters(page);
    check(after.draws > before.draws, "phone: a tap turns the page and draws its move (" + (after.draws - before.draws) + " draws)");
    await restFor(page, "phone frame 2");
  } finally {
    await context.close();
    server.close();
  }
}

(async () => {
  const browser = await launchChromium();
  try {
    const document = storyAtRest();
    await readFlavour(browser, document, "Nivolux3D");
    await readFlavour(browser, document, "Kestrum3D");
    await readOnPhone(browser);
  } catch (e) {
    fail(e);
  } finally {
    await browser.close();
  }
  finish();
})();
