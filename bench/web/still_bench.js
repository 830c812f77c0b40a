// What the web player spends when the picture does not change, beside what it spent when it drew
// every tick (the page's Varirer.drawEveryTick switch gives that behaviour back).
//
//   node still_bench.js VARIRER_CLI DEMO.varirer OUT_DIR [SECONDS]
//
// In headless Chromium (its own software WebGL), on the page's own clock, for each behaviour:
// - a still story: the demo with no animation looping, resting on its first page;
// - the demo playing: its first page, where the robot's wave loops;
// - the demo read: its first pages turned by clicks, each as soon as the camera rests;
// printed per second: frames drawn, animation frames the page asked for, ticks, and the page's
// main-thread busy time (Chromium's task duration). Figures only; nothing is asserted.
"use strict";
const { execFileSync } = require("child_process");
const fs = require("fs");
const path = require("path");
const { serve, launchChromium, revealPlayer, waitForPlayer, countFrameRequests } =
  require(path.join(__dirname, "../../tests/browser/page_support"));

const [cli, demo, outDir, secondsArg] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: node still_bench.js VARIRER_CLI DEMO.varirer OUT_DIR [SECONDS]");
  process.exit(2);
}
const SECONDS = Number(secondsArg || 5);

function loadAverage() {
  return fs.readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
}

// The demo exported as a page, and a copy of it in which no animation loops.
function exportPages() {
  fs.rmSync(outDir, { recursive: true, force: true });
  const source = path.join(outDir, "source");
  fs.cpSync(path.dirname(demo), source, { recursive: true });
  const storyPath = path.join(source, "story.json");
  const story = JSON.parse(fs.readFileSync(storyPath, "utf8"));
  for (const row of story.rows) for (const cell of row.cells) if (cell.animation) cell.loop = false;
  fs.writeFileSync(storyPath, JSON.stringify(story));
  const still = path.join(source, "Still.varirer");
  execFileSync(cli, ["build", storyPath, "-o", still], { stdio: ["ignore", "ignore", "inherit"] });
  const pages = path.join(outDir, "pages");
  fs.mkdirSync(pages, { recursive: true });
  for (const [document, name] of [[demo, "demo.html"], [still, "still.html"]]) {
    execFileSync(cli, ["export-web", document, "-o", path.join(pages, name)], { stdio: ["ignore", "ignore", "inherit"] });
  }
  return pages;
}

async function sample(page, cdp) {
  const metrics = (await cdp.send("Performance.getMetrics")).metrics;
  const busy = metrics.find((m) => m.name === "TaskDuration").value;
  const p = await page.evaluate(() => ({ draws: varirerPlayer.draws, asked: window.frameRequests,
    ticks: varirerPlayer.ticks, at: performance.now() }));
  return Object.assign(p, { busy });
}

function perSecond(a, b) {
  const s = (b.at - a.at) / 1000;
  return { draws: (b.draws - a.draws) / s, asked: (b.asked - a.asked) / s, ticks: (b.ticks - a.ticks) / s,
    busy: (b.busy - a.busy) * 1000 / s, seconds: s };
}

// Opens a page with or without drawing every tick; resolves when its first page rests.
async function open(browser, port, name, everyTick) {
  const page = await browser.newPage({ viewport: { width: 800, height: 600 } });
  page.on("dialog", (dialog) => dialog.accept("たろう"));
  if (everyTick) await page.addInitScript(() => { window.Varirer = { drawEveryTick: true }; });
  await page.addInitScript(countFrameRequests);
  await page.addInitScript(revealPlayer);
  await page.goto(`http://127.0.0.1:${port}/${name}`);
  await waitForPlayer(page);
  await resting(page, 1);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  return { page, cdp };
}

const resting = (page, frame) => page.waitForFunction((frame) => {
  const p = varirerPlayer;
  return p.frame === frame && p.t >= 1 && !(p.fadeLevel > 0 && p.fadeLevel < 1);
}, frame, { timeout: 120000 });

// A stretch of SECONDS with nothing done (the interval is what is measured).
async function idle(page, cdp) {
  const a = await sample(page, cdp);
  await new Promise((resolve) => setTimeout(resolve, SECONDS * 1000));
  return perSecond(a, await sample(page, cdp));
}

// The first pages read on by clicks on their balloons.
async function read(page, cdp) {
  const a = await sample(page, cdp);
  for (let frame = 1; frame <= 3; frame++) {
    await resting(page, frame);
    const target = await page.evaluate(() => {
      const b = varirerPlayer.layout().balloons[0];
      return b && [b.rect.x + b.rect.width / 2, b.rect.y + b.rect.height / 2];
    });
    await page.mouse.click(target[0], target[1]);
  }
  await resting(page, 4);
  return perSecond(a, await sample(page, cdp));
}

(async () => {
  const pages = exportPages();
  const { server, port } = await serve(pages);
  const browser = await launchChromium();
  const rows = [];
  try {
    for (const [what, name, measure] of [["still story", "still.html", idle], ["demo playing", "demo.html", idle],
      ["demo read by clicks", "demo.html", read]]) {
      for (const everyTick of [false, true]) {
        const { page, cdp } = await open(browser, port, name, everyTick);
        if (!everyTick && what === "still story") await page.screenshot({ path: path.join(outDir, "still.png") });
        rows.push({ what, behaviour: everyTick ? "every tick (before)" : "on change (now)", figures: await measure(page, cdp) });
        await page.close();
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`web player at rest and playing, headless Chromium; load before: ${loadAverage()}`);
  console.log("".padEnd(22) + "".padEnd(22) + "draws/s".padStart(9) + "frames asked/s".padStart(16) +
    "ticks/s".padStart(9) + "busy ms/s".padStart(11) + "over s".padStart(8));
  for (const { what, behaviour, figures: f } of rows) {
    console.log(what.padEnd(22) + behaviour.padEnd(22) + f.draws.toFixed(1).padStart(9) + f.asked.toFixed(1).padStart(16) +
      f.ticks.toFixed(1).padStart(9) + f.busy.toFixed(1).padStart(11) + f.seconds.toFixed(2).padStart(8));
  }
  console.log(`load after: ${loadAverage()}`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
