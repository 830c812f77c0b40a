// TimeLine: the story's rows and cells as the story script lists them (setT per cell, setT2 per
// row), and their playback: a click on a balloon advances, the camera moves between the camera
// keys of the two frames, fades run, sounds start and loop per cell, and a back button returns
// to earlier frames. One tick every 30 ms; camera and fade steps count 30 ticks a second.
var _gl = null;
var _fov = 30;
var _near = 1;
var _far = 100000;
var _fukidashiFontSize = 48;
var _fontColor = "rgba(0, 0, 0, 255)";

var TimeLine = function () {};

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
  this._rowsOf().push({ kind: kind, cells: this._cells });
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
TimeLine.prototype.keyed = function (row, frame) { return this.cell(row, frame).kind === 2; };
TimeLine.prototype.kind = function (row) { return this._rows[row] ? this._rows[row].kind : ""; };
TimeLine.prototype.isBalloon = function (row) { return this.kind(row).indexOf("Fukidashi") === 0; };
TimeLine.prototype.isBackground = function (row) { return this.kind(row) === "Background"; };
TimeLine.prototype.isOverlay = function (row) {
  var k = this.kind(row);
  return k === "Effect" || k === "EffectBack" || k === "FadeIn" || k === "FadeOut";
};

// --- start --------------------------------------------------------------------------------

TimeLine.prototype.start = function (gl, canvas, canvas2D, models, audios, program) {
  this.gl = gl;
  this.canvas = canvas;
  this.models = models;
  this.audios = audios;
  this.program = program;
  this.sprite = new Sprite2D(canvas2D);
  this.camera = { p: [0, 0, 0], r: [0, 0, 0], s: [1, 1, 1] };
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
  this.selectedRow = -1;
  this.answers = [];
  this.pendingSounds = [];
  this.reset();
};

// Playback from the first frame, as after opening a story.
TimeLine.prototype.reset = function () {
  var rows = this._rows.length;
  for (var i = 0; i < rows; i++) {
    if (!this.keyed(i, 0)) continue;
    if (this.kind(i) === "FadeIn") this.fadeLevel = 1;
    else if (this.kind(i) === "FadeOut") this.fadeLevel = 0;
    if (this.cell(i, this.frame).skip === 2) this.showCheckBoxState(i, this.frame);
  }
  for (i = 0; i < rows; i++) {
    if (this.keyed(i, 0)) this.playSound(this.cell(i, this.frame).sound, this.cell(i, this.frame).loop);
  }
  for (i = 0; i < rows && i < this.models.length; i++) {
    this.models[i].visible = this.keyed(i, this.frame);
    this.setAnimation(i, this.cell(i, this.frame));
  }
  this.t = 0;
  this.previous = 0;
};

// --- sounds ---------------------------------------------------------------------------------

// The index one past the last sound is the stop entry: every sound stops.
TimeLine.prototype.playSound = function (index, loop) {
  if (index < 0) return;
  if (index >= this.audios.length) {
    this.audios.forEach(function (audio) { audio.pause(); });
    return;
  }
  var audio = this.audios[index];
  audio.loop = loop;
  try { audio.currentTime = 0; } catch (e) { /* not loaded yet */ }
  var self = this;
  var started = audio.play();
  if (started && started.catch) {
    // A browser may hold sounds back until the first click; they start then.
    started.catch(function () { self.pendingSounds.push(audio); });
  }
};

TimeLine.prototype.isPlaying = function () {
  return this.audios.some(function (audio) { return !audio.paused && !audio.ended; });
};

TimeLine.prototype.stopSound = function (index) {
  if (index < 0 || index >= this.audios.length || !this.isPlaying()) return;
  this.audios[index].pause();
  this.audios[index].currentTime = 0;
};

