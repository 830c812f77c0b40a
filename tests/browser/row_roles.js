// The web player's row roles over the table of awkward row names that the desktop's test
// (tests/export/RowRolesTest.cpp) reads too. The player library is loaded as the page loads it,
// into a bare window without a document to draw on; its own checks that it stays within its
// namespace object ride along: after loading, the window holds the namespace and the names the
// story scripts are written with, and nothing else of the library's.
//
// usage: node row_roles.js LIBRARY_LIB_FOLDER
"use strict";
const fs = require("fs");
const path = require("path");
const { loadLibrary } = require("./load_library");

const lib = process.argv[2];
if (!lib) {
  console.error("usage: node row_roles.js LIBRARY_LIB_FOLDER");
  process.exit(2);
}
const failures = [];
function check(condition, what) {
  console.log((condition ? "ok   " : "FAIL ") + what);
  if (!condition) failures.push(what);
}

const window = loadLibrary(lib);
const before = new Set(["document", "window"]);
const added = Object.getOwnPropertyNames(window).filter((name) => !before.has(name)).sort();
check(JSON.stringify(added) === JSON.stringify(
  ["BoneModel3D", "Model2D", "Model3D", "TimeLine", "Varirer", "initTexture", "initWebGL"]),
  "the library adds only its namespace and the scripts' names to the window: " + added.join(" "));

const table = JSON.parse(fs.readFileSync(path.join(__dirname, "row_roles.json"), "utf8"));
const ROLES = ["balloon", "background", "overlay", "backButton", "fadeIn", "fadeOut"];
for (const row of table.rows) {
  const roles = window.Varirer.rowRoles(row.name);
  const wrong = ROLES.filter((role) => roles[role] !== row[role]);
  check(wrong.length === 0, JSON.stringify(row.name) + (wrong.length ? " differs in " + wrong.join(", ") : ""));
}
if (failures.length) {
  console.log(failures.length + " failed");
  process.exit(1);
}
