// When the web player draws and when it stops ticking, without a browser: the library is loaded
// as the page loads it into a bare window, a small story is made on a WebGL context that records
// what each draw sends (uniforms, buffers, textures and the words written into them), and the
// player is ticked by hand.
// - A table of states: whether each of the next two ticks draws, and whether the page's loop
//   keeps asking for frames after it.
// - The same story played with the same input once drawing every tick (as the page did before it
//   drew only what changed) and once as the page's loop plays it, skipping the ticks while it
//   stands still: after every tick the picture on screen (the last one drawn) and the playback
//   state are the same.
//
// usage: node redraws.js LIBRARY_LIB_FOLDER
"use strict";
const { loadLibrary } = require("./load_library");
const { check, finish } = require("./checks");

const lib = process.argv[2];
if (!lib) {
  console.error("usage: node redraws.js LIBRARY_LIB_FOLDER");
  process.exit(2);
}

// A WebGL context that draws nothing and keeps, for the draw in progress, a transcript of each
// triangle draw: the uniforms, the texture (what was last uploaded into it) and the vertex
// buffers (their contents) it draws with, and the viewport and clears. Equal transcripts draw
// equal pixels.
function recordingContext() {
  let next = 0;
  const contents = new Map(), uniforms = {}, attributes = {};
  let texture = null, arrayBuffer = null;
  const gl = {
    transcript: [],
    createTexture() { const t = { id: "texture" + next++ }; contents.set(t, "empty"); return t; },
    createBuffer() { const b = { id: "buffer" + next++ }; contents.set(b, []); return b; },
    bindTexture(target, t) { texture = t; },
    texImage2D(...args) {
      const source = args[args.length - 1];
      contents.set(texture, source && source.written !== undefined ? "words:" + source.written : "pixels:" + args.length);
    },
    bindBuffer(target, b) { arrayBuffer = b; },
    bufferData(target, data) { contents.set(arrayBuffer, Array.from(data)); },
    vertexAttribPointer(index) { attributes[index] = arrayBuffer; },
    drawArrays(mode, first, count) {
      gl.transcript.push(["draw", count, JSON.stringify(uniforms), texture ? contents.get(texture) : null,
        [0, 1, 2].map((a) => contents.get(attributes[a]))]);
    },
    viewport(...args) { gl.transcript.push(["viewport", args]); },
    clear(bits) { gl.transcript.push(["clear", bits]); },
  };
  for (const name of ["uniformMatrix4fv", "uniform3fv", "uniform4fv", "uniform1f", "uniform1i"]) {
    gl[name] = (location, ...values) => { uniforms[location] = values.map((v) => v && v.length ? Array.from(v) : v); };
  }
  return new Proxy(gl, {
    get(target, name) {
      if (name in target) return target[name];
      if (typeof name === "string" && /^[A-Z0-9_]+$/.test(name)) return name;
      return () => ({});
    },
  });
}

// The hidden canvas the balloon words are written on: it remembers the words written since it
// was last cleared.
function wordsCanvas() {
  const canvas = { width: 1024, height: 1024, written: "" };
  const context = {
    setTransform() {}, fillRect() { canvas.written = ""; },
    fillText(text) { canvas.written += text + "/"; },
    measureText(text) { return { width: text.length * 40 }; },
  };
  canvas.getContext = () => context;
  return canvas;
}

const PROGRAM = {
  program: {},
  uniforms: Object.fromEntries(["u_world", "u_wvp", "u_light", "u_color", "u_ambient", "u_specular", "u_diffuse",
    "u_emissive", "u_power", "u_toonColor", "u_useTexture", "u_texture"].map((n) => [n, n])),
  attributes: { a_position: 0, a_normal: 1, a_uv: 2 },
};

// A square of half-side h at depth z in material 0, and for a check box a small one in material 1.
function square(model, h, z, material, skinned) {
  const base = model._vertices.length / 9;
  const corners = [[-h, -h], [h, -h], [h, h], [-h, h]];
  for (const [x, y] of corners) {
    if (skinned) model.setBV(x, y, z, 0, 0, 1, material, 0, 0, [0, -1, -1, -1], [1, 0, 0, 0]);
    else model.setV(x, y, z, 0, 0, 1, material, 0, 0);
  }
  model.setI(base, base + 1, base + 2);
  model.setI(base, base + 2, base + 3);
}

