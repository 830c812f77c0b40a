// TimeLine: the story's rows and cells as the story script lists them (setT per cell, setT2 per
// row), and their playback as the desktop player plays them, in the story's interaction mode
// (this._playerMode, 1 to 6; stories written without it play mode 1): balloons advance on a
// click, the camera glides between the camera keys or walks, turns and orbits, the wheel drives
// time, fades run, sounds start and loop per cell, links open web addresses and the next story's
// page, and a back button returns to earlier frames. One tick is 1/30 s; camera and fade steps
// count 30 ticks a second. A tick draws only when something the picture is drawn from has changed,
// and the page stops ticking while nothing moves (a tick would change nothing).
(function (Varirer) {
"use strict";
var Matrix3D = Varirer.Matrix3D;
var Vector3D = Varirer.Vector3D;
var Model3D = Varirer.Model3D;
var Sprite2D = Varirer.Sprite2D;
var SpriteNumber = Varirer.SpriteNumber;
var LINE_JOIN = Varirer.LINE_JOIN;
var createShaderProgram = Varirer.createShaderProgram;
var beginLoading = Varirer.beginLoading;
var currentContext = Varirer.currentContext;
var texturesLoaded = Varirer.texturesLoaded;

// The story's settings before the story script gives its own.
var DEFAULT_SETTINGS = {
  fov: 30, near: 1, far: 100000, fontSize: 48, fontColor: "rgba(0, 0, 0, 255)", background: [0, 0, 0, 1]
};

var TimeLine = function () {};

// Phones lay out a page without a viewport 980 pixels wide; the player fills the reader's screen.
(function () {
  if (!document.head || document.querySelector('meta[name="viewport"]')) return;
  var meta = document.createElement("meta");
  meta.name = "viewport";
  meta.content = "width=device-width, initial-scale=1";
  document.head.appendChild(meta);
})();

TimeLine.prototype._playerMode = 1;
TimeLine.prototype._cameraTime = 1500;
TimeLine.prototype._fadeTime = 1500;

TimeLine.prototype._rowsOf = function () {
  if (!Object.prototype.hasOwnProperty.call(this, "_rows")) {
    this._rows = [];
    this._cells = [];
  }
  return this._rows;
};

// One cell of the row being listed.
TimeLine.prototype.setT = function (words, animation, kind, motion, skip, target, sound, loop, cameraAction) {
  this._rowsOf();
  this._cells.push({
    words: words, animation: animation, kind: kind,
    p: motion.slice(0, 3), r: motion.slice(3, 6), s: motion.slice(6, 9),
    skip: skip, target: target, sound: sound, loop: loop === 1, cameraAction: cameraAction,
    tickValue: "", typedAnswer: ""
  });
};

// The end of a row, with the row's kind.
TimeLine.prototype.setT2 = function (kind) {
  this._rowsOf().push({ kind: kind, name: null, cells: this._cells });
  this._cells = [];
};

var EMPTY_CELL = {
  words: "", animation: -1, kind: 1, p: [0, 0, 0], r: [0, 0, 0], s: [1, 1, 1], skip: 0, target: 0,
  sound: -1, loop: false, cameraAction: -1, tickValue: "", typedAnswer: ""
};

TimeLine.prototype.cell = function (row, frame) {
  var cells = this._rows[row] ? this._rows[row].cells : [];
  return frame >= 0 && frame < cells.length ? cells[frame] : EMPTY_CELL;
};
TimeLine.prototype.hasCell = function (row, frame) {
  var cells = this._rows[row] ? this._rows[row].cells : [];
  return frame >= 0 && frame < cells.length;
};
TimeLine.prototype.keyed = function (row, frame) { return this.cell(row, frame).kind === 2; };
TimeLine.prototype.kind = function (row) { return this._rows[row] ? this._rows[row].kind : ""; };

// Roles go by the row's name, as on the desktop: the name of the model class the story script
// made for the row (an animated model keeps the role of its name), else the row's kind.
// The roles a row name gives (case-sensitive parts anywhere in the name): a balloon shows words;
// a background is drawn flat behind everything; an overlay (effect, back button, fades) flat over
// everything; a back button returns to earlier frames; fades dim the picture in or out.
function rowRoles(name) {
  var has = function (part) { return name.indexOf(part) >= 0; };
  var fadeIn = has("FadeIn"), fadeOut = has("FadeOut");
  return {
    balloon: has("Fukidashi"),
    background: has("Background"),
    overlay: has("Effect") || fadeIn || fadeOut,
    backButton: has("EffectBack"),
    fadeIn: fadeIn,
    fadeOut: fadeOut
  };
}

TimeLine.prototype.roleName = function (row) {
  var r = this._rows[row];
  return r ? (r.name !== null ? r.name : r.kind) : "";
};
TimeLine.prototype.roles = function (row) {
  var r = this._rows[row];
  if (!r) return rowRoles("");
  if (!r.roles) r.roles = rowRoles(this.roleName(row));
  return r.roles;
};
TimeLine.prototype.isBalloon = function (row) { return this.roles(row).balloon; };
TimeLine.prototype.isBackground = function (row) { return this.roles(row).background; };
TimeLine.prototype.isFadeIn = function (row) { return this.roles(row).fadeIn; };
TimeLine.prototype.isFadeOut = function (row) { return this.roles(row).fadeOut; };
TimeLine.prototype.isBackButton = function (row) { return this.roles(row).backButton; };
TimeLine.prototype.isOverlay = function (row) { return this.roles(row).overlay; };

// The row names behind the model classes: a class is a global function named after its row,
// written "$" and the name's UTF-16 units ("$" and four hex digits for all but ASCII letters,
// digits and "_") when the name is no plain identifier.
TimeLine.rowNameOfClass = function (className) {
  if (className.charAt(0) !== "$") return className;
  var out = "";
  for (var i = 1; i < className.length; i++) {
    if (className.charAt(i) === "$") {
      out += String.fromCharCode(parseInt(className.substr(i + 1, 4), 16));
      i += 4;
    } else {
      out += className.charAt(i);
    }
  }
  return out;
};

TimeLine.prototype.learnRowNames = function () {
  var byPrototype = new Map();
  Object.getOwnPropertyNames(window).forEach(function (key) {
    var value;
    try { value = window[key]; } catch (e) { return; }
    if (typeof value === "function" && value.prototype instanceof Model3D && !byPrototype.has(value.prototype)) {
      byPrototype.set(value.prototype, key);
    }
  });
  for (var i = 1; i < this._rows.length && i < this.models.length; i++) {
    var key = byPrototype.get(Object.getPrototypeOf(this.models[i]));
    // The camera's empty model stands in for a row whose name named no script.
    if (key !== undefined && key !== "VarirerCamera") {
      this._rows[i].name = TimeLine.rowNameOfClass(key);
      this._rows[i].roles = null;
    }
  }
};

// A model without a bone animation that has frames: its sound plays when its frame is entered.
TimeLine.prototype.isStill = function (row) {
  var model = this.models[row];
  return !!model && !model.animated;
};

// --- start ---------------------------------------------------------------------------------

TimeLine.prototype.start = function (gl, canvas, canvas2D, models, audios, program, settings) {
  this.gl = gl;
  this.settings = settings;
  this.canvas = canvas;
  // The smallest tap target in canvas pixels (0 for a mouse); the page keeps it current.
  this.minimumControl = settings.minimumControl || 0;
  this.models = models;
  this.audios = audios;
  this.program = program;
  this.sprite = new Sprite2D(canvas2D, settings.fontSize, settings.fontColor);
  this.camera = { q: [0, 0, 0], p: [0, 0, 0], r: [0, 0, 0], s: [1, 1, 1] };
  this.view = Matrix3D.identity();
  this.projection = Matrix3D.identity();
  this.frame = 0;
  this.previous = 0;
  this.beforePrevious = 0;
  this.t = 0;
  this.history = [];
  this.earlierHistory = [];
  this.goingBack = false;
  this.fadeLevel = 0;
  this.advanceRequest = false;
  this.selectedRow = this.models.length - 1;
  this.answers = [];
  this.pendingSounds = [];
  this.pendingAddress = null;
  this.leftHeld = false;
  this.rightHeld = false;
  this.lastX = 0;
  this.lastY = 0;
  this.keys = { left: false, right: false, forward: false, back: false };
  this.orbit = [[0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0]];
  this.spin = 0;
  this.idleTicks = 0;
  this.wheelRest = 0;
  this.soundStarted = [];
  this.ticks = 0;
  // Frames drawn, animation frames asked of the browser (counted by the page's loop), and whether
  // the last tick left anything moving.
  this.draws = 0;
  this.frameRequests = 0;
  this.inMotion = true;
  this.drawnKey = null;
  this.motionKeyAfterTick = null;
  this.redrawWanted = false;
  this.learnRowNames();
  this.answers = TimeLine.takeCarriedAnswers();
  // The package's first camera key is where the camera starts.
  if (this.keyed(0, 0)) this.setCameraFromRowZero();
  for (var i = 0; i < this._rows.length && i < this.models.length; i++) this.setAnimation(i, this.cell(i, 0));
  this.reset();
  // The first picture at once, as a window paints when it opens (a fade takes its first step).
  this.renderFrame();
};

// Playback from the first frame, as after opening a story.
TimeLine.prototype.reset = function () {
  var rows = this._rows.length, mode = this._playerMode, i;
  for (i = 0; i < rows; i++) {
    if (!this.keyed(i, 0)) continue;
    if (this.isFadeIn(i)) this.fadeLevel = 1;
    else if (this.isFadeOut(i)) this.fadeLevel = 0;
    if (this.cell(i, this.frame).skip === 2) this.showCheckBoxState(i, this.frame);
  }
  if (mode !== 4) {
    for (i = 0; i < rows; i++) {
      if (this.keyed(i, 0)) this.playSound(this.cell(i, this.frame).sound, this.cell(i, this.frame).loop);
    }
  }
  for (i = 0; i < rows && i < this.models.length; i++) {
    this.models[i].visible = this.keyed(i, this.frame);
    this.setAnimation(i, this.cell(i, this.frame));
  }
  this.t = 0;
  this.previous = 0;
  this.spin = 0;
  var centre = [0, 0, 0];
  if (mode === 5) {
    var mean = this.negatedBalloonMean(0, true);
    if (mean) centre = mean;
  }
  this.orbit = [centre, centre, centre, centre];
  this.camera.q = centre.slice();
  this.camera.p = [0, 0, -1000];
};

// --- answers carried to the next story ------------------------------------------------------

TimeLine.CARRIED = "VarirerWebPlayer.answers";

TimeLine.takeCarriedAnswers = function () {
  try {
    var carried = window.sessionStorage.getItem(TimeLine.CARRIED);
    window.sessionStorage.removeItem(TimeLine.CARRIED);
    var list = carried ? JSON.parse(carried) : [];
    return Array.isArray(list) ? list.filter(function (a) { return typeof a === "string"; }) : [];
  } catch (e) {
    return [];
  }
};

// --- sounds ---------------------------------------------------------------------------------

// The index one past the last sound is the stop entry: every sound stops.
TimeLine.prototype.playSound = function (index, loop) {
  if (index < 0) return;
  if (index >= this.audios.length) {
    this.audios.forEach(function (audio) { audio.pause(); });
    this.pendingSounds = [];
    return;
  }
  var audio = this.audios[index];
  audio.loop = loop;
  try { audio.currentTime = 0; } catch (e) { /* not loaded yet */ }
  var self = this;
  var started = audio.play();
  if (started && started.catch) {
    // The browser holds sounds back until the reader's first tap or key; they start then.
    started.catch(function () { if (self.pendingSounds.indexOf(audio) < 0) self.pendingSounds.push(audio); });
  }
};

// A tap, click or key: sounds held back by the browser's autoplay rule start now.
TimeLine.prototype.unlockAudio = function () {
  var pending = this.pendingSounds;
  this.pendingSounds = [];
  pending.forEach(function (audio) { audio.play().catch(function () {}); });
};

TimeLine.prototype.isPlaying = function () {
  return this.audios.some(function (audio) { return !audio.paused && !audio.ended; });
};

TimeLine.prototype.stopSound = function (index) {
  if (index < 0 || index >= this.audios.length || !this.isPlaying()) return;
  this.audios[index].pause();
  try { this.audios[index].currentTime = 0; } catch (e) { /* not loaded yet */ }
};

TimeLine.prototype.stopNonLoopingSounds = function () {
  for (var i = 0; i < this._rows.length; i++) {
    var cell = this.cell(i, this.frame);
    if (this.hasCell(i, this.frame) && !cell.loop) this.stopSound(cell.sound);
  }
};

// --- frames ---------------------------------------------------------------------------------

TimeLine.prototype.setAnimation = function (row, cell) {
  var model = this.models[row];
  if (!model || cell.animation < 0 || cell.animation >= model._animations.length) return;
  model.currentAnimation = cell.animation;
  model.animationFrame = 0;
  model.loop = cell.loop;
};

TimeLine.prototype.setCameraFromRowZero = function () {
  if (!this.keyed(0, this.frame)) return;
  var c = this.cell(0, this.frame);
  this.camera.q = [0, 0, 0];
  this.camera.p = c.p.slice();
  this.camera.r = c.r.slice();
  this.camera.s = c.s.slice();
};

TimeLine.prototype.enterFrame = function (tStart) {
  switch (this._playerMode) {
    case 1: case 6: this.enterFrameFull(tStart); break;
    case 2: this.setCameraFromRowZero(); this.enterFrameCommon(false, true); break;
    case 3: this.mode3Step(); break;
    case 4: this.setCameraFromRowZero(); this.enterFrameCommon(true, false); break;
    case 5: this.mode5Centres(); this.enterFrameCommon(false, true); break;
    default: break;
  }
};

// Modes 1 and 6.
TimeLine.prototype.enterFrameFull = function (tStart) {
  this.t = tStart;
  if (this.frame < 1) {
    this.previous = 0;
    this.answers = [];
  }
  for (var i = 0; i < this._rows.length; i++) {
    var cell = this.cell(i, this.frame), model = this.models[i];
    this.setAnimation(i, cell);
    if (model) model.visible = cell.kind === 2;
    if (cell.kind !== 2) continue;
    if (cell.skip === 2) this.showCheckBoxState(i, this.frame);
    if (this.isStill(i)) this.playSound(cell.sound, cell.loop);
    if (this.isFadeIn(i)) this.fadeLevel = 1;
    else if (this.isFadeOut(i)) this.fadeLevel = 0;
    if (this.openLinks(cell, true)) return;  // the next story's page is on its way
    if (this.isBalloon(i) && cell.cameraAction >= 0) this.t = cell.cameraAction;
  }
  this.earlierHistory.push(this.beforePrevious);
  this.history.push(this.previous);
};

// Modes 2 to 5.
TimeLine.prototype.enterFrameCommon = function (resetSoundStarted, playSounds) {
  for (var i = 0; i < this._rows.length; i++) {
    var cell = this.cell(i, this.frame), model = this.models[i];
    this.setAnimation(i, cell);
    if (resetSoundStarted) this.soundStarted[i] = false;
    if (model) model.visible = cell.kind === 2;
    if (cell.kind !== 2) continue;
    if (playSounds && (this.isBalloon(i) || this.isStill(i))) this.playSound(cell.sound, cell.loop);
    this.openLinks(cell, false);
  }
};

TimeLine.prototype.mode3Step = function () {
  if (!(this.frame === 0 || this.t > 1)) return;
  this.previous = this.frame;
  this.frame += 1;
  this.t = 0;
  if (this._rows.length > 0 && !this.hasCell(0, this.frame)) {
    this.frame = 0;
    this.previous = 0;
  }
  this.enterFrameCommon(false, true);
};

// The negated mean position of the balloons keyed at frame (their first cells with firstCells),
// or null when there is none.
TimeLine.prototype.negatedBalloonMean = function (frame, firstCells) {
  var sum = [0, 0, 0], count = 0, f = firstCells ? 0 : frame;
  for (var i = 0; i < this._rows.length; i++) {
    if (!this.isBalloon(i) || !this.keyed(i, f)) continue;
    sum = Vector3D.add(sum, this.cell(i, f).p);
    count++;
  }
  return count > 0 ? [Math.fround(-sum[0] / count), Math.fround(-sum[1] / count), Math.fround(-sum[2] / count)] : null;
};

TimeLine.prototype.mode5Centres = function () {
  this.orbit[0] = this.orbit[1];
  this.orbit[1] = this.orbit[2];
  var here = this.negatedBalloonMean(this.frame, false);
  if (here) this.orbit[2] = here;
  var next = this.negatedBalloonMean(this.frame + 1, false);
  this.orbit[3] = next || this.orbit[2];
  this.t = 0;
  if (this.frame < 1) {
    this.t = 1;
    this.previous = 0;
  }
};

// A balloon's link. Full form (modes 1 and 6): a web address ending in "?" takes the answers;
// a name of a package ("next.mrpak") continues with the page of that name beside this one
// ("next.html"), the answers carried along. Short form: an address only, as written. True when
// the page is being replaced. A link the page will not follow is said so in its notice line.
TimeLine.prototype.openLinks = function (cell, full) {
  var line = SpriteNumber.firstLine(cell.words);
  if (!full) {
    if (cell.words.indexOf("http") === 0) this.openAddress(line);
    return false;
  }
  if (line.indexOf("http") === 0) {
    var q = line.indexOf("?");
    if (q >= 0 && q === line.length - 1) line += SpriteNumber.joinNonEmpty(this.answers);
    this.openAddress(line);
    return false;
  }
  var at = line.lastIndexOf(".mrpak");
  if (at < 0) return false;
  var page = TimeLine.pageBeside(line.substring(0, at) + ".html" + line.substring(at + 6), window.location.href);
  if (page === null) {
    showLinkNotice(this.canvas, line);
    return false;
  }
  try {
    window.sessionStorage.setItem(TimeLine.CARRIED, JSON.stringify(this.answers));
  } catch (e) { /* the next story starts without the answers */ }
  this.stopped = true;
  window.location.assign(page);
  return true;
};

// The address of a story's page named by a balloon, resolved against this page's address here:
// only a page in this page's folder or below it, over http: or https: of this page's origin;
// null for anything else (another site, another scheme such as javascript:, a folder above).
TimeLine.pageBeside = function (name, here) {
  var base, url;
  try {
    base = new URL(here);
    url = new URL(name, base);
  } catch (e) {
    return null;
  }
  if (url.protocol !== "http:" && url.protocol !== "https:") return null;
  if (url.origin !== base.origin) return null;
  var folder = base.pathname.substring(0, base.pathname.lastIndexOf("/") + 1);
  if (url.pathname.indexOf(folder) !== 0) return null;
  return url.href;
};

// The address itself when it is an http: or https: address; null otherwise.
TimeLine.webAddress = function (address) {
  var url;
  try {
    url = new URL(address);
  } catch (e) {
    return null;
  }
  return url.protocol === "http:" || url.protocol === "https:" ? url.href : null;
};

// Opens a web address in a new window. A browser that allows that only on a tap or click gets
// it on the reader's next one. Anything but an http: or https: address is refused.
TimeLine.prototype.openAddress = function (text) {
  var address = TimeLine.webAddress(text);
  if (address === null) {
    showLinkNotice(this.canvas, text);
    return;
  }
  var opened = null;
  try { opened = window.open(address, "_blank"); } catch (e) { opened = null; }
  if (opened) {
    try { opened.opener = null; } catch (e) { /* another origin */ }
  } else {
    this.pendingAddress = address;
  }
};

TimeLine.prototype.openPendingAddress = function () {
  var address = this.pendingAddress;
  this.pendingAddress = null;
  if (address !== null) this.openAddress(address);
};

TimeLine.prototype.cameraStep = function () { return 1 / (this._cameraTime * 30 / 1000); };

// The camera between the keys of frames a and b at t.
TimeLine.prototype.cameraSpline = function (a, b, t) {
  var cells = this._rows[0] ? this._rows[0].cells : [];
  if (a < 0 || b < 0 || a >= cells.length || b >= cells.length) return;
  var p0 = cells[Math.max(a - 1, 0)], p1 = cells[a], p2 = cells[b], p3 = cells[b + 1] || cells[b];
  var fields = ["p", "r", "s"];
  for (var f = 0; f < 3; f++) {
    var k = fields[f];
    this.camera[k] = Vector3D.catmullRom(p0[k], p1[k], p2[k], p3[k], t);
  }
};

TimeLine.prototype.hasRowsAndModels = function () { return this._rows.length > 0 && this.models.length > 0; };

// --- walking (modes 2 and 4) ----------------------------------------------------------------

// The distance along the ray from origin (in the camera's coordinates: negated to the world's)
// to the first model hit, in row order, among the keyed models that have faces to walk on, or
// null. With every row holding a model and none of them to walk on, 10200: the camera keeps its
// height. The scripts do not mark the faces to walk on, so no model has any: the camera walks at
// the height of its key.
TimeLine.prototype.probeGround = function (origin, direction) {
  var world = [-origin[0], -origin[1], -origin[2]], allHaveModels = true, anyEligible = false;
  for (var i = 1; i < this._rows.length; i++) {
    var model = this.models[i];
    if (!model) { allHaveModels = false; continue; }
    if (!this.keyed(i, this.frame) || !model.walkable) continue;
    anyEligible = true;
    var d = model.castRay(Matrix3D.world(this.cell(i, this.frame)), world, direction);
    if (d !== null) return d;
  }
  return allHaveModels && !anyEligible ? 10200 : null;
};

TimeLine.prototype.walk = function () {
  if (!this.hasRowsAndModels()) return;
  var p = this.camera.p, x = p[0], z = p[2], ry = this.camera.r[1], rad = Math.PI / 180, a;
  if (this.keys.left || this.keys.right) {
    a = (ry + (this.keys.left ? 270 : 90)) * rad;
    x = Math.fround(x - Math.cos(a) * 15);
    z = Math.fround(z + Math.sin(a) * 15);
  }
  if (this.keys.forward) {
    x = Math.fround(x - Math.cos(ry * rad) * 20);
    z = Math.fround(z + Math.sin(ry * rad) * 20);
  } else if (this.keys.back) {
    x = Math.fround(x + Math.cos(ry * rad) * 20);
    z = Math.fround(z - Math.sin(ry * rad) * 20);
  }
  var probeY = Math.fround(p[1] - 10000);
  var d = this.probeGround([x, probeY, z], [0, -1, 0]);
  if (d !== null) this.camera.p = [x, Math.fround(Math.fround(probeY + d) - 200), z];
};

// Whether a balloon's origin lies in the middle of the view (mode 4): a third of the width
// either side of the centre, from a fifth of the height down.
TimeLine.prototype.isBalloonFocused = function (row) {
  var model = this.models[row];
  if (row < 0 || row >= this._rows.length || !model || !model.visible) return false;
  var m = Matrix3D.multiplyAll(Matrix3D.world(this.cell(row, this.frame)), this.view, this.projection);
  var drawn = this.fit().drawn, w = drawn.width, h = drawn.height;
  var dx = Math.trunc(m[12] / m[15] * Math.floor(w / 2)), dy = Math.trunc(m[13] / m[15] * Math.floor(h / 2));
  if (!isFinite(dx) || !isFinite(dy) || Math.abs(dx) > 1e9 || Math.abs(dy) > 1e9) return false;
  var sx = Math.floor(w / 2) + dx, sy = Math.floor(h / 2) - dy;
  return Math.floor(w / 3) < sx && sx < Math.floor(2 * w / 3) && Math.floor(h / 5) < sy && sy < Math.floor(7 * h / 6);
};

// --- the tick -------------------------------------------------------------------------------

TimeLine.prototype.advanceOnRequest = function () {
  if (!this.advanceRequest) return;
  this.advanceRequest = false;
  this.previous = this.frame;
  this.frame += 1;
  this.enterFrame(0);
};

// One tick: the mode's step, then a frame is drawn when the picture changed and the animations
// move on; afterwards inMotion says whether the next tick can change anything.
TimeLine.prototype.tick = function () {
  if (this.stopped) return;
  this.ticks++;
  this.playbackStep();
  this.inMotion = this.stillMoving();
};

TimeLine.prototype.playbackStep = function () {
  var step = this.cameraStep(), i, cell;
  switch (this._playerMode) {
    case 1:
      if (this.hasRowsAndModels()) {
        this.cameraSpline(this.previous, this.frame, this.t);
        if (this.frame > 0) {
          if (!this.goingBack) {
            this.t = Math.min(1, this.t + step);
          } else {
            this.t -= step;
            if (this.t < 0 && this.earlierHistory.length > 0) this.stepBack();
          }
        }
      }
      if (this.advanceRequest) {
        this.advanceRequest = false;
        this.previous = this.frame;
        cell = this.cell(Math.max(this.selectedRow, 0), this.frame);
        this.frame = this.selectedRow >= 0 && cell.skip === 1 ? cell.target : this.frame + 1;
        this.enterFrame(1);
      }
      break;
    case 2:
    case 4:
      this.walk();
      if (this._playerMode === 4) {
        // As on the desktop, mode 4 draws inside the tick too, so the focus test sees this tick's
        // view; a fade steps on both draws.
        this.drawChanges();
        for (i = 0; i < this._rows.length; i++) {
          if (this.isStill(i) && this.isBalloonFocused(i) && !this.soundStarted[i]) {
            cell = this.cell(i, this.frame);
            this.playSound(cell.sound, cell.loop);
            this.soundStarted[i] = true;
          }
        }
      }
      this.advanceOnRequest();
      break;
    case 3:
      if (this.hasRowsAndModels() && this.hasCell(0, this.previous) && this.hasCell(0, this.frame)) {
        var a = this.cell(0, this.previous), b = this.cell(0, this.frame), t = this.t;
        var lerp = function (u, v) { return [u[0] + (v[0] - u[0]) * t, u[1] + (v[1] - u[1]) * t, u[2] + (v[2] - u[2]) * t]; };
        this.camera.p = lerp(a.p, b.p);
        this.camera.r = lerp(a.r, b.r);
        this.camera.s = lerp(a.s, b.s);
      }
      if (this.advanceRequest) {
        this.advanceRequest = false;
        this.mode3Step();
      }
      break;
    case 5:
      this.camera.q = Vector3D.catmullRom(this.orbit[0], this.orbit[1], this.orbit[2], this.orbit[3], this.t);
      if (this.frame > 0) this.t = Math.min(1, this.t + step);
      this.spin = Math.fround(this.spin * 0.98);
      this.camera.r[1] = Math.fround(this.camera.r[1] + this.spin);
      this.advanceOnRequest();
      break;
    case 6:
      if (!this.isPlaying()) {
        if (this.frame >= 30) {
          this.idleTicks += 1;
          if (this.idleTicks > 99) {
            this.idleTicks = 0;
            this.previous = this.frame;
            this.frame = 10;
            this.enterFrame(0);
            return;
          }
        }
      } else {
        this.idleTicks = 0;
      }
      if (this.hasRowsAndModels()) {
        this.cameraSpline(this.previous, this.frame, this.t);
        if (this.frame > 0) this.t = Math.min(1, this.t + step);
      }
      this.advanceOnRequest();
      break;
    default:
      break;
  }
  this.drawChanges();
  this.models.forEach(function (model) { model.advanceAnimation(); });
};

TimeLine.prototype.popFrames = function () {
  this.previous = this.earlierHistory.pop();
  this.frame = this.history.pop();
};

TimeLine.prototype.stepBack = function () {
  this.popFrames();
  if (this.selectedRow >= 0) {
    var line = SpriteNumber.firstLine(this.cell(this.selectedRow, this.frame).words);
    if (line.indexOf("=") > 0 && this.answers.length > 0) this.answers.pop();
  }
  // Fade frames are passed over: going back lands on the frame before them.
  var cells = this._rows[0] ? this._rows[0].cells.length : 0, i;
  for (var n = 0; n < cells; n++) {
    var onFade = false;
    for (i = 0; i < this._rows.length; i++) {
      if (this.keyed(i, this.frame) && (this.isFadeIn(i) || this.isFadeOut(i))) onFade = true;
    }
    if (!onFade || this.earlierHistory.length === 0 || this.history.length === 0) break;
    this.popFrames();
  }
  this.t = 1;
  this.goingBack = false;
  for (i = 0; i < this._rows.length; i++) {
    var cell = this.cell(i, this.frame), model = this.models[i];
    this.setAnimation(i, cell);
    if (model) model.visible = cell.kind === 2;
    if (cell.kind !== 2) continue;
    if (this.isBalloon(i) || this.isStill(i)) this.playSound(cell.sound, cell.loop);
    if (cell.skip === 2) this.showCheckBoxState(i, this.frame);
  }
};

// --- input ----------------------------------------------------------------------------------

// The balloon under canvas point (x, y): the nearest one drawn there; with a finger's tap target
// (minimumControl) a point just beside a balloon too small to tap finds it as well.
TimeLine.prototype.pickBalloon = function (x, y) {
  var d = this.fit().drawn;
  var ndcX = 2 * (x - d.x) / d.width - 1, ndcY = 1 - 2 * (y - d.y) / d.height;
  var best = null, hit = -1, i;
  for (i = 1; i < this._rows.length && i < this.models.length; i++) {
    var model = this.models[i];
    if (!this.isBalloon(i) || !model.visible) continue;
    var wvp = Matrix3D.multiplyAll(Matrix3D.world(this.cell(i, this.frame)), this.view, this.projection);
    var depth = model.pick(wvp, ndcX, ndcY);
    if (depth !== null && (best === null || depth < best)) {
      best = depth;
      hit = i;
    }
  }
  if (hit < 0 && this.minimumControl > 0) {
    var nearest = Infinity;
    for (i = 1; i < this._rows.length && i < this.models.length; i++) {
      if (!this.isBalloon(i)) continue;
      var rect = this.screenRect(i);
      if (!rect) continue;
      var t = atLeast(rect, this.minimumControl);
      if (x < t.x || x > t.x + t.width || y < t.y || y > t.y + t.height) continue;
      var away = Math.hypot(Math.max(rect.x - x, 0, x - rect.x - rect.width), Math.max(rect.y - y, 0, y - rect.y - rect.height));
      if (away < nearest) {
        nearest = away;
        hit = i;
      }
    }
  }
  if (hit < 0) return false;
  this.selectedRow = hit;
  return true;
};

// The left button (or a tap) at canvas pixel (x, y).
TimeLine.prototype.leftDown = function (x, y) {
  this.unlockAudio();
  this.openPendingAddress();
  this.leftHeld = true;
  this.lastX = x;
  this.lastY = y;
  switch (this._playerMode) {
    case 1: this.clickMode1(x, y); break;
    case 2: if (this.jumpFromPickedBalloon(x, y, false, false)) this.enterFrame(0); break;
    case 4: if (this.jumpFromPickedBalloon(x, y, true, false)) this.enterFrame(0); break;
    case 5:
      if ((this.frame === 0 || this.t === 1) && this.jumpFromPickedBalloon(x, y, false, true)) this.enterFrame(0);
      break;
    case 6:
      if (!(this.frame !== 0 && this.t < 1) && !this.isPlaying() && this.jumpFromPickedBalloon(x, y, false, true)) {
        this.enterFrame(0);
      }
      break;
    default: break;
  }
};

// Kept for pages that call it: a click is a press of the left button.
TimeLine.prototype.click = function (x, y) {
  this.leftDown(x, y);
  this.leftUp();
};

TimeLine.prototype.leftUp = function () { this.leftHeld = false; };
TimeLine.prototype.rightDown = function (x, y) {
  this.unlockAudio();
  this.rightHeld = true;
  this.lastX = x;
  this.lastY = y;
};
TimeLine.prototype.rightUp = function () { this.rightHeld = false; };

// A move of the pointer to (x, y); scale turns canvas pixels into the reader's pixels, so that
// a drag turns the camera as far on a dense screen as on any other.
TimeLine.prototype.mouseMove = function (x, y, scale) {
  var mode = this._playerMode;
  if ((mode === 2 || mode === 4 || mode === 5) && this.hasRowsAndModels() && (this.leftHeld || this.rightHeld)) {
    var k = scale || 1;
    var dx = Math.fround((x - this.lastX) / k), dy = Math.fround((y - this.lastY) / k);
    this.camera.r[1] = Math.fround(this.camera.r[1] + dx / 10);
    this.camera.r[0] = Math.fround(this.camera.r[0] + dy / 10);
    if (mode === 5) this.spin = Math.fround(dx * 0.5);
  }
  this.lastX = x;
  this.lastY = y;
};

// Arrow keys and W A S D: "left", "right", "forward" or "back" held or let go.
TimeLine.prototype.key = function (which, down) {
  if (down) this.unlockAudio();
  if (which in this.keys) this.keys[which] = down;
};

// The wheel: 120 a notch, negative towards the reader; smaller deltas add up.
TimeLine.prototype.wheel = function (delta) {
  if (delta === 0) return;
  switch (this._playerMode) {
    case 3:
      if ((this.wheelRest < 0) !== (delta < 0)) this.wheelRest = 0;
      this.wheelRest += delta;
      while (this.wheelRest <= -120 || this.wheelRest >= 120) {
        var towardsUser = this.wheelRest < 0;
        this.wheelRest += towardsUser ? 120 : -120;
        this.t = Math.fround(this.t + (towardsUser ? 0.1 : -0.1));
        this.t = Math.max(this.t, 0);
        this.mode3Step();
      }
      break;
    case 2: case 4: case 5:
      var f = Math.fround(delta / 2000);
      for (var i = 0; i < 3; i++) {
        this.camera.s[i] = Math.fround(this.camera.s[i] + f);
        if (this.camera.s[i] <= 0) this.camera.s[i] = 0.001;
      }
      break;
    default: break;
  }
};

TimeLine.prototype.clickMode1 = function (x, y) {
  if (this.goingBack) return;
  var resting = !(this.frame !== 0 && this.t < 1);
  var fading = this.fadeLevel > 0 && this.fadeLevel < 1;
  if (resting && !fading && this.pickBalloon(x, y) && this.isBalloon(this.selectedRow)) {
    var cell = this.cell(this.selectedRow, this.frame), s = cell.skip;
    if (s === 0 || s === 1) {
      this.stopNonLoopingSounds();
      this.recordAdvanceAnswer(this.selectedRow, this.frame);
    }
    if (s === 0 || s === 1) {
      this.beforePrevious = this.previous;
      this.previous = this.frame;
      this.frame = s === 0 ? this.frame + 1 : cell.target;
    } else if (s === 2) {
      this.handleCheckBoxClick(this.selectedRow, this.frame);
      return;
    } else if (s === 3) {
      return;
    }
    this.enterFrame(0);
    if (this.stopped) return;
  }
  if (this.t >= 1) {
    var fit = this.fit();
    for (var i = 0; i < this._rows.length; i++) {
      if (!this.keyed(i, this.frame) || !this.isBackButton(i)) continue;
      if (x < fit.backRight && y >= fit.backTop) {
        this.stopNonLoopingSounds();
        if (this.earlierHistory.length > 0) {
          this.t = 1;
          this.goingBack = true;
        }
      }
    }
  }
};

// Modes 2, 4, 5 and 6: a click on a balloon jumps on (skip mode 0 to the next frame, any other
// to the cell's target frame).
TimeLine.prototype.jumpFromPickedBalloon = function (x, y, needSoundStarted, setPrevious) {
  if (!this.pickBalloon(x, y)) return false;
  var row = this.selectedRow;
  if (!this.isBalloon(row)) return false;
  if (needSoundStarted && !this.soundStarted[row]) return false;
  var cell = this.cell(row, this.frame);
  if (setPrevious) this.previous = this.frame;
  this.frame = cell.skip === 0 ? this.frame + 1 : cell.target;
  return true;
};

// --- balloon forms --------------------------------------------------------------------------

// The prompt "記入してください", pre-filled with the cell's typed answer. A confirmed answer is
// kept full-width in the cell; a cancelled one gives the pre-filled text.
TimeLine.prototype.ask = function (cell) {
  var answer = window.prompt("記入してください", cell.typedAnswer);
  if (answer === null) return { confirmed: false, text: cell.typedAnswer };
  cell.typedAnswer = SpriteNumber.toFullWidth(answer);
  return { confirmed: true, text: answer };
};

// The cell of row at frame for keeping an answer: a frame past the row's cells grows the row,
// and a cell that is no key becomes a default key first.
TimeLine.prototype.cellForWrite = function (row, frame) {
  var cells = this._rows[row].cells;
  while (cells.length <= frame) cells.push(Object.assign({}, EMPTY_CELL, { p: [0, 0, 0], r: [0, 0, 0], s: [1, 1, 1] }));
  if (cells[frame].kind !== 2) {
    cells[frame] = Object.assign({}, EMPTY_CELL, { kind: 2, cameraAction: -1, p: [0, 0, 0], r: [0, 0, 0], s: [1, 1, 1] });
  }
  return cells[frame];
};

TimeLine.prototype.recordAdvanceAnswer = function (row, frame) {
  for (var i = 0; i < this._rows.length; i++) {
    if (this.cell(i, frame).words.indexOf("CheckBox=true") >= 0) {
      var parts = [];
      for (var j = 0; j < this._rows.length; j++) {
        var c = this.cell(j, frame);
        if (c.tickValue !== "") parts.push(c.tickValue + c.typedAnswer);
      }
      this.answers.push(parts.join("&"));
      return;
    }
  }
  var line = SpriteNumber.firstLine(this.cell(row, frame).words);
  if (line.indexOf("http") >= 0 || !SpriteNumber.hasEqualsAfterStart(line)) return;
  if (SpriteNumber.isQuestion(line)) {
    this.answers.push(line + this.ask(this.cellForWrite(row, frame)).text);
  } else {
    this.answers.push(line);
  }
};

// A check box balloon's second material is its square: black when ticked, light grey when not.
TimeLine.prototype.paintCheckBox = function (row, ticked) {
  var model = this.models[row];
  if (!model || !model._materials[1]) return;
  model._materials[1].color = ticked ? [0, 0, 0, 1] : [0.9, 0.9, 0.9, 1];
};

TimeLine.prototype.showCheckBoxState = function (row, frame) {
  var cell = this.cell(row, frame);
  this.paintCheckBox(row, cell.tickValue !== "" || cell.typedAnswer !== "");
};

TimeLine.prototype.handleCheckBoxClick = function (row, frame) {
  var cell = this.cellForWrite(row, frame), line = SpriteNumber.firstLine(cell.words);
  if (SpriteNumber.isQuestion(line)) {
    cell.tickValue = line;
    var answer = this.ask(cell);
    if (answer.confirmed) {
      if (answer.text === "") cell.tickValue = "";
      this.showCheckBoxState(row, frame);
    }
  } else if (SpriteNumber.isValue(line)) {
    if (cell.tickValue !== "") {
      cell.tickValue = "";
      this.paintCheckBox(row, false);
    } else {
      cell.tickValue = line;
      this.paintCheckBox(row, true);
    }
  }
};

// --- the story on screens of any shape ------------------------------------------------------

// How a story framed at 4:3 fits a canvas of width x height pixels, as the desktop player fits
// its window (the same rule, the same numbers). At 4:3 nothing changes. A wider canvas shows
// more at the sides; a narrower one (a phone held upright) draws the story across its whole
// width in a band of the story's aspect, with the story's back colour above and below, so what
// the author framed is whole and nothing the author never saw is added. The flat pictures keep
// their proportions: backgrounds and fades cover what is drawn (cropped, never stretched),
// effects lie on what the camera frames at 4:3, and the back button stays in the drawn area's
// bottom-left corner, scaled like the story and at least minimumControl pixels (the smallest tap
// target; 0 for a mouse) across its region.
//   drawn: where the story is drawn (whole pixels); story: what the camera frames at 4:3;
//   cover, backButton: where the overlay square lands for backgrounds and fades, the back
//   button; backRight, backTop: a press with x < backRight and y >= backTop goes back;
//   aspect: the perspective's aspect.
var STORY_ASPECT_WIDTH = 4, STORY_ASPECT_HEIGHT = 3;
function fitScreen(width, height, minimumControl) {
  var w = Math.max(width, 1), h = Math.max(height, 1), aw = STORY_ASPECT_WIDTH, ah = STORY_ASPECT_HEIGHT;
  var fit = {}, rect = function (x, y, rw, rh) { return { x: x, y: y, width: rw, height: rh }; };
  if (w * ah < h * aw) {
    // Rounded down, so that the band is never narrower than the story.
    var band = Math.min(Math.max(Math.floor(w * ah / aw), 1), h);
    fit.drawn = rect(0, Math.floor((h - band) / 2), w, band);
    fit.story = fit.drawn;
    fit.cover = fit.drawn;
  } else {
    fit.drawn = rect(0, 0, w, h);
    var storyWidth = h * aw / ah, coverHeight = w * ah / aw;
    fit.story = rect((w - storyWidth) / 2, 0, storyWidth, h);
    fit.cover = rect(0, (h - coverHeight) / 2, w, coverHeight);
    if (w * ah === h * aw) {
      fit.story = fit.drawn;
      fit.cover = fit.drawn;
    }
  }
  var d = fit.drawn, s = fit.story, regionWidth = s.width / 20, regionHeight = s.height / 10, k = 1;
  if (minimumControl > 0 && regionWidth > 0 && regionHeight > 0) {
    k = Math.max(1, minimumControl / regionWidth, minimumControl / regionHeight);
  }
  fit.controlScale = k;
  fit.backButton = rect(d.x, d.y + d.height - s.height * k, s.width * k, s.height * k);
  fit.backRight = Math.trunc(d.x) + Math.floor(k * regionWidth);
  fit.backTop = Math.trunc(d.y + d.height) - Math.ceil(k * regionHeight);
  fit.aspect = d.width / d.height;
  return fit;
}

// The orthographic projection over fit.drawn that puts the overlay square (-50 to 50 both ways)
// on square; with square equal to drawn, the overlay projection itself.
function overlayOnto(fit, square) {
  var d = fit.drawn;
  var left = -50 - (square.x - d.x) * 100 / square.width, right = left + d.width * 100 / square.width;
  var top = 50 + (square.y - d.y) * 100 / square.height, bottom = top - d.height * 100 / square.height;
  return Matrix3D.orthoOffCenterRH(left, right, bottom, top, -1, 1);
}

// The fit of the story to the canvas now.
TimeLine.prototype.fit = function () {
  return fitScreen(this.canvas.width, this.canvas.height, this.minimumControl || 0);
};

// The canvas rectangle (pixels) of the model of row drawn at the current frame, or of its groups
// of one material only; null when nothing of it is in front of the camera.
TimeLine.prototype.screenRect = function (row, material) {
  var model = this.models[row];
  if (!model || !model.visible) return null;
  var d = this.fit().drawn;
  var wvp = Matrix3D.multiplyAll(Matrix3D.world(this.cell(row, this.frame)), this.view, this.projection);
  var x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (var g = 0; g < model._groups.length; g++) {
    if (material !== undefined && model._groups[g].material !== material) continue;
    var p = model._groups[g].positions;
    for (var i = 0; i + 2 < p.length; i += 3) {
      var c = Matrix3D.transform([p[i], p[i + 1], p[i + 2]], wvp);
      if (c[3] <= 0) continue;
      var x = d.x + (c[0] / c[3] + 1) / 2 * d.width, y = d.y + (1 - c[1] / c[3]) / 2 * d.height;
      x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
    }
  }
  return x1 >= x0 ? { x: x0, y: y0, width: x1 - x0, height: y1 - y0 } : null;
};

// A rectangle grown about its middle to at least size pixels each way.
function atLeast(r, size) {
  var w = Math.max(r.width, size), h = Math.max(r.height, size);
  return { x: r.x - (w - r.width) / 2, y: r.y - (h - r.height) / 2, width: w, height: h };
}

// What the reader sees and can tap, in the canvas's CSS pixels (from its top left): the drawn
// area, every balloon with its tap target and check box square, and the back button's picture
// and the region it answers to.
TimeLine.prototype.layout = function () {
  var scale = this.canvas.clientWidth > 0 ? this.canvas.width / this.canvas.clientWidth : 1;
  var css = function (r) {
    return r && { x: r.x / scale, y: r.y / scale, width: r.width / scale, height: r.height / scale };
  };
  var fit = this.fit(), d = fit.drawn, balloons = [], back = null, i;
  for (i = 1; i < this._rows.length && i < this.models.length; i++) {
    if (!this.isBalloon(i)) continue;
    var rect = this.screenRect(i);
    if (!rect) continue;
    var checkBox = this.cell(i, this.frame).skip === 2 ? this.screenRect(i, 1) : null;
    balloons.push({ row: i, words: this.cell(i, this.frame).words, rect: css(rect), checkBox: css(checkBox),
                    target: css(atLeast(rect, this.minimumControl || 0)) });
  }
  for (i = 0; i < this._rows.length && i < this.models.length; i++) {
    if (!this.keyed(i, this.frame) || !this.isBackButton(i)) continue;
    back = {
      picture: css({ x: fit.backButton.x, y: fit.backButton.y, width: fit.backButton.width, height: fit.backButton.height }),
      region: css({ x: d.x, y: fit.backTop, width: fit.backRight - d.x, height: d.y + d.height - fit.backTop })
    };
  }
  return { canvas: { width: this.canvas.clientWidth, height: this.canvas.clientHeight }, drawn: css(d),
           balloons: balloons, backButton: back };
};

// --- drawing only what changed --------------------------------------------------------------

// Everything a drawn frame is made from, as one string: the canvas and its fit, the camera, the
// fade level, the textures that have arrived, and for every row its model's visibility, pose and
// material colours (a check box paints its square) and its cell at the current frame (kind,
// place, words). Two equal keys draw the same pixels.
TimeLine.prototype.pictureKey = function () {
  var c = this.camera, rows = Math.min(this._rows.length, this.models.length);
  var out = [this.canvas.width, this.canvas.height, this.minimumControl || 0, this.fadeLevel,
             texturesLoaded(), c.q, c.p, c.r, c.s];
  for (var i = 0; i < rows; i++) {
    var model = this.models[i], cell = this.cell(i, this.frame);
    out.push(model.visible, cell.kind, cell.p, cell.r, cell.s, cell.words, model.currentAnimation,
             model.animationFrame);
    for (var m = 0; m < model._materials.length; m++) out.push(model._materials[m].color);
  }
  return JSON.stringify(out);
};

// The picture's key and the rest of the playback state a tick reads and writes: frames and
// their history, the camera's progress, requests, the orbit and its spin, the idle countdown,
// the walking keys, the sounds started and every model's animation. A tick that leaves this key
// as it found it will do so again: the state stands still until something from outside moves it.
TimeLine.prototype.motionKey = function () {
  var out = [this.frame, this.previous, this.beforePrevious, this.t, this.goingBack, this.advanceRequest,
             this.selectedRow, this.history.length, this.earlierHistory.length, this.answers.length, this.spin,
             this.orbit, this.idleTicks, this.keys, this.soundStarted, this.stopped === true];
  for (var i = 0; i < this.models.length; i++) {
    var model = this.models[i];
    out.push(model.currentAnimation, model.animationFrame, model.loop);
  }
  return JSON.stringify(out) + this.pictureKey();
};

// Whether the next draw steps a fade: a fade row keyed at the current frame whose model has
// something to draw. Each draw moves the fade on (and its end asks for the next frame), so these
// draws are never left out.
TimeLine.prototype.fadeToStep = function () {
  var rows = Math.min(this._rows.length, this.models.length);
  for (var i = 0; i < rows; i++) {
    if (!this.keyed(i, this.frame) || !this.isOverlay(i) || !(this.isFadeIn(i) || this.isFadeOut(i))) continue;
    var model = this.models[i];
    for (var g = 0; g < model._groups.length; g++) if (model.materialOf(model._groups[g])) return true;
  }
  return false;
};

// Whether a walking key is held in a mode that walks.
TimeLine.prototype.walking = function () {
  var k = this.keys;
  return (this._playerMode === 2 || this._playerMode === 4) && (k.left || k.right || k.forward || k.back);
};

// Draws a frame when the picture's key differs from the one last drawn, a fade steps, a redraw
// was asked for, or the page draws every tick; true when it drew.
TimeLine.prototype.drawChanges = function () {
  if (!this.drawEveryTick && !this.redrawWanted && !this.fadeToStep() && this.pictureKey() === this.drawnKey) {
    return false;
  }
  this.renderFrame();
  return true;
};

// After a tick: whether another one can change anything. The state moved during the last tick, a
// fade runs or a walking key is held.
TimeLine.prototype.stillMoving = function () {
  var key = this.motionKey(), moved = key !== this.motionKeyAfterTick;
  this.motionKeyAfterTick = key;
  return !this.stopped && (moved || this.fadeToStep() || this.walking());
};

// Something from outside (input, a load, a sound, the window) may have moved the state: the page
// ticks again until it stands still. The page's loop sets this.loop.
TimeLine.prototype.wake = function () {
  this.inMotion = true;
  if (this.loop) this.loop();
};

// The next tick draws, changed or not.
TimeLine.prototype.redraw = function () {
  this.redrawWanted = true;
  this.wake();
};

// --- drawing --------------------------------------------------------------------------------

// The view of the playback camera (in mode 5 around its pivot) and the projection of the canvas.
TimeLine.prototype.updateView = function () {
  var c = this.camera;
  var turn = Matrix3D.multiplyAll(Matrix3D.scaling(c.s[0], c.s[1], c.s[2]),
    Matrix3D.translation(c.p[0], c.p[1], c.p[2]),
    Matrix3D.rotationZ(c.r[2]), Matrix3D.rotationY(c.r[1]), Matrix3D.rotationX(c.r[0]));
  if (this._playerMode === 5) {
    turn = Matrix3D.multiplyAll(Matrix3D.translation(c.q[0], c.q[1], c.q[2]),
      Matrix3D.scaling(c.s[0], c.s[1], c.s[2]), Matrix3D.rotationZ(c.r[2]), Matrix3D.rotationY(c.r[1]),
      Matrix3D.rotationX(c.r[0]), Matrix3D.translation(c.p[0], c.p[1], c.p[2]));
  }
  this.view = turn;
  this.projection = Matrix3D.perspectiveFovRH(this.settings.fov * Matrix3D.DEGREES, this.fit().aspect,
                                              this.settings.near, this.settings.far);
};

TimeLine.prototype.renderFrame = function () {
  var gl = this.gl, rows = this._rows.length, models = this.models.length, i;
  // The story where it fits the canvas; the clear gives the rest the back colour.
  var fit = this.fit(), d = fit.drawn;
  gl.viewport(d.x, this.canvas.height - d.y - d.height, d.width, d.height);
  gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
  gl.useProgram(this.program.program);
  var identity = Matrix3D.identity();
  var cover = overlayOnto(fit, fit.cover), effects = overlayOnto(fit, fit.story);
  var backButton = overlayOnto(fit, fit.backButton);
  for (i = 0; i < models && i < rows; i++) {
    if (this.models[i].visible && this.keyed(i, this.frame) && this.isBackground(i)) {
      this.models[i].draw(this, identity, identity, cover, -1);
    }
  }
  gl.clear(gl.DEPTH_BUFFER_BIT);
  this.updateView();
  var light = Vector3D.normalize([-this.view[2], -this.view[6], -this.view[10]]);
  this.light = light;
  for (i = 1; i < models && i < rows; i++) {
    if (!this.models[i].visible || this.isBackground(i) || this.isOverlay(i)) continue;
    this.models[i].draw(this, Matrix3D.world(this.cell(i, this.frame)), this.view, this.projection, i);
  }
  for (i = 0; i < models && i < rows; i++) {
    if (!this.keyed(i, this.frame) || !this.isOverlay(i)) continue;
    var back = this.isBackButton(i), z = 0.001 * (back ? models : i);
    var onto = back ? backButton : this.isFadeIn(i) || this.isFadeOut(i) ? cover : effects;
    if (this.models[i].draw(this, Matrix3D.translation(0, 0, z), identity, onto, -1) === 2) {
      this.advanceRequest = true;
    }
  }
  this.draws = (this.draws || 0) + 1;
  this.redrawWanted = false;
  this.drawnKey = this.pictureKey();
};

// One group of a model; returns 2 when a fade finished with this draw.
TimeLine.prototype.drawGroup = function (model, group, material, world, view, projection, row) {
  var gl = this.gl, u = this.program.uniforms, a = this.program.attributes, result = 0;
  var color = material.color;
  // Each material group of a fade row's model is one fade step, as each fade material is on the
  // desktop (the scripts do not name the materials).
  var owner = row >= 0 ? row : this.models.indexOf(model);
  var fadeIn = this.isFadeIn(owner), fadeOut = !fadeIn && this.isFadeOut(owner);
  if (fadeIn || fadeOut) {
    var step = 1 / (this._fadeTime * 30 / 1000);
    if (fadeIn) {
      this.fadeLevel -= step;
      if (this.fadeLevel < 0) { this.fadeLevel = 0; result = 2; }
    } else {
      this.fadeLevel += step;
      if (this.fadeLevel > 1) { this.fadeLevel = 1; result = 2; }
    }
    color = [color[0], color[1], color[2], this.fadeLevel];
  }
  var textBackground = material.color;
  if (material.balloon) color = [1, 1, 1, 1];
  gl.uniformMatrix4fv(u.u_world, false, world);
  gl.uniformMatrix4fv(u.u_wvp, false, Matrix3D.multiplyAll(world, view, projection));
  gl.uniform3fv(u.u_light, this.light || [0, 0, -1]);
  gl.uniform4fv(u.u_color, color);
  gl.uniform3fv(u.u_ambient, [material.ambient, material.ambient, material.ambient]);
  gl.uniform4fv(u.u_specular, [material.specular, material.specular, material.specular, color[3]]);
  gl.uniform1f(u.u_diffuse, material.diffuse);
  gl.uniform1f(u.u_emissive, material.emissive);
  gl.uniform1f(u.u_power, material.power);
  gl.uniform3fv(u.u_toonColor, material.toonColor);
  var texture = null;
  if (material.balloon) {
    var cell = row >= 0 ? this.cell(row, this.frame) : EMPTY_CELL;
    // In mode 4 a balloon shows its words only while the camera looks at it.
    var words = row >= 0 && (this._playerMode !== 4 || this.isBalloonFocused(row)) ? cell.words : "";
    texture = this.sprite.textureFor(row, words, row >= 0 ? cell.s[0] : 1, textBackground);
  } else if (material.texture) {
    texture = material.texture.glTexture;
  }
  gl.uniform1i(u.u_useTexture, texture ? 1 : 0);
  gl.activeTexture(gl.TEXTURE0);
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.uniform1i(u.u_texture, 0);
  gl.bindBuffer(gl.ARRAY_BUFFER, group.positionBuffer);
  gl.vertexAttribPointer(a.a_position, 3, gl.FLOAT, false, 0, 0);
  gl.enableVertexAttribArray(a.a_position);
  gl.bindBuffer(gl.ARRAY_BUFFER, group.normalBuffer);
  gl.vertexAttribPointer(a.a_normal, 3, gl.FLOAT, false, 0, 0);
  gl.enableVertexAttribArray(a.a_normal);
  gl.bindBuffer(gl.ARRAY_BUFFER, group.uvBuffer);
  gl.vertexAttribPointer(a.a_uv, 2, gl.FLOAT, false, 0, 0);
  gl.enableVertexAttribArray(a.a_uv);
  gl.drawArrays(gl.TRIANGLES, 0, group.corners.length);
  return result;
};

// --- the page -------------------------------------------------------------------------------

// A message over the canvas, for a page that cannot play.
function showPlayerNotice(canvas, text) {
  var notice = document.createElement("div");
  notice.className = "varirer-notice";
  notice.setAttribute("role", "alert");
  notice.textContent = text;
  notice.style.cssText = "position:fixed;left:0;top:0;right:0;bottom:0;display:flex;align-items:center;" +
    "justify-content:center;padding:2em;background:#202020;color:#f0f0f0;font:1.2em sans-serif;" +
    "text-align:center;white-space:pre-line;z-index:10";
  (canvas && canvas.parentNode ? canvas.parentNode : document.body).appendChild(notice);
  return notice;
}

// A line at the foot of the page saying that a balloon's link was not followed; it goes after a
// while. The link is shown as text, never as markup.
function showLinkNotice(canvas, link) {
  if (typeof document === "undefined" || !document.createElement) return null;
  var parent = canvas && canvas.parentNode ? canvas.parentNode : document.body;
  var notice = parent.querySelector ? parent.querySelector(".varirer-link-notice") : null;
  if (!notice) {
    notice = document.createElement("div");
    notice.className = "varirer-link-notice";
    notice.setAttribute("role", "status");
    notice.style.cssText = "position:fixed;left:0;right:0;bottom:0;padding:0.4em 1em;background:rgba(32,32,32,0.85);" +
      "color:#f0f0f0;font:0.9em sans-serif;text-align:center;word-break:break-all;pointer-events:none;z-index:10";
    parent.appendChild(notice);
  }
  notice.textContent = "このリンクは開けません: " + link;
  clearTimeout(showLinkNotice.timer);
  showLinkNotice.timer = setTimeout(function () {
    if (notice.parentNode) notice.parentNode.removeChild(notice);
  }, 8000);
  return notice;
}

// A finger needs a tap target of 44 of the reader's pixels; a mouse needs none larger than the
// story draws. In canvas pixels.
function minimumControl() {
  var coarse = typeof window.matchMedia === "function" && window.matchMedia("(pointer: coarse)").matches;
  return coarse ? 44 * (window.devicePixelRatio || 1) : 0;
}

// The browser's fullscreen, with the prefixed names some browsers still use.
function fullscreenElement() { return document.fullscreenElement || document.webkitFullscreenElement || null; }
function canFullscreen() {
  var root = document.documentElement;
  return !!(document.fullscreenEnabled || document.webkitFullscreenEnabled) &&
         !!(root.requestFullscreen || root.webkitRequestFullscreen);
}
function toggleFullscreen() {
  var root = document.documentElement;
  var done = function (result) { if (result && result.catch) result.catch(function () {}); };
  if (fullscreenElement()) {
    done(document.exitFullscreen ? document.exitFullscreen() : document.webkitExitFullscreen());
  } else {
    done(root.requestFullscreen ? root.requestFullscreen() : root.webkitRequestFullscreen());
  }
}

// A small button in the page's bottom-right corner that fills the screen with the story and gives
// the window back. On a touch screen it stays; with a mouse it shows while the pointer moves and
// goes after three seconds of rest, so that it does not sit over the picture.
function addFullscreenButton(canvas) {
  if (!canFullscreen() || !document.createElement) return null;
  var button = document.createElement("button");
  button.type = "button";
  button.className = "varirer-fullscreen";
  button.innerHTML = '<svg viewBox="0 0 24 24" width="24" height="24" aria-hidden="true" fill="none" ' +
    'stroke="currentColor" stroke-width="2.5" stroke-linecap="round">' +
    '<path d="M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5"/></svg>';
  button.style.cssText = "position:fixed;right:8px;bottom:8px;width:44px;height:44px;margin:0;padding:10px;" +
    "border:0;border-radius:8px;background:rgba(32,32,32,0.6);color:#f0f0f0;cursor:pointer;z-index:5;" +
    "line-height:0;transition:opacity 0.3s";
  var label = function () {
    var text = fullscreenElement() ? "全画面表示を終了" : "全画面表示";
    button.title = text;
    button.setAttribute("aria-label", text);
  };
  label();
  button.addEventListener("click", function (event) {
    event.stopPropagation();
    toggleFullscreen();
  });
  document.addEventListener("fullscreenchange", label);
  document.addEventListener("webkitfullscreenchange", label);
  var touch = typeof window.matchMedia === "function" && window.matchMedia("(pointer: coarse)").matches;
  var shown = function (visible) {
    button.style.opacity = visible ? "1" : "0";
    button.style.visibility = visible ? "visible" : "hidden";
  };
  if (!touch) {
    var timer = null;
    shown(false);
    var wake = function () {
      shown(true);
      clearTimeout(timer);
      timer = setTimeout(function () { if (!button.matches(":hover")) shown(false); }, 3000);
    };
    document.addEventListener("pointermove", wake);
    document.addEventListener("pointerdown", wake);
    button.addEventListener("focus", wake);
  }
  (canvas && canvas.parentNode ? canvas.parentNode : document.body).appendChild(button);
  return button;
}

// The story script's names for its settings, as the player's settings call them.
var SETTING_NAMES = { _fov: "fov", _near: "near", _far: "far", _fukidashiFontSize: "fontSize", _fontColor: "fontColor" };

// Makes the story script's VarirerWebPlayer with its models (made on gl) and sounds, and the
// story's settings. The script is written to assign its settings to names of the window and to
// give its background colour to _gl.clearColor; those names exist only while it runs, and their
// values are handed to the player.
function makeStory(gl, models, audios, ext) {
  var settings = Object.assign({}, DEFAULT_SETTINGS);
  var names = Object.keys(SETTING_NAMES);
  names.forEach(function (name) { Reflect.deleteProperty(window, name); });
  Object.defineProperty(window, "_gl", {
    configurable: true,
    value: { clearColor: function (r, g, b, a) { settings.background = [r, g, b, a]; } }
  });
  beginLoading(gl);
  var player;
  try {
    player = new window.VarirerWebPlayer(models, audios, ext);
  } finally {
    Reflect.deleteProperty(window, "_gl");
    names.forEach(function (name) {
      var value = window[name], key = SETTING_NAMES[name];
      if (typeof value === typeof DEFAULT_SETTINGS[key] && (typeof value !== "number" || isFinite(value))) {
        settings[key] = value;
      }
      Reflect.deleteProperty(window, name);
    });
  }
  return { player: player, settings: settings };
}

// Starts the story of the page: the WebGL context on canvas, the story (makeStory), a tick every 1/30 s paced by the browser's
// animation frames (so a hidden tab does no work), and the reader's input: mouse, touch (a tap
// is a click, one finger drags, two fingers swiped up or down turn the wheel), the wheel and the
// arrow and W A S D keys. The canvas is as sharp as the screen (device pixel ratio); with
// fullScreen it follows the window's size, and the story fits it by fitScreen. A button in the
// corner fills the screen with the page.
// While nothing moves the page asks for no animation frames at all; input, a change of the
// window, a texture arriving or (in mode 6, which waits for sounds) a sound starting or ending
// starts the ticks again. A page that
// sets Varirer.drawEveryTick before it loads ticks and draws all the time instead.
function start(canvas, canvas2D, fullScreen) {
  if (window.location.protocol === "file:") {
    showPlayerNotice(canvas, "このページはファイルから直接開くと再生できません。\n" +
      "このフォルダーをHTTPサーバーで配信し、http:// のアドレスで開いてください。");
    return null;
  }
  var gl = canvas.getContext("webgl", { alpha: false, antialias: true }) ||
           canvas.getContext("experimental-webgl");
  if (!gl) {
    showPlayerNotice(canvas, "このブラウザーではWebGLが使えないため、再生できません。");
    return null;
  }
  if (!fullScreen) {
    // The page's size in the reader's pixels; the canvas holds as many of the screen's.
    canvas.style.width = canvas.width + "px";
    canvas.style.height = canvas.height + "px";
  }
  var player = null;
  var resize = function () {
    var ratio = window.devicePixelRatio || 1;
    var w = Math.max(1, Math.round(canvas.clientWidth * ratio)), h = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    if (player) player.minimumControl = minimumControl();
  };
  resize();
  gl.enable(gl.DEPTH_TEST);
  gl.depthFunc(gl.LESS);
  gl.disable(gl.CULL_FACE);
  gl.enable(gl.BLEND);
  // Colours blend by their alpha; the canvas itself stays opaque (its alpha is never lowered).
  gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ZERO, gl.ONE);
  var program;
  try {
    program = createShaderProgram(gl);
  } catch (e) {
    showPlayerNotice(canvas, "シェーダーのコンパイルに失敗したため、再生できません。\n" + e.message);
    return null;
  }
  var audio = document.createElement("audio");
  var ext = audio.canPlayType("audio/mpeg") ? ".mp3" : ".ogg";
  var models = [], audios = [];
  var story = makeStory(gl, models, audios, ext);
  var background = story.settings.background;
  player = story.player;
  gl.clearColor(background[0], background[1], background[2], background[3]);
  story.settings.minimumControl = minimumControl();
  player.drawEveryTick = !!Varirer.drawEveryTick;
  player.start(gl, canvas, canvas2D, models, audios, program, story.settings);
  addFullscreenButton(canvas);

  var lost = false;
  canvas.addEventListener("webglcontextlost", function (event) {
    event.preventDefault();
    lost = true;
    showPlayerNotice(canvas, "画面の描画が中断されました。ページを読み込み直してください。");
  });
  canvas.addEventListener("webglcontextrestored", function () { window.location.reload(); });

  // Canvas pixels of a pointer event, and how many of them make one of the reader's pixels.
  var point = function (event) {
    var box = canvas.getBoundingClientRect();
    return {
      x: Math.floor((event.clientX - box.left) * canvas.width / box.width),
      y: Math.floor((event.clientY - box.top) * canvas.height / box.height),
      scale: box.width > 0 ? canvas.width / box.width : 1
    };
  };
  var touches = new Map(), swipe = null;
  var meanY = function () {
    var sum = 0;
    touches.forEach(function (p) { sum += p.y; });
    return sum / touches.size;
  };
  canvas.style.touchAction = "none";
  canvas.addEventListener("contextmenu", function (event) { event.preventDefault(); });
  canvas.addEventListener("pointerdown", function (event) {
    try { canvas.setPointerCapture(event.pointerId); } catch (e) { /* no capture */ }
    if (event.pointerType === "touch") {
      touches.set(event.pointerId, { x: event.clientX, y: event.clientY });
      if (touches.size === 2) {
        // A second finger turns the first one's drag into a swipe.
        player.leftUp();
        swipe = { y: meanY(), rest: 0 };
      }
      if (touches.size > 1) return;
    }
    var p = point(event);
    if (event.button === 0) player.leftDown(p.x, p.y);
    else if (event.button === 2) player.rightDown(p.x, p.y);
  });
  canvas.addEventListener("pointermove", function (event) {
    if (event.pointerType === "touch" && touches.has(event.pointerId)) {
      touches.set(event.pointerId, { x: event.clientX, y: event.clientY });
      if (swipe) {
        // Two fingers swiped up turn the wheel towards the reader: 40 pixels a notch.
        var y = meanY();
        swipe.rest += y - swipe.y;
        swipe.y = y;
        while (Math.abs(swipe.rest) >= 40) {
          var up = swipe.rest < 0;
          swipe.rest += up ? 40 : -40;
          player.wheel(up ? -120 : 120);
        }
        return;
      }
    }
    var p = point(event);
    player.mouseMove(p.x, p.y, p.scale);
  });
  var release = function (event) {
    if (event.pointerType === "touch") {
      touches.delete(event.pointerId);
      if (touches.size < 2) swipe = null;
      if (touches.size > 0) return;
    }
    // Browsers let a touch start sounds and open windows when it ends.
    player.unlockAudio();
    player.openPendingAddress();
    if (event.button === 2) player.rightUp();
    else player.leftUp();
  };
  canvas.addEventListener("pointerup", release);
  canvas.addEventListener("pointercancel", release);
  canvas.addEventListener("wheel", function (event) {
    event.preventDefault();
    var pixels = event.deltaY * (event.deltaMode === 1 ? 40 : event.deltaMode === 2 ? 800 : 1);
    // 100 pixels of scrolling make one notch of 120; scrolling down turns towards the reader.
    player.wheel(Math.round(-pixels * 120 / 100));
  }, { passive: false });
  var KEYS = { ArrowLeft: "left", KeyA: "left", ArrowRight: "right", KeyD: "right",
               ArrowUp: "forward", KeyW: "forward", ArrowDown: "back", KeyS: "back" };
  var onKey = function (down) {
    return function (event) {
      var which = KEYS[event.code] || KEYS[event.key];
      if (down) {
        player.unlockAudio();
        player.openPendingAddress();
      }
      if (!which) return;
      event.preventDefault();
      player.key(which, down);
    };
  };
  window.addEventListener("keydown", onKey(true));
  window.addEventListener("keyup", onKey(false));
  window.addEventListener("blur", function () {
    ["left", "right", "forward", "back"].forEach(function (k) { player.key(k, false); });
  });

  // A tick every 1/30 s of the page's clock; at most a few at once after a pause. Once a tick
  // leaves nothing moving, the loop asks for no more frames until the page wakes it; it then
  // ticks at its first frame.
  var TICK = 1000 / 30, last = null, due = 0, asked = false;
  var frame = function () {
    asked = false;
    if (lost || player.stopped) return;
    var now = performance.now();
    due += last === null ? TICK : Math.min(now - last, 8 * TICK);
    last = now;
    while (due >= TICK) {
      due -= TICK;
      resize();
      player.tick();
      if (!player.inMotion && !player.drawEveryTick) break;
    }
    if (player.inMotion || player.drawEveryTick) {
      ask();
    } else {
      last = null;
      due = 0;
    }
  };
  var ask = function () {
    if (asked || lost || player.stopped) return;
    asked = true;
    player.frameRequests++;
    window.requestAnimationFrame(frame);
  };
  player.loop = ask;
  var wake = function () { player.wake(); };
  // What changes the picture or the state from outside the ticks.
  ["pointerdown", "pointermove", "pointerup", "pointercancel", "wheel", "keydown", "keyup", "blur", "resize",
   "focus"].forEach(function (name) { window.addEventListener(name, wake, true); });
  ["visibilitychange", "fullscreenchange", "webkitfullscreenchange"].forEach(function (name) {
    document.addEventListener(name, wake);
  });
  if (typeof ResizeObserver === "function") new ResizeObserver(wake).observe(canvas);
  Varirer.whenTextureSettles(wake);
  // Only mode 6 ticks differently while a sound plays (it counts down to its idle return when none
  // does); elsewhere a sound starting or ending changes nothing a tick reads.
  if (player._playerMode === 6) {
    audios.forEach(function (audio) {
      ["play", "playing", "pause", "ended"].forEach(function (name) { audio.addEventListener(name, wake); });
    });
  }
  ask();
  return player;
}

Varirer.TimeLine = TimeLine;
Varirer.rowRoles = rowRoles;
Varirer.start = start;
Varirer.fitScreen = fitScreen;
Varirer.toggleFullscreen = toggleFullscreen;

// The story and model scripts are classic scripts that name these as globals: the classes their
// own classes are made from and the texture loader their materials call.
window.TimeLine = TimeLine;
window.Model3D = Model3D;
window.Model2D = Varirer.Model2D;
window.BoneModel3D = Varirer.BoneModel3D;
window.initTexture = Varirer.initTexture;
})(window.Varirer = window.Varirer || {});
