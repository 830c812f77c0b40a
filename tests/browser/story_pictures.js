// Draws one small story both ways, for tests that set the desktop's picture beside the page's:
// the document is built from the story's JSON beside the model files given, drawn by the desktop's
// player headless (varirer-cli render, the renderer the player and the video use) and exported as
// a page that Chromium shows once its first frame is drawn. Both pictures land in OUT_DIR.
"use strict";
const { serve, revealPlayer, waitForPlayer } = require("./page_support");
const { execFileSync } = require("child_process");
const fs = require("fs");
const path = require("path");

// models: file name (relative to the story's folder) -> content. Resolves to the paths of the
// two pictures, { desktop, page }.
async function drawStoryBothWays({ cli, browser, outDir, name, story, models, width, height }) {
  fs.rmSync(outDir, { recursive: true, force: true });
  const source = path.resolve(outDir, "source");
  fs.mkdirSync(path.join(source, "NoSounds"), { recursive: true });
  for (const [file, content] of Object.entries(models)) {
    fs.mkdirSync(path.dirname(path.join(source, file)), { recursive: true });
    fs.writeFileSync(path.join(source, file), content);
  }
  fs.writeFileSync(path.join(source, "story.json"), JSON.stringify(story));
  const run = (args) => execFileSync(cli, args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
  const document = path.join(source, name + ".varirer");
  const web = path.resolve(outDir, "web");
  fs.mkdirSync(web, { recursive: true });
  const desktop = path.resolve(outDir, "desktop.png"), page = path.resolve(outDir, "page.png");
  run(["build", path.join(source, "story.json"), "-o", document]);
  run(["render", document, "-o", desktop, "--as", "player", "--size", width + "x" + height]);
  run(["export-web", document, "-o", path.join(web, name + ".html")]);
  const { server } = await serve(web);
  try {
    const tab = await browser.newPage({ viewport: { width, height } });
    await tab.addInitScript(revealPlayer);
    await tab.goto(`http://127.0.0.1:${server.address().port}/${name}.html`);
    await waitForPlayer(tab);
    await tab.waitForFunction(() => window.firstDrawn !== undefined, null, { timeout: 60000 });
    await tab.screenshot({ path: page });
  } finally {
    server.close();
  }
  return { desktop, page };
}

module.exports = { drawStoryBothWays };
