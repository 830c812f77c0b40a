// Model3D: one model of the story as its script describes it. The script's class calls init,
// then setMaterial, setV/setI (or setBV/setBVI and the setMatrix calls of its bone animation),
// then initBuffers. Triangles are grouped by material and drawn group by group.
(function (Varirer) {
"use strict";
var Material = Varirer.Material;
var Matrix3D = Varirer.Matrix3D;
var Vector3D = Varirer.Vector3D;
var currentContext = Varirer.currentContext;

var Model3D = function () {};

Model3D.prototype.init = function () {
  this._materials = [];
  this._vertices = [];  // 9 numbers per vertex: position, normal, material, u, v
  this._bones = [];     // 4 bone indices per vertex (skinned models)
  this._weights = [];   // 4 weights per vertex
  this._indices = [];
  this._animations = [];  // each { frames: [frame][bone] -> 16 numbers, materials: list or null }
  this._frame = [];
  this._frames = [];
  this._groups = [];
  this.visible = false;
  this.currentAnimation = -1;
  this.animationFrame = 0;
  this.loop = false;
  this._poseKey = null;
};

Model3D.prototype.setMaterial = function (r, g, b, a, diffuse, ambient, emissive, specular, power, texture, tr, tg, tb, toon) {
  this._materials.push(new Material(r, g, b, a, diffuse, ambient, emissive, specular, power, texture, tr, tg, tb, toon));
};

Model3D.prototype.setV = function (x, y, z, nx, ny, nz, material, u, v) {
  this._vertices.push(x, y, z, nx, ny, nz, material, u, v);
  this._bones.push(-1, -1, -1, -1);
  this._weights.push(1, 0, 0, 0);
};

Model3D.prototype.setI = function (a, b, c) { this._indices.push(a, b, c); };

Model3D.prototype.setBV = function (x, y, z, nx, ny, nz, material, u, v, bones, weights) {
  this._vertices.push(x, y, z, nx, ny, nz, material, u, v);
  this._bones.push(bones[0], bones[1], bones[2], bones[3]);
  this._weights.push(weights[0], weights[1], weights[2], weights[3]);
};

Model3D.prototype.setBVI = Model3D.prototype.setI;

// One bone's matrix of the frame being listed: the sixteen values as the model file gave them.
Model3D.prototype.setMatrix = function (values) { this._frame.push(values); };
// The end of one frame of every bone.
Model3D.prototype.setMatrix2 = function () {
  this._frames.push(this._frame);
  this._frame = [];
};
// The end of one animation, with its material list when it has one.
Model3D.prototype.setMatrix3 = function (materials) {
  this._animations.push({ frames: this._frames, materials: materials || null });
  this._frames = [];
};

// Without animations, or with a first animation without frames, a model is still: its sound
// plays when its frame is entered.
Model3D.prototype.isStill = function () {
  return this._animations.length === 0 || this._animations[0].frames.length === 0 ||
    this._animations[0].frames[0].length === 0;
};

Model3D.prototype.initBuffers = function () {
  var gl = currentContext(), byMaterial = {}, order = [];
  for (var i = 0; i + 2 < this._indices.length; i += 3) {
    var material = this._vertices[this._indices[i] * 9 + 6];
    if (!(material in byMaterial)) {
      byMaterial[material] = [];
      order.push(material);
    }
    byMaterial[material].push(this._indices[i], this._indices[i + 1], this._indices[i + 2]);
  }
  order.sort(function (a, b) { return a - b; });
  this._groups = [];
  for (var g = 0; g < order.length; g++) {
    var corners = byMaterial[order[g]];
    var positions = new Float32Array(corners.length * 3), normals = new Float32Array(corners.length * 3);
    var uvs = new Float32Array(corners.length * 2);
    for (var k = 0; k < corners.length; k++) {
      var v = corners[k] * 9;
      positions.set(this._vertices.slice(v, v + 3), k * 3);
      normals.set(this._vertices.slice(v + 3, v + 6), k * 3);
      uvs[k * 2] = this._vertices[v + 7];
      uvs[k * 2 + 1] = this._vertices[v + 8];
    }
    var group = {
      material: order[g], corners: corners, positions: positions, normals: normals,
      restPositions: positions.slice(), restNormals: normals.slice(),
      positionBuffer: gl.createBuffer(), normalBuffer: gl.createBuffer(), uvBuffer: gl.createBuffer()
    };
    gl.bindBuffer(gl.ARRAY_BUFFER, group.uvBuffer);
    gl.bufferData(gl.ARRAY_BUFFER, uvs, gl.STATIC_DRAW);
    this._uploadGroup(group);
    this._groups.push(group);
  }
};

Model3D.prototype._uploadGroup = function (group) {
  var gl = currentContext();
  gl.bindBuffer(gl.ARRAY_BUFFER, group.positionBuffer);
  gl.bufferData(gl.ARRAY_BUFFER, group.positions, gl.DYNAMIC_DRAW);
  gl.bindBuffer(gl.ARRAY_BUFFER, group.normalBuffer);
  gl.bufferData(gl.ARRAY_BUFFER, group.normals, gl.DYNAMIC_DRAW);
};

// The animation frame moves on by one; at the end of the first bone's frames it goes back to 0
// when the model loops and holds the last frame otherwise.
Model3D.prototype.advanceAnimation = function () {
  var animation = this._animations[this.currentAnimation];
  if (!animation || animation.frames.length === 0) return;
  this.animationFrame++;
  if (this.animationFrame >= animation.frames.length) {
    this.animationFrame = this.loop ? 0 : animation.frames.length - 1;
  }
};

// Skins the vertices with the bone matrices of the current animation frame: each bone moves the
// vertex as p * bone, weighted; what the bones do not claim of the weight stays at rest.
Model3D.prototype.updatePose = function () {
  var animation = this._animations[this.currentAnimation];
  var key = animation ? this.currentAnimation + ":" + this.animationFrame : "rest";
  if (key === this._poseKey || this._animations.length === 0) return;
  this._poseKey = key;
  var bones = animation ? animation.frames[this.animationFrame] || [] : [];
  for (var g = 0; g < this._groups.length; g++) {
    var group = this._groups[g];
    for (var k = 0; k < group.corners.length; k++) {
      var v = group.corners[k], p = group.restPositions, n = group.restNormals, o = k * 3;
      var px = 0, py = 0, pz = 0, nx = 0, ny = 0, nz = 0, claimed = 0;
      for (var b = 0; b < 4; b++) {
        var bone = Math.floor(this._bones[v * 4 + b] + 0.5), w = this._weights[v * 4 + b];
        var m = bones[bone];
        if (bone < 0 || !m || w === 0) continue;
        // m holds the stored elements m0, m4, m8, m12, m1, ...: m[c * 4 + r] is row r, column c.
        px += w * (p[o] * m[0] + p[o + 1] * m[1] + p[o + 2] * m[2] + m[3]);
        py += w * (p[o] * m[4] + p[o + 1] * m[5] + p[o + 2] * m[6] + m[7]);
        pz += w * (p[o] * m[8] + p[o + 1] * m[9] + p[o + 2] * m[10] + m[11]);
        nx += w * (n[o] * m[0] + n[o + 1] * m[1] + n[o + 2] * m[2]);
        ny += w * (n[o] * m[4] + n[o + 1] * m[5] + n[o + 2] * m[6]);
        nz += w * (n[o] * m[8] + n[o + 1] * m[9] + n[o + 2] * m[10]);
        claimed += w;
      }
      var rest = 1 - claimed;
      if (claimed > 0) {
        group.positions[o] = px + rest * p[o]; group.positions[o + 1] = py + rest * p[o + 1]; group.positions[o + 2] = pz + rest * p[o + 2];
        group.normals[o] = nx + rest * n[o]; group.normals[o + 1] = ny + rest * n[o + 1]; group.normals[o + 2] = nz + rest * n[o + 2];
      } else {
        group.positions[o] = p[o]; group.positions[o + 1] = p[o + 1]; group.positions[o + 2] = p[o + 2];
        group.normals[o] = n[o]; group.normals[o + 1] = n[o + 1]; group.normals[o + 2] = n[o + 2];
      }
    }
    this._uploadGroup(group);
  }
};

// The material a group is drawn with: an animation's material list maps the model's materials.
Model3D.prototype.materialOf = function (group) {
  var m = group.material, animation = this._animations[this.currentAnimation];
  if (animation && animation.materials && m >= 0 && m < animation.materials.length) m = animation.materials[m];
  return this._materials[m];
};

// Draws every group; returns 2 when a fade finished during this draw, else 0.
Model3D.prototype.draw = function (renderer, world, view, projection, row) {
  this.updatePose();
  var result = 0;
  for (var g = 0; g < this._groups.length; g++) {
    var material = this.materialOf(this._groups[g]);
    if (!material) {
      console.debug("material out of range");
      continue;
    }
    if (renderer.drawGroup(this, this._groups[g], material, world, view, projection, row) === 2) result = 2;
  }
  return result;
};

// The distance (depth 0..1 along the view) of the nearest triangle under the canvas point
// (ndcX, ndcY), or null.
Model3D.prototype.pick = function (worldViewProjection, ndcX, ndcY) {
  var best = null;
  for (var g = 0; g < this._groups.length; g++) {
    var p = this._groups[g].positions;
    for (var i = 0; i + 8 < p.length; i += 9) {
      var a = Matrix3D.transform([p[i], p[i + 1], p[i + 2]], worldViewProjection);
      var b = Matrix3D.transform([p[i + 3], p[i + 4], p[i + 5]], worldViewProjection);
      var c = Matrix3D.transform([p[i + 6], p[i + 7], p[i + 8]], worldViewProjection);
      if (a[3] <= 0 || b[3] <= 0 || c[3] <= 0) continue;
      var ax = a[0] / a[3], ay = a[1] / a[3], bx = b[0] / b[3], by = b[1] / b[3], cx = c[0] / c[3], cy = c[1] / c[3];
      var area = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
      if (area === 0) continue;
      var u = ((bx - ndcX) * (cy - ndcY) - (cx - ndcX) * (by - ndcY)) / area;
      var v = ((cx - ndcX) * (ay - ndcY) - (ax - ndcX) * (cy - ndcY)) / area;
      var w = 1 - u - v;
      if (u < 0 || v < 0 || w < 0) continue;
      var depth = u * a[2] / a[3] + v * b[2] / b[3] + w * c[2] / c[3];
      if (best === null || depth < best) best = depth;
    }
  }
  return best;
};

// The distance along a ray (world coordinates) to the nearest of the model's triangles placed by
// world, or null.
Model3D.prototype.castRay = function (world, origin, direction) {
  var best = null, o = origin, d = direction;
  for (var g = 0; g < this._groups.length; g++) {
    var p = this._groups[g].positions;
    for (var i = 0; i + 8 < p.length; i += 9) {
      var a = Matrix3D.transform([p[i], p[i + 1], p[i + 2]], world);
      var b = Matrix3D.transform([p[i + 3], p[i + 4], p[i + 5]], world);
      var c = Matrix3D.transform([p[i + 6], p[i + 7], p[i + 8]], world);
      var e1 = Vector3D.sub(b, a), e2 = Vector3D.sub(c, a);
      var h = [d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]];
      var det = Vector3D.dot(e1, h);
      if (Math.abs(det) < 1e-12) continue;
      var s = Vector3D.sub(o, a), u = Vector3D.dot(s, h) / det;
      if (u < 0 || u > 1) continue;
      var q = [s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]];
      var v = Vector3D.dot(d, q) / det;
      if (v < 0 || u + v > 1) continue;
      var t = Vector3D.dot(e2, q) / det;
      if (t >= 0 && (best === null || t < best)) best = t;
    }
  }
  return best;
};

Varirer.Model3D = Model3D;
})(window.Varirer = window.Varirer || {});
