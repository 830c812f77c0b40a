// The browser export's speed in headless Chromium, beside the desktop renderer's.
//
//   node web_bench.js VARIRER_CLI FRAME_BENCH DEMO.varirer OUT_DIR [TRIANGLES]
//
// Each figure of the page is measured in two setups of Chromium's WebGL (WEB_BENCH_SETUPS picks):
// "swiftshader", its own software renderer, and "llvmpipe", Mesa's, which the desktop draws with.
//
// Printed:
// - the exported demo's time from navigation to its first drawn frame (median of 5 loads, goal
//   under 1.5 s);
// - on a scene of 50 models (TRIANGLES each, 4,000 by default) at 1280 x 720, the page's median
//   frame time (the player's draw and a read-back of one pixel, so the drawing has finished) and
//   beside it the desktop renderer's median frame of the same package (frame_bench, drawn by the
//   player's renderer and read back); goal: the page within 2 times the desktop.
"use strict";
const { execFileSync } = require("child_process");
const fs = require("fs");
const path = require("path");
const { serve, launchChromium, revealPlayer } = require(path.join(__dirname, "../../tests/browser/page_support"));

const [cli, frameBench, demo, outDir, trianglesArg] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: node web_bench.js VARIRER_CLI FRAME_BENCH DEMO.varirer OUT_DIR [TRIANGLES]");
  process.exit(2);
}
const TRIANGLES = Number(trianglesArg || 4000);
const MODELS = 50;



// A square sheet of about `triangles` triangles, 80 units wide, facing the camera.
function sheetModel(triangles) {
  const side = Math.max(1, Math.round(Math.sqrt(triangles / 2)));
  const lines = ["Metasequoia Document", "Format Text Ver 1.0", "", "Material 1 {",
    '\t"sheet" shader(3) col(0.600 0.700 0.500 1.000) dif(0.800) amb(0.600) emi(0.200) spc(0.300) power(5.00)',
    "}", 'Object "sheet" {', `\tvertex ${(side + 1) * (side + 1)} {`];
  for (let y = 0; y <= side; y++) {
    for (let x = 0; x <= side; x++) {
      const z = 4 * Math.sin(x * 0.7) * Math.cos(y * 0.5);
      lines.push(`\t\t${(x / side * 80 - 40).toFixed(3)} ${(y / side * 80 - 40).toFixed(3)} ${z.toFixed(3)}`);
    }
  }
  lines.push("\t}", `\tface ${side * side * 2} {`);
  for (let y = 0; y < side; y++) {
    for (let x = 0; x < side; x++) {
      const a = y * (side + 1) + x, b = a + 1, c = a + side + 1, d = c + 1;
      lines.push(`\t\t3 V(${a} ${b} ${d}) M(0)`, `\t\t3 V(${a} ${d} ${c}) M(0)`);
    }
  }
  lines.push("\t}", "}", "Eof", "");
  return lines.join("\r\n");
}

// Chromium's WebGL on its own software renderer and on Mesa's, as the desktop draws here;
// WEB_BENCH_SETUPS=llvmpipe (comma-separated) picks some.
const SETUPS = (process.env.WEB_BENCH_SETUPS || "swiftshader,llvmpipe").split(",");

function loadAverage() {
  return fs.readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
}

// The demo's first drawn frame (median of 5 loads) and the scene's median frame in one setup.
async function measure(setup, demoPage, scenePage) {
  const browser = await launchChromium([], setup);
  try {
    const demoServer = await serve(demoPage);
    const loads = [];
    try {
      for (let i = 0; i < 5; i++) {
        const page = await browser.newPage({ viewport: { width: 800, height: 600 } });
        await page.addInitScript(revealPlayer);
        await page.goto(`http://127.0.0.1:${demoServer.port}/demo.html`);
        await page.waitForFunction(() => window.firstDrawn !== undefined, null, { timeout: 60000 });
        loads.push(await page.evaluate(() => window.firstDrawn));
        await page.close();
      }
    } finally {
      demoServer.server.close();
    }
    const sceneServer = await serve(scenePage);
    try {
      const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
      await page.addInitScript(revealPlayer);
      await page.goto(`http://127.0.0.1:${sceneServer.port}/scene.html`);
      await page.waitForFunction(() => window.firstDrawn !== undefined, null, { timeout: 300000 });
      const times = await page.evaluate(() => {
        const p = varirerPlayer, gl = p.gl, pixel = new Uint8Array(4), out = [];
        for (let i = 0; i < 65; i++) {
          const start = performance.now();
          p.renderFrame();
          gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
          if (i >= 5) out.push(performance.now() - start);
        }
        const info = gl.getExtension("WEBGL_debug_renderer_info");
        const name = gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER);
        return { times: out, renderer: name, width: p.canvas.width, height: p.canvas.height };
      });
      // A picture to look at; a page too slow to give one within the time still has its figures.
      await page.screenshot({ path: path.join(outDir, `scene-${setup}.png`), timeout: 120000 }).catch(() => {});
      await page.close();
      return { firstFrame: median(loads), pageFrame: median(times.times),
               renderer: times.renderer + ", " + times.width + "x" + times.height };
    } finally {
      sceneServer.server.close();
    }
  } finally {
    await browser.close();
  }
}

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

