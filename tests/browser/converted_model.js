// A model converted from another format looks the same on the desktop and in the page: a glTF
// cube whose six faces have six colours, its file's own normals pointing out of it, is turned
// towards the camera so that three faces show. The desktop (varirer-cli render as the player)
// and the exported page (Chromium) must both show the face that looks at the camera in front
// (not the inside of the far face), lit alike: the pictures land in OUT_DIR side by side.
//
// usage: node converted_model.js VARIRER_CLI OUT_DIR
"use strict";
const { launchChromium } = require("./page_support");
const { check, fail, finish } = require("./checks");
const { readPng } = require("./png");
const { drawStoryBothWays } = require("./story_pictures");

const [cli, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: node converted_model.js VARIRER_CLI OUT_DIR");
  process.exit(2);
}

// The file's faces: outward normal, two edge directions, colour. glTF's front faces turn
// counter-clockwise seen from outside; its +z face looks towards the editor's camera.
const FACES = [
  { normal: [0, 0, 1], u: [1, 0, 0], v: [0, 1, 0], colour: [0.9, 0.1, 0.1] },   // front: red
  { normal: [0, 0, -1], u: [0, 1, 0], v: [1, 0, 0], colour: [0.1, 0.1, 0.9] },  // back: blue
  { normal: [1, 0, 0], u: [0, 1, 0], v: [0, 0, 1], colour: [0.1, 0.8, 0.1] },
  { normal: [-1, 0, 0], u: [0, 0, 1], v: [0, 1, 0], colour: [0.8, 0.8, 0.1] },
  { normal: [0, 1, 0], u: [0, 0, 1], v: [1, 0, 0], colour: [0.1, 0.8, 0.8] },
  { normal: [0, -1, 0], u: [1, 0, 0], v: [0, 0, 1], colour: [0.8, 0.1, 0.8] },
];

function cubeGltf() {
  const positions = [], normals = [], primitives = [], indexViews = [];
  FACES.forEach((face, f) => {
    for (const [a, b] of [[-1, -1], [1, -1], [1, 1], [-1, 1]]) {
      positions.push(...face.normal.map((n, i) => n + a * face.u[i] + b * face.v[i]));
      normals.push(...face.normal);
    }
    const first = f * 4;
    indexViews.push([first, first + 1, first + 2, first, first + 2, first + 3]);
  });
  const floats = (list) => Buffer.from(new Float32Array(list).buffer);
  const shorts = (list) => Buffer.from(new Uint16Array(list).buffer);
  const parts = [floats(positions), floats(normals), ...indexViews.map(shorts)];
  const views = [];
  let offset = 0;
  for (const part of parts) {
    views.push({ buffer: 0, byteOffset: offset, byteLength: part.length });
    offset += part.length;
  }
  const accessors = [
    { bufferView: 0, componentType: 5126, count: 24, type: "VEC3", min: [-1, -1, -1], max: [1, 1, 1] },
    { bufferView: 1, componentType: 5126, count: 24, type: "VEC3" },
  ];
  FACES.forEach((face, f) => {
    accessors.push({ bufferView: 2 + f, componentType: 5123, count: 6, type: "SCALAR" });
    primitives.push({ attributes: { POSITION: 0, NORMAL: 1 }, indices: 2 + f, material: f });
  });
  return {
    asset: { version: "2.0" },
    scene: 0,
    scenes: [{ nodes: [0] }],
    nodes: [{ mesh: 0 }],
    meshes: [{ primitives }],
    materials: FACES.map((face, f) => ({
      name: "Face" + f, pbrMetallicRoughness: { baseColorFactor: face.colour.concat([1]), metallicFactor: 0 },
    })),
    buffers: [{ byteLength: offset, uri: "data:application/octet-stream;base64," +
      Buffer.concat(parts).toString("base64") }],
    bufferViews: views,
    accessors,
  };
}

const STORY = {
  kind: "varirer",
  settings: { frameCount: 1, backColor: 2105376, playerMode: 1, cameraMoveTime: 600, fadeTime: 600,
    fieldOfView: 30.0, soundFolder: "NoSounds", fontSize: 60.0, nearClip: 1.0, farClip: 100000.0, fontColor: 0 },
  viewCamera: [0, -150, -1500, 0, 0, 0, 1, 1, 1],
  modelFiles: ["DoNotTouch/Camera.mrmqo", "Models/Cube.gltf"],
  rows: [
    { name: "カメラ", cells: [{ kind: 2, motion: [0, -150, -1500, 0, 0, 0, 1, 1, 1] }] },
    { name: "Cube", cells: [{ kind: 2, motion: [0, 150, 0, 20, 25, 0, 1, 1, 1] }] },
  ],
};

const WIDTH = 800, HEIGHT = 600;

// The mean colour of a square of 21 pixels a side around (x, y).
function meanAround(picture, x, y) {
  const sum = [0, 0, 0];
  let count = 0;
  for (let dy = -10; dy <= 10; dy++) {
    for (let dx = -10; dx <= 10; dx++) {
      const p = ((y + dy) * picture.width + (x + dx)) * 3;
      for (let c = 0; c < 3; c++) sum[c] += picture.rgb[p + c];
      count++;
    }
  }
  return sum.map((s) => s / count);
}

// The mean brightness of the pixels that differ from the background, and how many there are.
function modelPixels(picture, background) {
  let sum = 0, count = 0;
  for (let p = 0; p < picture.width * picture.height; p++) {
    const rgb = [0, 1, 2].map((c) => picture.rgb[p * 3 + c]);
    if (rgb.some((v, c) => Math.abs(v - background[c]) > 6)) {
      sum += rgb[0] + rgb[1] + rgb[2];
      count++;
    }
  }
  return { brightness: count ? sum / count / 3 : 0, count };
}

const isRed = (rgb) => rgb[0] > 120 && rgb[0] > 2 * rgb[1] && rgb[0] > 2 * rgb[2];
const show = (rgb) => "(" + rgb.map((v) => v.toFixed(0)).join(", ") + ")";

(async () => {
  const browser = await launchChromium();
  try {
    const pictures = await drawStoryBothWays({ cli, browser, outDir, name: "Cube", story: STORY,
      models: { "Models/Cube.gltf": JSON.stringify(cubeGltf()) }, width: WIDTH, height: HEIGHT });
    const desktop = readPng(pictures.desktop), shown = readPng(pictures.page);
    check(desktop.width === shown.width && desktop.height === shown.height, "pictures of one size");
    const background = [0x20, 0x20, 0x20];
    const centreDesktop = meanAround(desktop, WIDTH / 2, HEIGHT / 2);
    const centrePage = meanAround(shown, WIDTH / 2, HEIGHT / 2);
    check(isRed(centreDesktop), "the desktop shows the red face that looks at the camera " + show(centreDesktop));
    check(isRed(centrePage), "the page shows the red face that looks at the camera " + show(centrePage));
    const a = modelPixels(desktop, background), b = modelPixels(shown, background);
    check(a.count > 10000 && Math.abs(a.count - b.count) < 0.05 * a.count,
      "the cube covers as much of both pictures (" + a.count + ", " + b.count + " pixels)");
    check(b.brightness > 0.8 * a.brightness && b.brightness < 1.25 * a.brightness,
      "the page lights the cube as the desktop does (mean " + a.brightness.toFixed(1) + " on the desktop, " +
      b.brightness.toFixed(1) + " in the page)");
  } catch (e) {
    fail(e);
  } finally {
    await browser.close();
  }
  finish();
})();
