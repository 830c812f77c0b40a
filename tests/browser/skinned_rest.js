// A skinned model with no animation chosen is drawn in the pose it was modelled in, on the desktop
// (varirer-cli render, the engine's renderer that the player and the video use) and in the
// exported page (Chromium). The glTF box is modelled in centimetres under a skeleton scaled to
// metres, as character files often are; its mesh node says nothing of the scale. Drawn without
// the skeleton's placement it would be a hundred times too large, around the camera, and nothing
// of it would show. A second row plays the box's animation, which holds its bone 1 m up: both
// boxes are the same size, the animated one higher. The pictures land in OUT_DIR.
//
// usage: node skinned_rest.js VARIRER_CLI OUT_DIR
"use strict";
const { launchChromium } = require("./page_support");
const { check, fail, finish } = require("./checks");
const { readPng } = require("./png");
const { drawStoryBothWays } = require("./story_pictures");

const [cli, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: node skinned_rest.js VARIRER_CLI OUT_DIR");
  process.exit(2);
}

// A box 80 cm a side standing on the origin, in centimetres, every vertex on the one joint.
function skinnedBoxGltf() {
  const positions = [], normals = [], indices = [];
  const faces = [
    { n: [0, 0, 1], u: [1, 0, 0], v: [0, 1, 0] }, { n: [0, 0, -1], u: [0, 1, 0], v: [1, 0, 0] },
    { n: [1, 0, 0], u: [0, 1, 0], v: [0, 0, 1] }, { n: [-1, 0, 0], u: [0, 0, 1], v: [0, 1, 0] },
    { n: [0, 1, 0], u: [0, 0, 1], v: [1, 0, 0] }, { n: [0, -1, 0], u: [1, 0, 0], v: [0, 0, 1] },
  ];
  faces.forEach((face, f) => {
    for (const [a, b] of [[-1, -1], [1, -1], [1, 1], [-1, 1]]) {
      const p = face.n.map((n, i) => 40 * (n + a * face.u[i] + b * face.v[i]));
      positions.push(p[0], p[1] + 40, p[2]);
      normals.push(...face.n);
    }
    indices.push(f * 4, f * 4 + 1, f * 4 + 2, f * 4, f * 4 + 2, f * 4 + 3);
  });
  const floats = (list) => Buffer.from(new Float32Array(list).buffer);
  const joints = Buffer.alloc(24 * 4);  // joint 0 for every vertex
  const weights = floats(new Array(24).fill(0).flatMap(() => [1, 0, 0, 0]));
  const identity = floats([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);
  const parts = [floats(positions), floats(normals), Buffer.from(new Uint16Array(indices).buffer),
    joints, weights, identity, floats([0, 1]), floats([0, 100, 0, 0, 100, 0])];
  const views = [];
  let offset = 0;
  for (const part of parts) {
    views.push({ buffer: 0, byteOffset: offset, byteLength: part.length });
    offset += part.length;
  }
  return {
    asset: { version: "2.0" },
    scene: 0,
    scenes: [{ nodes: [0, 1] }],
    nodes: [
      { name: "Box", mesh: 0, skin: 0 },
      { name: "Armature", scale: [0.01, 0.01, 0.01], children: [2] },
      { name: "Root" },
    ],
    skins: [{ joints: [2], inverseBindMatrices: 5 }],
    meshes: [{ primitives: [{ attributes: { POSITION: 0, NORMAL: 1, JOINTS_0: 3, WEIGHTS_0: 4 },
      indices: 2, material: 0 }] }],
    materials: [{ name: "Fur", pbrMetallicRoughness: { baseColorFactor: [0.9, 0.5, 0.1, 1], metallicFactor: 0 } }],
    animations: [{ name: "Jump", channels: [{ sampler: 0, target: { node: 2, path: "translation" } }],
      samplers: [{ input: 6, output: 7 }] }],
    buffers: [{ byteLength: offset, uri: "data:application/octet-stream;base64," +
      Buffer.concat(parts).toString("base64") }],
    bufferViews: views,
    accessors: [
      { bufferView: 0, componentType: 5126, count: 24, type: "VEC3", min: [-40, 0, -40], max: [40, 80, 40] },
      { bufferView: 1, componentType: 5126, count: 24, type: "VEC3" },
      { bufferView: 2, componentType: 5123, count: 36, type: "SCALAR" },
      { bufferView: 3, componentType: 5121, count: 24, type: "VEC4" },
      { bufferView: 4, componentType: 5126, count: 24, type: "VEC4" },
      { bufferView: 5, componentType: 5126, count: 1, type: "MAT4" },
      { bufferView: 6, componentType: 5126, count: 2, type: "SCALAR", min: [0], max: [1] },
      { bufferView: 7, componentType: 5126, count: 2, type: "VEC3" },
    ],
  };
}

// Two rows of the same box: the left one with no animation, the right one playing "Jump" from its
// first frame on (the bone 1 m up throughout).
const STORY = {
  kind: "varirer",
  settings: { frameCount: 1, backColor: 2105376, playerMode: 1, cameraMoveTime: 600, fadeTime: 600,
    fieldOfView: 30.0, soundFolder: "NoSounds", fontSize: 60.0, nearClip: 1.0, farClip: 100000.0, fontColor: 0 },
  viewCamera: [0, -150, -1500, 0, 0, 0, 1, 1, 1],
  modelFiles: ["DoNotTouch/Camera.mrmqo", "Models/Box.gltf", "Models/Box.gltf"],
  rows: [
    { name: "カメラ", cells: [{ kind: 2, motion: [0, -150, -1500, 0, 0, 0, 1, 1, 1] }] },
    { name: "Still", cells: [{ kind: 2, motion: [-200, 0, 0, 0, 30, 0, 1, 1, 1] }] },
    { name: "Jumping", cells: [{ kind: 2, motion: [200, 0, 0, 0, 30, 0, 1, 1, 1], animation: "Jump" }] },
  ],
};

const WIDTH = 800, HEIGHT = 600;
const BACKGROUND = [0x20, 0x20, 0x20];

// The box's pixels in one half of the picture: how many, and the rows they span.
function boxIn(picture, left) {
  let count = 0, top = picture.height, bottom = -1;
  const from = left ? 0 : picture.width / 2, to = left ? picture.width / 2 : picture.width;
  for (let y = 0; y < picture.height; y++) {
    for (let x = from; x < to; x++) {
      const p = (y * picture.width + x) * 3;
      const rgb = [0, 1, 2].map((c) => picture.rgb[p + c]);
      if (rgb.some((v, c) => Math.abs(v - BACKGROUND[c]) > 6)) {
        count++;
        top = Math.min(top, y);
        bottom = Math.max(bottom, y);
      }
    }
  }
  return { count, top, bottom };
}

(async () => {
  const browser = await launchChromium();
  try {
    const pictures = await drawStoryBothWays({ cli, browser, outDir, name: "Box", story: STORY,
      models: { "Models/Box.gltf": JSON.stringify(skinnedBoxGltf()) }, width: WIDTH, height: HEIGHT });
    for (const [where, file] of [["desktop", pictures.desktop], ["page", pictures.page]]) {
      const picture = readPng(file);
      const still = boxIn(picture, true), jumping = boxIn(picture, false);
      // An 80 cm box 15 m away fills about 60 × 60 pixels of this view.
      check(still.count > 1500 && still.count < 20000,
        where + ": the box without an animation is drawn at its size (" + still.count + " pixels)");
      check(jumping.count > 1500 && Math.abs(jumping.count - still.count) < 0.2 * still.count,
        where + ": the playing box is as large (" + jumping.count + " pixels)");
      check(jumping.bottom < still.bottom - 5,
        where + ": the playing box stands higher (rows " + jumping.bottom + " and " + still.bottom + ")");
    }
  } catch (e) {
    fail(e);
  } finally {
    await browser.close();
  }
  finish();
})();