TimeLine.prototype.stopNonLoopingSounds = function () {
  for (var i = 0; i < this._rows.length; i++) {
    var cell = this.cell(i, this.frame);
    if (cell !== EMPTY_CELL && !cell.loop) this.stopSound(cell.sound);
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

TimeLine.prototype.enterFrame = function (tStart) {
  this.t = tStart;
  if (this.frame < 1) {
    this.previous = 0;
    this.answers = [];
  }
  for (var i = 0; i < this._rows.length && i < this.models.length; i++) {
    var cell = this.cell(i, this.frame), model = this.models[i];
    this.setAnimation(i, cell);
    model.visible = cell.kind === 2;
    if (cell.kind !== 2) continue;
    if (cell.skip === 2) this.showCheckBoxState(i, this.frame);
    if (model.isStill()) this.playSound(cell.sound, cell.loop);
    if (this.kind(i) === "FadeIn") this.fadeLevel = 1;
    else if (this.kind(i) === "FadeOut") this.fadeLevel = 0;
    this.openLinks(cell);
    if (this.isBalloon(i) && cell.cameraAction >= 0) this.t = cell.cameraAction;
  }
  this.earlierHistory.push(this.beforePrevious);
  this.history.push(this.previous);
};

TimeLine.prototype.openLinks = function (cell) {
  var line = SpriteNumber.firstLine(cell.words);
  if (line.indexOf("http") !== 0) return;
  var q = line.indexOf("?");
  if (q >= 0 && q === line.length - 1) line += SpriteNumber.joinNonEmpty(this.answers);
  window.open(line, "_blank", "noopener");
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

TimeLine.prototype.tick = function () {
  if (this._rows.length > 0 && this.models.length > 0) {
    this.cameraSpline(this.previous, this.frame, this.t);
    if (this.frame > 0) {
      if (!this.goingBack) {
        this.t = Math.min(1, this.t + this.cameraStep());
      } else {
        this.t -= this.cameraStep();
        if (this.t < 0 && this.earlierHistory.length > 0) this.stepBack();
      }
    }
  }
  if (this.advanceRequest) {
    this.advanceRequest = false;
    this.previous = this.frame;
    var cell = this.cell(this.selectedRow, this.frame);
    this.frame = cell.skip === 1 ? cell.target : this.frame + 1;
    this.enterFrame(1);
  }
  this.renderFrame();
  this.models.forEach(function (model) { model.advanceAnimation(); });
};

TimeLine.prototype.stepBack = function () {
  var self = this;
  var pop = function () {
    self.previous = self.earlierHistory.pop();
    self.frame = self.history.pop();
  };
  pop();
  var line = SpriteNumber.firstLine(this.cell(this.selectedRow, this.frame).words);
  if (line.indexOf("=") > 0) this.answers.pop();
  var cells = this._rows[0] ? this._rows[0].cells.length : 0;
  for (var n = 0; n < cells; n++) {
    var onFade = false;
    for (var i = 0; i < this._rows.length; i++) {
      var k = this.kind(i);
      if (this.keyed(i, this.frame) && (k === "FadeIn" || k === "FadeOut")) onFade = true;
    }
    if (!onFade || this.earlierHistory.length === 0 || this.history.length === 0) break;
    pop();
  }
  this.t = 1;
  this.goingBack = false;
  for (i = 0; i < this._rows.length && i < this.models.length; i++) {
    var cell = this.cell(i, this.frame), model = this.models[i];
    this.setAnimation(i, cell);
    model.visible = cell.kind === 2;
    if (cell.kind !== 2) continue;
    if (this.isBalloon(i) || model.isStill()) this.playSound(cell.sound, cell.loop);
    if (cell.skip === 2) this.showCheckBoxState(i, this.frame);
  }
};

// --- balloons and clicks --------------------------------------------------------------------

TimeLine.prototype.pickBalloon = function (x, y) {
  var ndcX = 2 * x / this.canvas.width - 1, ndcY = 1 - 2 * y / this.canvas.height;
  var best = null, hit = -1;
  for (var i = 1; i < this._rows.length && i < this.models.length; i++) {
    var model = this.models[i];
    if (!this.isBalloon(i) || !model.visible) continue;
    var wvp = Matrix3D.multiplyAll(Matrix3D.world(this.cell(i, this.frame)), this.view, this.projection);
    var depth = model.pick(wvp, ndcX, ndcY);
    if (depth !== null && (best === null || depth < best)) {
      best = depth;
      hit = i;
    }
  }
  if (hit < 0) return false;
  this.selectedRow = hit;
  return true;
};

TimeLine.prototype.click = function (x, y) {
  var pending = this.pendingSounds;
  this.pendingSounds = [];
  pending.forEach(function (audio) { audio.play().catch(function () {}); });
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
  }
  if (this.t >= 1) {
    for (var i = 0; i < this._rows.length; i++) {
      if (!this.keyed(i, this.frame) || this.kind(i) !== "EffectBack") continue;
      var w = this.canvas.width, h = this.canvas.height;
      if (x < Math.floor(w / 20) && y >= Math.floor(h * 9 / 10)) {
        this.stopNonLoopingSounds();
        if (this.earlierHistory.length > 0) {
          this.t = 1;
          this.goingBack = true;
        }
      }
    }
  }
};

TimeLine.prototype.ask = function (cell) {
  var answer = window.prompt("", cell.typedAnswer);
  if (answer === null) return { confirmed: false, text: "" };
  cell.typedAnswer = SpriteNumber.toFullWidth(answer);
  return { confirmed: true, text: answer };
};

TimeLine.prototype.recordAdvanceAnswer = function (row, frame) {
  for (var i = 0; i < this._rows.length; i++) {
    if (this.cell(i, frame).words.indexOf("CheckBox=true") >= 0) {
      var parts = [];
      for (var j = 0; j < this._rows.length; j++) {
        var c = this.cell(j, frame);
        if (c.tickValue !== "") parts.push(c.tickValue + c.typedAnswer);
      }
      this.answers.push(SpriteNumber.joinNonEmpty(parts));
      return;
    }
  }
  var cell = this.cell(row, frame), line = SpriteNumber.firstLine(cell.words);
  if (line.indexOf("http") >= 0 || !SpriteNumber.hasEqualsAfterStart(line)) return;
  if (SpriteNumber.isQuestion(line)) {
    this.answers.push(line + this.ask(cell).text);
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
  var cell = this.cell(row, frame), line = SpriteNumber.firstLine(cell.words);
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

// --- drawing --------------------------------------------------------------------------------

TimeLine.prototype.renderFrame = function () {
  var gl = this.gl, rows = this._rows.length, models = this.models.length, i;
  gl.viewport(0, 0, this.canvas.width, this.canvas.height);
  gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
  gl.useProgram(this.program.program);
  var identity = Matrix3D.identity();
  var overlay = Matrix3D.orthoOffCenterRH(-50, 50, -50, 50, -1, 1);
  for (i = 0; i < models && i < rows; i++) {
    if (this.models[i].visible && this.keyed(i, this.frame) && this.isBackground(i)) {
      this.models[i].draw(this, identity, identity, overlay, -1);
    }
  }
  gl.clear(gl.DEPTH_BUFFER_BIT);
  this.view = Matrix3D.cameraView(this.camera);
  var light = Vector3D.normalize([-this.view[2], -this.view[6], -this.view[10]]);
  this.light = light;
  this.projection = Matrix3D.perspectiveFovRH(_fov * Matrix3D.DEGREES, this.canvas.width / this.canvas.height, _near, _far);
  for (i = 1; i < models && i < rows; i++) {
    if (!this.models[i].visible || this.isBackground(i) || this.isOverlay(i)) continue;
    this.models[i].draw(this, Matrix3D.world(this.cell(i, this.frame)), this.view, this.projection, i);
  }
  for (i = 0; i < models && i < rows; i++) {
    if (!this.keyed(i, this.frame) || !this.isOverlay(i)) continue;
    var z = 0.001 * (this.kind(i) === "EffectBack" ? models : i);
    if (this.models[i].draw(this, Matrix3D.translation(0, 0, z), identity, overlay, -1) === 2) {
      this.advanceRequest = true;
    }
  }
};

// One group of a model; returns 2 when a fade finished with this draw.
TimeLine.prototype.drawGroup = function (model, group, material, world, view, projection, row) {
  var gl = this.gl, u = this.program.uniforms, a = this.program.attributes, result = 0;
  var color = material.color;
  var kind = row >= 0 ? this.kind(row) : this.kind(this.models.indexOf(model));
  if (kind === "FadeIn" || kind === "FadeOut") {
    var step = 1 / (this._fadeTime * 30 / 1000);
    if (kind === "FadeIn") {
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
    texture = this.sprite.textureFor(row, row >= 0 ? cell.words : "", row >= 0 ? cell.s[0] : 1, textBackground);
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

// Starts the story of the page: the WebGL context on canvas, the story script's
// VarirerWebPlayer with its models and sounds, the 30 ms tick and the clicks. With fullScreen
// the canvas follows the window's size; the projection takes its aspect from the canvas.
function startVarirerPlayer(canvas, canvas2D, fullScreen) {
  var gl = canvas.getContext("webgl", { alpha: false, antialias: true }) ||
           canvas.getContext("experimental-webgl");
  if (!gl) {
    console.error("WebGL is not available");
    return null;
  }
  _gl = gl;
  var resize = function () {
    if (!fullScreen) return;
    var w = Math.max(1, canvas.clientWidth), h = Math.max(1, canvas.clientHeight);
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
  };
  resize();
  gl.enable(gl.DEPTH_TEST);
  gl.depthFunc(gl.LESS);
  gl.disable(gl.CULL_FACE);
  gl.enable(gl.BLEND);
  // Colours blend by their alpha; the canvas itself stays opaque (its alpha is never lowered).
  gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ZERO, gl.ONE);
  var program = createShaderProgram(gl);
  var audio = document.createElement("audio");
  var ext = audio.canPlayType("audio/mpeg") ? ".mp3" : ".ogg";
  var models = [], audios = [];
  var player = new VarirerWebPlayer(models, audios, ext);
  player.start(gl, canvas, canvas2D, models, audios, program);
  window.addEventListener("resize", resize);
  canvas.addEventListener("mousedown", function (event) {
    if (event.button !== 0) return;
    var box = canvas.getBoundingClientRect();
    var x = Math.floor((event.clientX - box.left) * canvas.width / box.width);
    var y = Math.floor((event.clientY - box.top) * canvas.height / box.height);
    player.click(x, y);
  });
  setInterval(function () {
    resize();
    player.tick();
  }, 30);
  window.varirerPlayer = player;
  return player;
}