function material(model, texture, r = 0.8) {
  model.setMaterial(r, 0.7, 0.6, 1, 0.8, 0.15, 0.2, 0, 5, texture, 0, 0, 0, null);
}

// The story's models, made as a model script makes them: a class of the row's name (the player
// takes the rows' roles from these names) whose instance lists its materials and vertices.
function makeModels(window) {
  const V = window.Varirer;
  const make = (name, Kind, build) => {
    const Class = window[name] = function () {};
    Class.prototype = new Kind();
    const m = new Class();
    m.init();
    build(m);
    m.initBuffers();
    return m;
  };
  return {
    camera: make("VarirerCamera", V.Model3D, () => {}),
    stage: make("Stage", V.Model3D, (m) => { material(m, null); square(m, 400, -50, 0); }),
    // A balloon whose second material is its check box's square.
    balloon: make("Fukidashi_A", V.Model3D, (m) => {
      material(m, "Fukidashi", 1); material(m, null, 0.9);
      square(m, 150, 0, 0); square(m, 20, 1, 1);
    }),
    fade: make("FadeIn", V.Model2D, (m) => { material(m, null, 0); square(m, 50, 0, 0); }),
    // A model whose bone slides it along x over three frames.
    waver: make("Waver", V.BoneModel3D, (m) => {
      material(m, null, 0.5);
      square(m, 60, 10, 0, true);
      for (const x of [0, 20, 40]) {
        m.setMatrix([1, 0, 0, x, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);
        m.setMatrix2();
      }
      m.setMatrix3();
    }),
  };
}

const KEY = (x, words, extra = {}) => Object.assign({ kind: 2, motion: [x, 0, 0, 0, 0, 0, 1, 1, 1], words }, extra);
const CAMERA = (i) => ({ kind: 2, motion: [30 * i, -20 * i, -1000 + 40 * i, 0, 3 * i, 0, 1, 1, 1] });
const FRAMES = 32;

// The story: a fade-in on frame 0, a balloon on every later frame (a check box on frame 3; in
// mode 6 the first one jumps to frame 30), a model that waves once on frame 2 and over and over
// on frame 4.
// Rows: camera, stage, balloon, waver, fade.
function makePlayer(mode = 1, { drawEveryTick = false, width = 800, height = 600 } = {}) {
  const window = loadLibrary(lib), V = window.Varirer;
  const gl = recordingContext();
  V.beginLoading(gl);
  const models = makeModels(window);
  const Story = function () {};
  Story.prototype = new window.TimeLine();
  const player = new Story();
  player._playerMode = mode;
  player._cameraTime = 200;
  player._fadeTime = 200;
  const rows = [
    ["Camera", (i) => CAMERA(i)],
    ["Model3D", () => KEY(0, "")],
    ["Fukidashi", (i) => i === 0 ? { kind: 1 } : i === 3 ? KEY(0, "りんご=すき", { skip: 2 }) :
      KEY(0, "ことば " + i, mode === 6 && i === 1 ? { skip: 1, target: 30 } : {})],
    ["BoneModel3D", (i) => KEY(-200, "", i === 2 ? { animation: 0, loop: 0 } : i === 4 ? { animation: 0, loop: 1 } : {})],
    ["FadeIn", (i) => i === 0 ? KEY(0, "") : { kind: 1 }],
  ];
  for (const [kind, cellAt] of rows) {
    for (let i = 0; i < FRAMES; i++) {
      const c = Object.assign({ kind: 1, motion: [0, 0, 0, 0, 0, 0, 1, 1, 1], words: "", animation: -1, skip: 0 }, cellAt(i));
      player.setT(c.words, c.animation, c.kind, c.motion, c.skip, c.target || 0, -1, c.loop || 0, -1);
    }
    player.setT2(kind);
  }
  player.drawEveryTick = drawEveryTick;
  // Each drawn frame's transcript.
  const render = player.renderFrame;
  player.pictures = [];
  player.renderFrame = function () {
    gl.transcript = [];
    render.call(this);
    this.pictures.push(JSON.stringify(gl.transcript));
  };
  const canvas = { width, height, clientWidth: width, clientHeight: height };
  player.start(gl, canvas, wordsCanvas(), [models.camera, models.stage, models.balloon, models.waver, models.fade], [],
    PROGRAM, { fov: 30, near: 1, far: 100000, fontSize: 48, fontColor: "rgba(0, 0, 0, 255)" });
  return player;
}

// Ticks until the loop would stop asking for frames.
function settle(player, limit = 500) {
  for (let i = 0; i < limit && player.inMotion; i++) player.tick();
  if (player.inMotion) throw new Error("the story never stands still");
}

// One tick; whether it drew and whether the page's loop asks for another frame after it.
function observe(player) {
  const before = player.draws;
  player.tick();
  return { drew: player.draws > before, running: player.inMotion || player.drawEveryTick };
}

const CENTRE = [400, 300];
// The reader's input, then the page's listeners wake the loop.
const input = (p, act) => { act(p); p.wake(); };
const clickBalloon = (p) => input(p, () => { p.leftDown(...CENTRE); p.leftUp(); });

// The story read on to the check box frame (3), at rest.
function onCheckBoxFrame() {
  const p = makePlayer();
  settle(p);
  clickBalloon(p);
  settle(p);
  clickBalloon(p);
  settle(p);
  if (p.frame !== 3) throw new Error("not on the check box frame");
  return p;
}

// [state, how the player is brought there, the next two ticks: [drew, loop runs]]
const CASES = [
  ["still page (frame 1 at rest)", () => { const p = makePlayer(); settle(p); return p; },
    [[false, false], [false, false]]],
  ["camera gliding to frame 2", () => { const p = makePlayer(); settle(p); clickBalloon(p); p.tick(); p.tick(); return p; },
    [[true, true], [true, true]]],
  ["fade on frame 0", () => { const p = makePlayer(); p.tick(); return p; },
    [[true, true], [true, true]]],
  ["looping animation (frame 4)", () => {
    const p = onCheckBoxFrame();
    input(p, () => { p.advanceRequest = true; });
    for (let i = 0; i < 20; i++) p.tick();
    if (p.frame !== 4) throw new Error("not on frame 4");
    return p;
  }, [[true, true], [true, true]]],
  ["non-looping animation ended (frame 2)", () => {
    const p = makePlayer(); settle(p); clickBalloon(p); settle(p);
    if (p.frame !== 2 || p.models[3].animationFrame !== 2) throw new Error("not at the end of the wave");
    return p;
  }, [[false, false], [false, false]]],
  ["walking key held (mode 2)", () => { const p = makePlayer(2); settle(p); input(p, () => p.key("forward", true)); return p; },
    [[true, true], [true, true]]],
  ["walking key let go (mode 2)", () => {
    const p = makePlayer(2); settle(p); input(p, () => p.key("forward", true)); p.tick(); p.tick();
    input(p, () => p.key("forward", false)); p.tick();
    return p;
  }, [[false, false], [false, false]]],
  ["check box balloon answered (frame 3)", () => {
    const p = onCheckBoxFrame();
    clickBalloon(p);
    if (p.cell(2, 3).tickValue !== "りんご=すき") throw new Error("the check box was not ticked");
    return p;
  }, [[true, true], [false, false]]],
  ["canvas resized", () => { const p = makePlayer(); settle(p); input(p, () => { p.canvas.width = 390; p.canvas.height = 844; }); return p; },
    [[true, true], [false, false]]],
  ["pointer moved over a still page (mode 1)", () => { const p = makePlayer(); settle(p); input(p, () => p.mouseMove(10, 10, 1)); return p; },
    [[false, false], [false, false]]],
  ["drag turning the camera (mode 5)", () => {
    const p = makePlayer(5); settle(p);
    input(p, () => { p.rightDown(400, 300); p.mouseMove(440, 300, 1); p.rightUp(); }); return p;
  }, [[true, true], [true, true]]],
  ["idle countdown (mode 6, frame 30)", () => {
    const p = makePlayer(6); settle(p); clickBalloon(p);
    for (let i = 0; i < 20; i++) p.tick();
    if (p.frame !== 30 || p.t !== 1) throw new Error("not resting on frame 30");
    return p;
  }, [[false, true], [false, true]]],
  ["still page, drawing every tick", () => { const p = makePlayer(1, { drawEveryTick: true }); settle(p); return p; },
    [[true, true], [true, true]]],
];

for (const [state, arrange, expected] of CASES) {
  let seen;
  try {
    const player = arrange();
    seen = [observe(player), observe(player)].map((o) => [o.drew, o.running]);
  } catch (e) {
    check(false, state + ": " + e.message);
    continue;
  }
  check(JSON.stringify(seen) === JSON.stringify(expected),
    state + ": the next ticks draw and run " + JSON.stringify(seen) + (JSON.stringify(seen) === JSON.stringify(expected) ? "" : ", expected " + JSON.stringify(expected)));
}

// A still page's first tick is still when it starts still: nothing drawn after the first picture.
try {
  const p = makePlayer();
  settle(p);
  const draws = p.draws;
  for (let i = 0; i < 30; i++) p.tick();
  check(p.draws === draws && !p.inMotion, "a second of ticks on a still page draws nothing (" + (p.draws - draws) + " draws)");
} catch (e) {
  check(false, "a still page: " + e.message);
}

// The input script of the comparison: at each tick index, what the reader does before it.
const advance = (p) => { p.advanceRequest = true; };
const SCRIPT = {
  1: { 40: clickBalloon, 80: clickBalloon, 120: clickBalloon, 140: clickBalloon, 150: clickBalloon, 170: advance,
       230: clickBalloon, 260: (p) => { p.canvas.width = 640; }, 300: clickBalloon, 330: (p) => p.leftDown(5, 595) },
  2: { 30: (p) => p.key("forward", true), 45: (p) => p.key("forward", false), 60: clickBalloon,
       90: (p) => p.key("left", true), 100: (p) => p.key("left", false), 130: (p) => p.wheel(-240) },
  3: { 20: (p) => p.wheel(-120), 21: (p) => p.wheel(-120), 60: (p) => p.wheel(-600), 100: (p) => p.wheel(240) },
  4: { 30: (p) => p.key("back", true), 40: (p) => p.key("back", false), 60: clickBalloon,
       90: (p) => { p.rightDown(400, 300); p.mouseMove(300, 300, 1); p.rightUp(); }, 150: clickBalloon },
  5: { 30: clickBalloon, 60: (p) => { p.rightDown(400, 300); p.mouseMove(460, 320, 1); p.rightUp(); },
       200: clickBalloon },
  6: { 40: clickBalloon, 250: clickBalloon },
};

for (const mode of Object.keys(SCRIPT).map(Number)) {
  const old = makePlayer(mode, { drawEveryTick: true }), now = makePlayer(mode);
  const script = SCRIPT[mode];
  let skipped = 0, differences = [];
  for (let i = 0; i < 360; i++) {
    if (script[i]) {
      script[i](old);
      input(now, script[i]);
    }
    old.tick();
    // The page's loop: no tick while the player stands still.
    if (now.inMotion) now.tick(); else skipped++;
    const shown = (p) => p.pictures[p.pictures.length - 1];
    if (shown(old) !== shown(now)) differences.push("tick " + i + ": the picture");
    if (old.motionKey() !== now.motionKey()) differences.push("tick " + i + ": the state");
  }
  check(differences.length === 0 && skipped > 0 && now.draws < old.draws,
    "mode " + mode + ": the same picture and state after every tick when drawing only changes (" + now.draws +
    " draws instead of " + old.draws + ", " + skipped + " ticks left out)" +
    (differences.length ? ": " + differences.slice(0, 3).join(", ") : ""));
}

finish();
