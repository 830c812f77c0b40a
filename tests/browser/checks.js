// What the browser test scripts share: a line for each check, an error that ends a run counted
// as a failure, and the end of the run (its exit status).
"use strict";

const failures = [];

// Prints "ok" or "FAIL" and the check's words; a failed check is counted.
function check(condition, what) {
  console.log((condition ? "ok   " : "FAIL ") + what);
  if (!condition) failures.push(what);
}

// An error that stopped the run: printed and counted.
function fail(error) {
  failures.push(String(error && error.stack || error));
  console.error(error);
}

// Ends the process: status 1 with the number of failures, or "all passed".
function finish() {
  if (failures.length) {
    console.error(failures.length + " failed");
    process.exit(1);
  }
  console.log("all passed");
}

module.exports = { check, fail, finish };
