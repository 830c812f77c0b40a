// What the browser tests and the browser benchmark share: a static server of an exported folder,
// Debian's Chromium started through playwright-core, and the init script that finds the player a
// page starts.
"use strict";
const { chromium } = require("playwright-core");
const fs = require("fs");
const http = require("http");
const path = require("path");

const MIME = { ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".css": "text/css", ".png": "image/png", ".mp3": "audio/mpeg", ".ogg": "audio/ogg" };

// A static server of one folder on 127.0.0.1; it answers only for files inside it. Resolves to
// { server, port, requested } where requested lists every path asked for, decoded.
function serve(root) {
  const requested = [];
  const server = http.createServer((request, response) => {
    const url = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    const file = path.join(root, path.normalize(url).replace(/^(\.\.[/\\])+/, ""));
    requested.push(url);
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { "Content-Type": MIME[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1",
    () => resolve({ server, port: server.address().port, requested })));
}

// The flags every run shares: headless, no sandbox (tests run as any user), nothing fetched.
const BASE_FLAGS = ["--headless", "--no-sandbox", "--disable-background-networking", "--no-first-run",
  "--disable-component-update", "--disable-sync"];

// How Chromium draws WebGL without a GPU: "swiftshader", its own software renderer, or "llvmpipe",
// Mesa's software renderer through OpenGL (the one the desktop programs draw with here).
const GL_FLAGS = {
  swiftshader: ["--disable-gpu"],
  llvmpipe: ["--use-gl=angle", "--use-angle=gl-egl", "--ignore-gpu-blocklist"],
};

// Starts /usr/bin/chromium with the shared flags, the renderer's flags and extra flags.
function launchChromium(extraFlags = [], renderer = "swiftshader") {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: BASE_FLAGS.concat(GL_FLAGS[renderer], extraFlags),
  });
}

// Runs in the page before its scripts (page.addInitScript): the player the page starts becomes
// window.varirerPlayer, and the time of its first drawn frame (ms since navigation)
// window.firstDrawn. The library hands its TimeLine to the story scripts as a global, so the
// assignment goes through this setter, which wraps the class's start and renderFrame.
function revealPlayer() {
  let timeLine;
  Object.defineProperty(window, "TimeLine", {
    configurable: true,
    get() { return timeLine; },
    set(value) {
      timeLine = value;
      let start = value.prototype.start, render = value.prototype.renderFrame;
      Object.defineProperty(value.prototype, "start", {
        configurable: true,
        get() { return function () { window.varirerPlayer = this; return start.apply(this, arguments); }; },
        set(fn) { start = fn; },
      });
      Object.defineProperty(value.prototype, "renderFrame", {
        configurable: true,
        get() {
          return function () {
            const result = render.apply(this, arguments);
            if (window.firstDrawn === undefined) window.firstDrawn = performance.now();
            return result;
          };
        },
        set(fn) { render = fn; },
      });
    },
  });
}

// Waits until the page's player has started and every texture it asked for has loaded or failed.
function waitForPlayer(page, timeout = 60000) {
  return page.waitForFunction(() => window.varirerPlayer && window.Varirer.texturesSettled(), null, { timeout });
}

// Counts every animation frame the page asks for, whoever asks (window.frameRequests); for
// page.addInitScript, before the page's own scripts run.
function countFrameRequests() {
  window.frameRequests = 0;
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = function (callback) {
    window.frameRequests++;
    return request(callback);
  };
}

module.exports = { serve, launchChromium, revealPlayer, waitForPlayer, countFrameRequests, MIME };
