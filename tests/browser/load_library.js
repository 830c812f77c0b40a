// The web player library loaded as the page loads it (the files in the order of its loader),
// into a bare window without a document to draw on, for tests that call its rules from node.
"use strict";
const fs = require("fs");
const path = require("path");
const vm = require("vm");

// Returns the bare window the library was loaded into; window.Varirer is its namespace.
function loadLibrary(lib) {
  const loader = fs.readFileSync(path.join(lib, "RiravErizuvo.js"), "utf8");
  const files = JSON.parse(loader.match(/var files = (\[[^\]]*\])/)[1].replace(/\s+/g, " "));
  const window = { document: { head: null } };
  window.window = window;
  vm.createContext(window);
  for (const file of files) {
    vm.runInContext(fs.readFileSync(path.join(lib, file), "utf8"), window, { filename: file });
  }
  return window;
}

module.exports = { loadLibrary };
