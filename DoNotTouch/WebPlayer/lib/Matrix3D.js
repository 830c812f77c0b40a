// Matrix3D: 4 x 4 row-vector matrices (a point p is transformed as p * M, translation in the
// fourth row), stored row by row in a Float32Array of 16: m[row * 4 + column]. Products read left
// to right, as the story's transforms are written.
(function (Varirer) {
"use strict";

var Matrix3D = {
  DEGREES: 0.017453292519943295,
  identity: function () {
    var m = new Float32Array(16);
    m[0] = m[5] = m[10] = m[15] = 1;
    return m;
  },
  multiply: function (a, b) {
    var r = new Float32Array(16);
    for (var i = 0; i < 4; i++) {
      for (var j = 0; j < 4; j++) {
        r[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
      }
    }
    return r;
  },
  // multiplyAll(a, b, c, ...) = a * b * c * ...
  multiplyAll: function () {
    var r = arguments[0];
    for (var i = 1; i < arguments.length; i++) r = Matrix3D.multiply(r, arguments[i]);
    return r;
  },
  translation: function (x, y, z) {
    var m = Matrix3D.identity();
    m[12] = x; m[13] = y; m[14] = z;
    return m;
  },
  scaling: function (x, y, z) {
    var m = Matrix3D.identity();
    m[0] = x; m[5] = y; m[10] = z;
    return m;
  },
  rotationX: function (degrees) {
    var a = Math.fround(degrees * Matrix3D.DEGREES), c = Math.cos(a), s = Math.sin(a), m = Matrix3D.identity();
    m[5] = c; m[6] = s; m[9] = -s; m[10] = c;
    return m;
  },
  rotationY: function (degrees) {
    var a = Math.fround(degrees * Matrix3D.DEGREES), c = Math.cos(a), s = Math.sin(a), m = Matrix3D.identity();
    m[0] = c; m[2] = -s; m[8] = s; m[10] = c;
    return m;
  },
  rotationZ: function (degrees) {
    var a = Math.fround(degrees * Matrix3D.DEGREES), c = Math.cos(a), s = Math.sin(a), m = Matrix3D.identity();
    m[0] = c; m[1] = s; m[4] = -s; m[5] = c;
    return m;
  },
  // Right-handed perspective with depth 0..1 (the shader maps it to OpenGL's -w..w).
  perspectiveFovRH: function (fovY, aspect, zn, zf) {
    var ys = 1 / Math.tan(fovY / 2), m = new Float32Array(16);
    m[0] = ys / aspect; m[5] = ys; m[10] = zf / (zn - zf); m[11] = -1; m[14] = zn * zf / (zn - zf);
    return m;
  },
  orthoOffCenterRH: function (l, r, b, t, zn, zf) {
    var m = Matrix3D.identity();
    m[0] = 2 / (r - l); m[5] = 2 / (t - b); m[10] = 1 / (zn - zf);
    m[12] = (l + r) / (l - r); m[13] = (t + b) / (b - t); m[14] = zn / (zn - zf);
    return m;
  },
  // [x, y, z, w] of the point (x, y, z, 1) * m.
  transform: function (p, m) {
    var x = p[0], y = p[1], z = p[2];
    return [x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
            x * m[2] + y * m[6] + z * m[10] + m[14], x * m[3] + y * m[7] + z * m[11] + m[15]];
  },
  // A cell's world matrix: S * Rz * Ry * Rx * T.
  world: function (motion) {
    return Matrix3D.multiplyAll(Matrix3D.scaling(motion.s[0], motion.s[1], motion.s[2]),
      Matrix3D.rotationZ(motion.r[2]), Matrix3D.rotationY(motion.r[1]), Matrix3D.rotationX(motion.r[0]),
      Matrix3D.translation(motion.p[0], motion.p[1], motion.p[2]));
  },
  // The camera's view matrix: S * T * Rz * Ry * Rx.
  cameraView: function (motion) {
    return Matrix3D.multiplyAll(Matrix3D.scaling(motion.s[0], motion.s[1], motion.s[2]),
      Matrix3D.translation(motion.p[0], motion.p[1], motion.p[2]),
      Matrix3D.rotationZ(motion.r[2]), Matrix3D.rotationY(motion.r[1]), Matrix3D.rotationX(motion.r[0]));
  }
};

Varirer.Matrix3D = Matrix3D;
})(window.Varirer = window.Varirer || {});