(async () => {
  fs.rmSync(outDir, { recursive: true, force: true });
  fs.mkdirSync(outDir, { recursive: true });
  const run = (program, args) => execFileSync(program, args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
  // The demo, exported as a page.
  const demoPage = path.join(outDir, "demo");
  fs.mkdirSync(demoPage);
  run(cli, ["export-web", demo, "-o", path.join(demoPage, "demo.html")]);
  // The scene of 50 models, as a package and as a page.
  const source = path.join(outDir, "scene");
  fs.mkdirSync(source);
  fs.writeFileSync(path.join(source, "sheet.mqo"), sheetModel(TRIANGLES));
  fs.mkdirSync(path.join(source, "NoSounds"));
  const story = {
    kind: "varirer",
    settings: { frameCount: 1, backColor: 2105376, playerMode: 1, cameraMoveTime: 1000, fadeTime: 1000, fieldOfView: 30.0,
      soundFolder: "NoSounds", fontSize: 48.0, nearClip: 1.0, farClip: 100000.0, fontColor: 0 },
    viewCamera: [0, 0, -1400, 0, 0, 0, 1, 1, 1],
    modelFiles: ["DoNotTouch/Camera.mrmqo"].concat(Array(MODELS).fill("sheet.mqo")),
    rows: [{ name: "Camera", cells: [{ kind: 2, motion: [0, 0, -1400, 0, 0, 0, 1, 1, 1] }] }].concat(
      Array.from({ length: MODELS }, (_, i) => ({ name: "Model" + i, cells: [{ kind: 2,
        motion: [-450 + 100 * (i % 10), -200 + 100 * Math.floor(i / 10), 0, 10, 5 * i, 0, 1, 1, 1] }] }))),
  };
  fs.writeFileSync(path.join(source, "story.json"), JSON.stringify(story));
  const document = path.join(source, "Scene.varirer");
  run(cli, ["build", path.join(source, "story.json"), "-o", document]);
  run(cli, ["pack", document, "-o", path.join(source, "Scene.mrpak")]);
  const scenePage = path.join(outDir, "scene-page");
  fs.mkdirSync(scenePage);
  run(cli, ["export-web", document, "-o", path.join(scenePage, "scene.html")]);

  // The desktop renderer on the same package, in the same run.
  const desktop = run(frameBench, ["30", "1", "2", path.join(source, "Scene.mrpak")]);
  const line = desktop.split("\n").find((l) => l.startsWith("demo median frame, drawn again"));
  const desktopFrame = line ? Number(line.replace(/.*again\s+/, "").replace(/ ms.*/, "")) : NaN;

  const row = (what, value, unit, note) => console.log(what.padEnd(44) + value.toFixed(2).padStart(10) + " " + unit + (note ? "    " + note : ""));
  console.log(`web player, ${MODELS} models of ${TRIANGLES} triangles; load before: ${loadAverage()}`);
  row("scene: desktop renderer median frame", desktopFrame, "ms");
  for (const setup of SETUPS) {
    let result;
    try {
      result = await measure(setup, demoPage, scenePage);
    } catch (e) {
      console.log(`${setup}: cannot be measured: ${String(e.message || e).split("\n")[0]}`);
      continue;
    }
    console.log(`${setup}: WebGL renderer ${result.renderer}`);
    row(`${setup}: demo, navigation to first frame`, result.firstFrame, "ms", "(goal < 1500)");
    row(`${setup}: scene, page median frame`, result.pageFrame, "ms");
    row(`${setup}: page / desktop`, result.pageFrame / desktopFrame, "", "(goal <= 2.00)");
  }
  console.log(`load after: ${loadAverage()}`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
