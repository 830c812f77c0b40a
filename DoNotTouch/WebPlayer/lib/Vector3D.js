// Vector3D: three-component vectors as plain arrays [x, y, z].
(function (Varirer) {
"use strict";

var Vector3D = {
  add: function (a, b) { return [a[0] + b[0], a[1] + b[1], a[2] + b[2]]; },
  sub: function (a, b) { return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]; },
  scale: function (a, s) { return [a[0] * s, a[1] * s, a[2] * s]; },
  dot: function (a, b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; },
  length: function (a) { return Math.sqrt(Vector3D.dot(a, a)); },
  normalize: function (a) {
    var l = Vector3D.length(a);
    return l > 0 ? [a[0] / l, a[1] / l, a[2] / l] : [0, 0, 0];
  },
  // The Catmull-Rom point between p1 and p2 at t, per component.
  catmullRom: function (p0, p1, p2, p3, t) {
    var t2 = t * t, t3 = t2 * t, out = [];
    for (var i = 0; i < p1.length; i++) {
      out.push(p1[i] * (2 * t3 - 3 * t2 + 1) + (p2[i] - p0[i]) / 2 * (t3 - 2 * t2 + t) +
               p2[i] * (3 * t2 - 2 * t3) + (p3[i] - p1[i]) / 2 * (t3 - t2));
    }
    return out;
  }
};

Varirer.Vector3D = Vector3D;
})(window.Varirer = window.Varirer || {});
