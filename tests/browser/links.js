// The web player's rules for balloon links, without a browser: the library is loaded as the page
// loads it into a bare window whose address, navigation and window opening are recorded. A
// package name leads only to a page in this page's folder over http: or https: of its origin, an
// address opens only when it is http: or https:, and every other link is refused with a line at
// the foot of the page that shows the link as text. (A line that starts with "http" is an
// address: it opens in a new window and never replaces the page.)
//
// usage: node links.js LIBRARY_LIB_FOLDER
"use strict";
const fs = require("fs");
const path = require("path");
const vm = require("vm");

const lib = process.argv[2];
if (!lib) {
  console.error("usage: node links.js LIBRARY_LIB_FOLDER");
  process.exit(2);
}
const failures = [];
function check(condition, what) {
  console.log((condition ? "ok   " : "FAIL ") + what);
  if (!condition) failures.push(what);
}

// A page at `here` with just enough of a document for the notice line.
function loadPage(here) {
  const record = { assigned: [], opened: [], notices: [] };
  const body = {
    children: [],
    appendChild(child) { this.children.push(child); child.parentNode = this; },
    removeChild(child) { this.children = this.children.filter((c) => c !== child); child.parentNode = null; },
    querySelector(selector) { return this.children.find((c) => "." + c.className === selector) || null; },
  };
  const document = {
    head: null,
    body,
    createElement() {
      const element = { style: {}, setAttribute() {} };
      Object.defineProperty(element, "textContent", {
        get() { return this.text; },
        set(text) { this.text = text; record.notices.push(text); },
      });
      Object.defineProperty(element, "innerHTML", { set() { record.markup = true; } });
      return element;
    },
  };
  const window = {
    document,
    URL,
    setTimeout() { return 0; },
    clearTimeout() {},
    location: { href: here, assign(url) { record.assigned.push(url); } },
    sessionStorage: { setItem() {} },
    open(url) { record.opened.push(url); return {}; },
  };
  window.window = window;
  vm.createContext(window);
  const loader = fs.readFileSync(path.join(lib, "RiravErizuvo.js"), "utf8");
  const files = JSON.parse(loader.match(/var files = (\[[^\]]*\])/)[1].replace(/\s+/g, " "));
  for (const file of files) {
    vm.runInContext(fs.readFileSync(path.join(lib, file), "utf8"), window, { filename: file });
  }
  return { window, record };
}

// A balloon's link followed as a click in mode 1 follows it, on a player with no story.
function follow(page, words, full = true) {
  const TimeLine = page.window.TimeLine;
  const player = Object.create(TimeLine.prototype);
  player.answers = ["名前=たろう"];
  player.canvas = null;
  player.pendingAddress = null;
  return player.openLinks({ words }, full);
}

const here = "https://comics.example/shelf/story/first.html";
const cases = [
  // [balloon words, the page it leads to or null]
  ["next.mrpak", "https://comics.example/shelf/story/next.html"],
  ["part 2/next.mrpak", "https://comics.example/shelf/story/part%202/next.html"],
  ["../other.mrpak", null],
  ["/elsewhere/next.mrpak", null],
  ["//elsewhere.example/next.mrpak", null],
  ["javascript:alert(1)//x.mrpak", null],
  ["data:text/html,<b>x</b>.mrpak", null],
  ["file:///etc/next.mrpak", null],
];
for (const [words, expected] of cases) {
  const page = loadPage(here);
  const replaced = follow(page, words);
  const went = page.record.assigned[0] || null;
  check(went === expected && replaced === (expected !== null),
    "package " + JSON.stringify(words) + " leads to " + (expected || "nothing") + (went === expected ? "" : " (went to " + went + ")"));
  if (expected === null) {
    check(page.record.notices.length === 1 && page.record.notices[0].endsWith(words) && !page.record.markup,
      "package " + JSON.stringify(words) + " is refused in the notice line as text");
  }
}

const addresses = [
  // [balloon words, what opens or null]
  ["http://comics.example/vote?", "http://comics.example/vote?%E5%90%8D%E5%89%8D=%E3%81%9F%E3%82%8D%E3%81%86"],
  ["https://elsewhere.example/", "https://elsewhere.example/"],
  // A line that starts with an address is an address, whatever it names.
  ["https://elsewhere.example/next.mrpak", "https://elsewhere.example/next.mrpak"],
  ["httpx://elsewhere.example/", null],
  ["http:javascript:alert(1)", null],
  ["http", null],
];
for (const [words, expected] of addresses) {
  for (const full of [true, false]) {
    const page = loadPage(here);
    follow(page, words, full);
    const opened = page.record.opened[0] || null;
    // The short form takes no answers.
    const wanted = full || expected === null ? expected : new URL(words).href;
    check(opened === wanted && page.record.assigned.length === 0,
      (full ? "address " : "short address ") + JSON.stringify(words) + " opens " + (wanted || "nothing") +
      (opened === wanted ? "" : " (opened " + opened + ")"));
    if (wanted === null) check(page.record.notices.length === 1, "address " + JSON.stringify(words) + " is refused in the notice line");
  }
}

if (failures.length) {
  console.log(failures.length + " failed");
  process.exit(1);
}
